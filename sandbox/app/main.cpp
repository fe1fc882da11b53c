// freeplay's main on the desktop (and Windows): the program runs to its end here. The browser's
// is web_main.cpp.
#include "program.h"

int main(int argc, char** argv) { return freeplay::runGuarded(freeplay::runProgram, argc, argv); }
