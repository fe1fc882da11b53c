// The Windows API for the sandbox's own Windows code: <windows.h> without its min/max macros and
// its rarely used parts. Include it only inside `#if defined(_WIN32)`.
#pragma once

#ifndef NOMINMAX
#define NOMINMAX
#endif
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>
