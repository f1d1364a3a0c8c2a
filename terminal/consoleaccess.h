#pragma once
// The console-access step: when the console screen device cannot be
// opened, a helper program named "ttyperm" may make it accessible. It is
// looked up in the directories of a PATH-style list, in order, and run as a
// child with no arguments and an empty environment.
//
// The helper is never run with privileges the process was not started
// with (a set-user-ID or set-group-ID program, or any start the kernel
// marks as secure): the PATH comes from the caller, who would otherwise
// choose what runs with those privileges. The file that runs is the very
// file that was checked: it is opened once, checked through its descriptor
// and started from that descriptor.
#include <sys/types.h>

namespace korvane {

// Runs each "ttyperm" found in PathList (directories separated by ":")
// until one ends with status 0; true then. Only absolute directories are
// searched: an empty or relative entry would let the current directory
// supply a program that runs with the user's rights. A candidate runs only
// when it is a regular file owned by ConsoleAccessSystem.ProgramOwner
// (root) that neither its group nor others may write; otherwise the search
// goes on as if it were not there. The child keeps only descriptors 0-2,
// gets no arguments (its path as argv[0]) and no environment; a child that
// cannot start the program ends with status 255. False when PathList is
// null, the process runs with raised privileges, or no program succeeds.
bool RunConsoleAccessProgram(const char* PathList);

// What the step asks the system about the process, for tests to replace.
struct TConsoleAccessSystem {
    unsigned long (*GetAuxVal)(unsigned long Type); // getauxval (AT_SECURE)
    uid_t (*GetUid)();
    uid_t (*GetEuid)();
    gid_t (*GetGid)();
    gid_t (*GetEgid)();
    uid_t ProgramOwner; // the owner the program must have: 0, root
};

extern TConsoleAccessSystem& ConsoleAccessSystem;
const TConsoleAccessSystem& RealConsoleAccessSystem();

// True when the process runs with privileges it was not started with: the
// kernel's secure-execution flag, or real and effective user or group ids
// that differ.
bool RunsWithRaisedPrivileges();

} // namespace korvane
