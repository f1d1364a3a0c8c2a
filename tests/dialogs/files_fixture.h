#pragma once
// Shared by the tests of the directory listings and the file dialogs.
#include <dirent.h>

#include <cerrno>
#include <string>
#include <string_view>
#include <vector>

#include "dialogs/dirlist.h"
#include "support/screen_fixture.h"

namespace korvane::test {

// The keys that type text.
inline std::vector<TEvent> Typed(std::u16string_view text)
{
    std::vector<TEvent> v;
    for (char16_t c : text)
        v.push_back(TypedKey(c));
    return v;
}

// Makes the directory stream opener refuse one directory with EACCES, as
// the kernel refuses a mode-000 directory to anyone but root (and the tests
// may run as root). The opener is put back when the guard goes.
class RefusedDirectory {
public:
    explicit RefusedDirectory(std::string path) : saved_(OpenDirHook)
    {
        Refused() = std::move(path);
        OpenDirHook = [](const char* p) -> void* {
            if (Refused() == p) {
                errno = EACCES;
                return nullptr;
            }
            return opendir(p);
        };
    }
    ~RefusedDirectory()
    {
        OpenDirHook = saved_;
        Refused().clear();
    }
    RefusedDirectory(const RefusedDirectory&) = delete;
    RefusedDirectory& operator=(const RefusedDirectory&) = delete;

private:
    static std::string& Refused()
    {
        static std::string path;
        return path;
    }
    TOpenDirHook saved_;
};

} // namespace korvane::test
