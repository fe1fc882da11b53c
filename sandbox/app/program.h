// freeplay's program, as every main runs it (main.cpp, web_main.cpp).
#pragma once

namespace freeplay {

// The whole program: parses the options and runs the mode they ask for (a window, headless lines,
// the autopilot's rounds, the history's read-outs, par). Returns the exit status. In the browser a
// window returns at once and runs on; web_main.cpp starts it there with what it needs kept.
int runProgram(int argc, char** argv);

// Runs `run` and returns its exit status. Nothing is thrown on purpose; whatever the libraries
// throw (memory, the file system) ends the program with one line and status 1 instead of an abort.
int runGuarded(int (*run)(int argc, char** argv), int argc, char** argv);

}  // namespace freeplay
