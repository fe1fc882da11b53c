// Windows: freeplay.exe is a windowed program, so that started from the Explorer it opens its
// window and no console beside it. Started from a console (a command prompt), its lines still go
// there: each standard stream that has nothing of its own is joined to the console of the program
// that started it. A stream already going to a file or a pipe (as the starter redirected it) is
// kept as it is. Elsewhere this does nothing.
#pragma once

namespace freeplay {

void useParentConsole();

}  // namespace freeplay
