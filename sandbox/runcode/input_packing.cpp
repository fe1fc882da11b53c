#include "input_packing.h"

#include "round_record.h"

#include <array>

namespace sandbox {

namespace {

using Steps = std::array<std::int32_t, 3>;

enum AxisCode : std::uint8_t {
    Same = 0,
    Zero = 1,
    Negated = 2,
    Explicit = 3,
};

constexpr std::int32_t fullStep = static_cast<std::int32_t>(inputStepsPerUnit);
// Repeat counts 1 to 3 are in the group's byte; 0 there: a varint of the count less 4 follows.
constexpr std::uint8_t countInVarint = 0;
constexpr int largestCountInByte = 3;
constexpr int varintCountBase = 4;
constexpr int varintBytesMost = 10;

Steps stepsAt(const std::vector<std::uint8_t>& stored, std::size_t tick) {
    Steps steps{};
    for (std::size_t axis = 0; axis < 3; ++axis) {
        const std::size_t at = tick * inputBytesPerTick + axis * 2;
        steps[axis] = static_cast<std::int16_t>(static_cast<std::uint16_t>(stored[at] | (stored[at + 1] << 8)));
    }
    return steps;
}

AxisCode codeFor(std::int32_t step, std::int32_t last) {
    if (step == last) return Same;
    if (step == 0) return Zero;
    if (step == -last) return Negated;
    return Explicit;
}

std::string damaged(const char* why) { return std::string("the code is damaged (") + why + ")"; }

}  // namespace

void appendVarint(std::vector<std::uint8_t>& out, std::uint64_t value) {
    while (value >= 0x80u) {
        out.push_back(static_cast<std::uint8_t>(value | 0x80u));
        value >>= 7;
    }
    out.push_back(static_cast<std::uint8_t>(value));
}

host::Expected<std::uint64_t> readVarint(const std::vector<std::uint8_t>& bytes, std::size_t& at, std::uint64_t most) {
    std::uint64_t value = 0;
    for (int i = 0; i < varintBytesMost; ++i) {
        if (at >= bytes.size()) return host::failure(damaged("it ends inside a field"));
        const std::uint8_t byte = bytes[at++];
        value |= static_cast<std::uint64_t>(byte & 0x7Fu) << (7 * i);
        if ((byte & 0x80u) == 0) {
            if (value > most) return host::failure(damaged("a field holds a value out of range"));
            return value;
        }
    }
    return host::failure(damaged("a field runs on too long"));
}

void packInputs(const std::vector<std::uint8_t>& stored, std::vector<std::uint8_t>& out) {
    const std::size_t ticks = stored.size() / inputBytesPerTick;
    Steps last{};
    for (std::size_t tick = 0; tick < ticks;) {
        const Steps steps = stepsAt(stored, tick);
        std::size_t count = 1;
        while (tick + count < ticks && stepsAt(stored, tick + count) == steps) ++count;
        std::uint8_t group = 0;
        for (std::size_t axis = 0; axis < 3; ++axis) {
            group = static_cast<std::uint8_t>(group | (codeFor(steps[axis], last[axis]) << (2 * axis)));
        }
        const bool countInByte = count <= static_cast<std::size_t>(largestCountInByte);
        group = static_cast<std::uint8_t>(group | ((countInByte ? count : countInVarint) << 6));
        out.push_back(group);
        for (std::size_t axis = 0; axis < 3; ++axis) {
            if (codeFor(steps[axis], last[axis]) == Explicit) appendVarint(out, zigzag(steps[axis] - last[axis]));
        }
        if (!countInByte) appendVarint(out, count - varintCountBase);
        last = steps;
        tick += count;
    }
}

host::Expected<std::vector<std::uint8_t>> unpackInputs(const std::vector<std::uint8_t>& bytes, std::size_t& at,
                                                       int ticks) {
    std::vector<std::uint8_t> stored;
    stored.reserve(static_cast<std::size_t>(ticks) * inputBytesPerTick);
    Steps last{};
    for (int tick = 0; tick < ticks;) {
        if (at >= bytes.size()) return host::failure(damaged("its inputs end before its last tick"));
        const std::uint8_t group = bytes[at++];
        Steps steps{};
        for (std::size_t axis = 0; axis < 3; ++axis) {
            switch (static_cast<AxisCode>((group >> (2 * axis)) & 3u)) {
                case Same:
                    steps[axis] = last[axis];
                    break;
                case Zero:
                    steps[axis] = 0;
                    break;
                case Negated:
                    steps[axis] = -last[axis];
                    break;
                case Explicit: {
                    const host::Expected<std::uint64_t> delta =
                        readVarint(bytes, at, zigzag(std::int64_t{2} * fullStep));
                    if (!delta) return tl::unexpected(delta.error());
                    steps[axis] = last[axis] + static_cast<std::int32_t>(unzigzag(*delta));
                    break;
                }
            }
            if (steps[axis] < -fullStep || steps[axis] > fullStep) {
                return host::failure(damaged("an input lies outside -1 to 1"));
            }
        }
        int count = group >> 6;
        if (count == countInVarint) {
            if (ticks - tick < varintCountBase) return host::failure(damaged("its inputs run past its last tick"));
            const host::Expected<std::uint64_t> more =
                readVarint(bytes, at, static_cast<std::uint64_t>(ticks - tick - varintCountBase));
            if (!more) return tl::unexpected(more.error());
            count = static_cast<int>(*more) + varintCountBase;
        }
        if (count > ticks - tick) return host::failure(damaged("its inputs run past its last tick"));
        for (int i = 0; i < count; ++i) {
            for (const std::int32_t step : steps) {
                const auto bits = static_cast<std::uint16_t>(static_cast<std::int16_t>(step));
                stored.push_back(static_cast<std::uint8_t>(bits & 0xFFu));
                stored.push_back(static_cast<std::uint8_t>(bits >> 8));
            }
        }
        last = steps;
        tick += count;
    }
    return stored;
}

}  // namespace sandbox
