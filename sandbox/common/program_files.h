// Where the running program and the files installed with it are, whatever folder it was started
// from: beside the program in a build folder and an unpacked Windows zip, ../lib/quelmara/ in an
// installed tree (P/bin/freeplay, P/lib/quelmara/Quelmara.so).
#pragma once

#include <filesystem>

namespace sandbox {

// The program file this process runs, with links resolved: the system's own record of it where
// there is one (/proc/self/exe, the module's file name on Windows), so that a program started
// through PATH or a link finds itself; else ARGV0 made absolute. Call it before the program
// changes its current folder.
std::filesystem::path runningProgramFile(const char* argv0);

// The library file NAME that goes with a program in PROGRAM_FOLDER: beside the program if it is
// there, else in PROGRAM_FOLDER/../lib/quelmara/ if it is there; where neither is, the path
// beside the program (so that the line saying it cannot be loaded names that one).
std::filesystem::path libraryBesideProgram(const std::filesystem::path& programFolder,
                                           const std::filesystem::path& name);

}  // namespace sandbox
