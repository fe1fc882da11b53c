// What freeplay's main does around its work, on every platform.
#pragma once

namespace freeplay {

// Runs `run` and returns its exit status. Nothing is thrown on purpose; whatever the libraries
// throw (memory, the file system) ends the program with one line and status 1 instead of an abort.
int runGuarded(int (*run)(int argc, char** argv), int argc, char** argv);

}  // namespace freeplay
