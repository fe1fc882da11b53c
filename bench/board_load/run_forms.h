// The runs the load submits: each pack row's par run as the plugin plays it, and forgeries made
// from them, each of a kind the board must refuse.
#pragma once

#include <string>
#include <vector>

namespace board_load {

// A pack row's par run's code (row 1 to 10) and its ticks.
struct ValidRun {
    int row = 0;
    int ticks = 0;
    std::string code;
};
ValidRun validRun(int row);

enum class Forgery {
    lowerTick,    // the claimed end two ticks earlier, its last two ticks' inputs dropped
    otherInputs,  // every input held still
    damagedCode,  // one character of the code changed
    foreignKey,   // a real run under a key that is no player's: another player's, one digit changed
};
inline constexpr Forgery forgeries[] = {Forgery::lowerTick, Forgery::otherInputs, Forgery::damagedCode,
                                        Forgery::foreignKey};
const char* forgeryName(Forgery forgery);

// The forged code of the row (for foreignKey, the row's real code).
std::string forgedCode(Forgery forgery, int row);
// Another player's key made into one that is no player's.
std::string foreignKey(const std::string& key);

}  // namespace board_load
