#include "parent_console.h"

#if defined(_WIN32)
#include "windows_api.h"

#include <cstdio>
#endif

namespace freeplay {

#if defined(_WIN32)
namespace {

// Whether the standard handle leads somewhere already: a file, a pipe or a console.
bool goesSomewhere(DWORD which) {
    const HANDLE handle = GetStdHandle(which);
    return handle != nullptr && handle != INVALID_HANDLE_VALUE && GetFileType(handle) != FILE_TYPE_UNKNOWN;
}

// The stream on the console; where the console cannot be opened, it stays without one.
void reopen(const char* console, const char* mode, std::FILE* stream) {
    if (std::freopen(console, mode, stream) == nullptr) return;
}

}  // namespace

void useParentConsole() {
    const bool input = goesSomewhere(STD_INPUT_HANDLE);
    const bool output = goesSomewhere(STD_OUTPUT_HANDLE);
    const bool errors = goesSomewhere(STD_ERROR_HANDLE);
    if ((input && output && errors) || !AttachConsole(ATTACH_PARENT_PROCESS)) return;
    if (!input) reopen("CONIN$", "r", stdin);
    if (!output) reopen("CONOUT$", "w", stdout);
    if (!errors) reopen("CONOUT$", "w", stderr);
}
#else
void useParentConsole() {}
#endif

}  // namespace freeplay
