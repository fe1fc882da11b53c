// freeplay's main on the desktop (and Windows): the program runs to its end here. The browser's
// is web_main.cpp.
#include "parent_console.h"
#include "program.h"
#include "utf8_arguments.h"

int main(int argc, char** argv) {
    freeplay::useParentConsole();
    freeplay::Utf8Arguments arguments(argc, argv);
    return freeplay::runGuarded(freeplay::runProgram, arguments.count(), arguments.values());
}
