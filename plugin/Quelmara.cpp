#include "Quelmara.h"

#include "log.h"

#include "console_names.h"

extern const char quelmaraSourceFile[];
const char quelmaraSourceFile[] = __FILE__;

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
    CVarWrapper gravity = cvarManager->getCvar(console_names::gravity);
    if (!gravity) return;
    gravity.setValue(console_names::normalGravity);
}
