#include "terminal/consoleaccess.h"

#include <cerrno>
#include <string>
#include <string_view>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace korvane {

namespace {

constexpr std::string_view ProgramName = "ttyperm";

// Runs path with no arguments and no environment; true when it ends with
// status 0.
bool RunAndWait(const std::string& path)
{
    pid_t child = ::fork();
    if (child < 0)
        return false;
    if (child == 0) {
        char* argv[] = {const_cast<char*>(path.c_str()), nullptr};
        char* envp[] = {nullptr};
        ::execve(path.c_str(), argv, envp);
        ::_exit(255);
    }
    int status = 0;
    while (::waitpid(child, &status, 0) < 0) {
        if (errno != EINTR)
            return false;
    }
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

} // namespace

bool RunConsoleAccessProgram(const char* pathList)
{
    if (!pathList)
        return false;
    std::string_view rest(pathList);
    for (;;) {
        size_t colon = rest.find(':');
        std::string_view dir = rest.substr(0, colon);
        if (!dir.empty() && dir.front() == '/') {
            std::string path(dir);
            if (path.back() != '/')
                path += '/';
            path += ProgramName;
            struct stat st{};
            if (::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && RunAndWait(path))
                return true;
        }
        if (colon == std::string_view::npos)
            return false;
        rest.remove_prefix(colon + 1);
    }
}

} // namespace korvane
