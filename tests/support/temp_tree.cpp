/*
 * Builds a throwaway directory tree and removes it on destruction. The constructor makes a
 * uniquely named root, and the other methods resolve names against it through Path. Failures while
 * building entries are printed to stderr and do not stop the test.
 */
#include "support/temp_tree.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <system_error>

namespace korvane::test {

namespace fs = std::filesystem;

TempTree::TempTree()
{
    const char* tmp = std::getenv("TMPDIR");
    std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/korvane-tree-XXXXXX";
    // mkdtemp replaces the X's in place, so pattern holds the real path afterwards.
    if (!mkdtemp(pattern.data()))
        std::abort();
    root_ = pattern;
}

TempTree::~TempTree()
{
    std::error_code ec;
    // Directories made unreadable by the test are opened again first.
    for (auto it = fs::recursive_directory_iterator(root_, fs::directory_options::skip_permission_denied, ec);
         !ec && it != fs::recursive_directory_iterator(); it.increment(ec)) {
        // Symbolic links are left out because chmod follows them and would change a target outside
        // the tree.
        if (it->is_directory(ec) && !it->is_symlink(ec))
            chmod(it->path().c_str(), 0755);
    }
    chmod(root_.c_str(), 0755);
    fs::remove_all(root_, ec);
}

std::string TempTree::Path(std::string_view name) const { return root_ + "/" + std::string(name); }

void TempTree::Dir(std::string_view name, unsigned mode) const
{
    if (mkdir(Path(name).c_str(), mode) != 0)
        std::perror("mkdir");
    // mkdir applies the umask, so 0777 could become 0755; chmod sets the exact mode.
    chmod(Path(name).c_str(), mode);
}

void TempTree::File(std::string_view name, std::string_view content) const
{
    FILE* f = std::fopen(Path(name).c_str(), "wb");
    if (!f) {
        std::perror("fopen");
        return;
    }
    if (!content.empty())
        std::fwrite(content.data(), 1, content.size(), f);
    std::fclose(f);
}

void TempTree::Link(std::string_view name, std::string_view target) const
{
    // The target is stored as given, without Path.
    if (symlink(std::string(target).c_str(), Path(name).c_str()) != 0)
        std::perror("symlink");
}

void TempTree::Remove(std::string_view name) const
{
    std::error_code ec;
    fs::remove_all(Path(name), ec);
}

} // namespace korvane::test
