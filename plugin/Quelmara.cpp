#include "Quelmara.h"

#include "log.h"

extern const char quelmaraSourceFile[];
const char quelmaraSourceFile[] = __FILE__;

namespace {
constexpr char gravityVariable[] = "sv_soccar_gravity";
constexpr char normalGravity[] = "-650";
}  // namespace

void Quelmara::onLoad() {
    sharedCvarManager = cvarManager;
    writeLog("QLM Plugin loaded!");
    registerConsoleOptions();
}

void Quelmara::onUnload() {
    writeLog("QLM Plugin stopped!");
    if (!gameWrapper->IsInFreeplay()) return;
    ServerWrapper gameState = gameWrapper->GetCurrentGameState();
    if (!gameState) return;
    // A host without the gravity variable has nothing to put back.
    CVarWrapper gravity = cvarManager->getCvar(gravityVariable);
    if (!gravity) return;
    gravity.setValue(normalGravity);
}
