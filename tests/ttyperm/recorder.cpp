// A stand-in for the console-access program: it records how it was started
// (its arguments, environment, user and group ids and open descriptors)
// into "ttyperm.log" next to itself and ends with the status found in
// "ttyperm.status" there (0 without one). It finds its folder through
// /proc/self/exe, since it is started without arguments or environment.
#include <dirent.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

extern char** environ;

int main(int argc, char** argv)
{
    char self[4096];
    ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
    if (n <= 0)
        return 250;
    std::string dir(self, size_t(n));
    dir.erase(dir.rfind('/'));

    std::string record = "argv0=" + std::string(argc > 0 && argv[0] ? argv[0] : "") + "\n";
    record += "argc=" + std::to_string(argc) + "\n";
    int env = 0;
    for (char** e = environ; e && *e; ++e)
        ++env;
    record += "env=" + std::to_string(env) + "\n";
    record += "ids=" + std::to_string(getuid()) + "," + std::to_string(geteuid()) + "," + std::to_string(getgid()) +
              "," + std::to_string(getegid()) + "\n";
    record += "fds=";
    if (DIR* d = opendir("/proc/self/fd")) {
        std::string list;
        while (dirent* e = readdir(d)) {
            if (e->d_name[0] == '.' || std::atoi(e->d_name) == dirfd(d))
                continue;
            list += (list.empty() ? "" : ",") + std::string(e->d_name);
        }
        closedir(d);
        record += list;
    }
    record += "\n";
    if (FILE* f = std::fopen((dir + "/ttyperm.log").c_str(), "w")) {
        std::fputs(record.c_str(), f);
        std::fclose(f);
    }
    int status = 0;
    if (FILE* f = std::fopen((dir + "/ttyperm.status").c_str(), "r")) {
        if (std::fscanf(f, "%d", &status) != 1)
            status = 0;
        std::fclose(f);
    }
    return status;
}
