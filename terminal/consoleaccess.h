#pragma once
// The console-access step: when the console screen device cannot be
// opened, a helper program named "ttyperm" may make it accessible. It is
// looked up in the directories of a PATH-style list, in order, and run as a
// child with no arguments and an empty environment.
namespace korvane {

// Runs each "ttyperm" found in PathList (directories separated by ":")
// until one ends with status 0; true then. Only absolute directories are
// searched: an empty or relative entry would let the current directory
// supply a program that runs with the user's rights. The program is started
// by its absolute path with execve, without a shell; a child that cannot
// start it ends with status 255. False when PathList is null or no program
// succeeds.
bool RunConsoleAccessProgram(const char* PathList);

} // namespace korvane
