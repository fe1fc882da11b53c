// Reading the integer a text begins with, as the host reads variables and the plugin its best
// times: the one reader both share, and the host's clamped form of it.
#include "console.h"

#include <leading_integer.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>

namespace {

TEST(LeadingInteger, ReadsAsCDoesAndMarksValuesPastThe32BitRange) {
    constexpr std::int64_t above = std::int64_t{INT32_MAX} + 1;
    constexpr std::int64_t below = std::int64_t{INT32_MIN} - 1;
    struct Case {
        const char* text;
        std::optional<std::int64_t> read;
        int clamped;  // host::clampedLeadingIntOrZero
    };
    const Case cases[] = {
        {"42", 42, 42},
        {" \t\n\v\f\r-17x", -17, -17},
        {"+0009 seconds", 9, 9},
        {"", std::nullopt, 0},
        {"-", std::nullopt, 0},
        {"+ 5", std::nullopt, 0},
        {"x5", std::nullopt, 0},
        {"2147483647", INT32_MAX, INT32_MAX},
        {"-2147483648", INT32_MIN, INT32_MIN},
        {"2147483648", above, INT32_MAX},
        {"-2147483649", below, INT32_MIN},
        {"-2147483650", below, INT32_MIN},
        {"99999999999999999999999999", above, INT32_MAX},
        {"-99999999999999999999999999", below, INT32_MIN},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(pluginsdk::leadingInt64OrNone(c.text), c.read) << '"' << c.text << '"';
        EXPECT_EQ(host::clampedLeadingIntOrZero(c.text), c.clamped) << '"' << c.text << '"';
    }
}

}  // namespace
