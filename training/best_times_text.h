// The text form of the best times kept in the console variable QLM_best_times: the ten values
// in pack order as signed decimal integers, each followed by one comma, without spaces.
#pragma once

#include "training_state.h"

#include <string>
#include <string_view>

// The text form of the ten best times, ending in a comma.
std::string bestTimesToText(const BestTimes& times);

// Reads a text in that form into times. The text is split at commas and empty pieces are
// skipped; piece n (counted from 0) replaces entry n. A piece is read like a C integer:
// leading white space, an optional sign, digits, and anything after them is ignored.
// A piece without a number or with a number outside the 32-bit signed range leaves its entry
// as it was; pieces after the tenth are ignored. Never fails.
void readBestTimesText(std::string_view text, BestTimes& times);
