#include "Quelmara.h"

#include "log.h"

#include "scene_values.h"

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
    CVarWrapper gravity = cvarManager->getCvar(game_gravity::variable);
    if (!gravity) return;
    gravity.setValue(game_gravity::normalValue);
}
