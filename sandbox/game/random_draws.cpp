#include "random_draws.h"

#include "assertion.h"

#include <fmt/format.h>

#include <array>
#include <cstring>
#include <limits>
#include <random>

namespace sandbox {

namespace {

constexpr std::array<DrawRange, mostDraws> rangesInOrder = {pitchDraw, turnDraw, turnDraw,
                                                            pitchDraw, turnDraw, turnDraw};
// Endless Random draws the target as well; the pack draws nothing.
constexpr int packMode = 0;
constexpr int everyAngleMode = 1;
constexpr std::size_t startDraws = 3;

using Value = std::random_device::result_type;
constexpr std::size_t bytesPerValue = sizeof(Value);

// A source of the random device's kind (same type, same bounds: the distribution maps its values
// as it maps the device's) that hands out given values.
class ValueSource {
public:
    using result_type = Value;
    static constexpr result_type min() { return std::random_device::min(); }
    static constexpr result_type max() { return std::random_device::max(); }

    explicit ValueSource(std::span<const std::uint8_t> bytes) : bytes_(bytes) {}
    result_type operator()() {
        result_type value = 0;
        if (bytes_.size() < bytesPerValue) {
            // Past the end, the highest value and zero by turns, one of which every mapping known
            // takes at once, so that a distribution drawing again and again comes to an end.
            ranOut_ = true;
            pastTheEnd_ = !pastTheEnd_;
            return pastTheEnd_ ? max() : min();
        }
        std::memcpy(&value, bytes_.data(), bytesPerValue);
        bytes_ = bytes_.subspan(bytesPerValue);
        ++taken_;
        return value;
    }
    bool ranOut() const { return ranOut_; }
    int taken() const { return taken_; }
    std::span<const std::uint8_t> left() const { return bytes_; }

private:
    std::span<const std::uint8_t> bytes_;
    bool ranOut_ = false;
    bool pastTheEnd_ = false;
    int taken_ = 0;
};

std::int32_t draw(DrawRange range, ValueSource& source) {
    std::uniform_int_distribution<std::int32_t> distribution(range.lowest, range.highest);
    return distribution(source);
}

std::array<std::uint8_t, bytesPerValue> bytesOf(Value value) {
    std::array<std::uint8_t, bytesPerValue> bytes{};
    std::memcpy(bytes.data(), &value, bytesPerValue);
    return bytes;
}

// Whether this one value makes the library's distribution give `wanted` without drawing again.
bool drawsAtOnce(DrawRange range, Value value, std::int32_t wanted) {
    const std::array<std::uint8_t, bytesPerValue> bytes = bytesOf(value);
    ValueSource source(bytes);
    return draw(range, source) == wanted && !source.ranOut();
}

// A value the library's distribution maps to `wanted` at once. The candidates are those of the
// mappings known (the value's low bits; the value scaled by the range's size over 2^32, one step
// past the first that maps there, which the draw-again test never catches); each is checked by
// the library itself.
Value valueFor(DrawRange range, std::int32_t wanted) {
    const std::uint64_t offset = static_cast<std::uint64_t>(static_cast<std::int64_t>(wanted) - range.lowest);
    const std::uint64_t size = static_cast<std::uint64_t>(static_cast<std::int64_t>(range.highest) - range.lowest) + 1;
    constexpr std::uint64_t valueCount = std::uint64_t{std::numeric_limits<Value>::max()} + 1;
    const std::uint64_t scaled = (offset * valueCount + size - 1) / size + 1;
    for (const std::uint64_t candidate : {offset, scaled}) {
        if (candidate < valueCount && drawsAtOnce(range, static_cast<Value>(candidate), wanted))
            return static_cast<Value>(candidate);
    }
    checkInvariant(false, "this build's C++ library maps random values to a range in a way not known here");
    return 0;
}

}  // namespace

std::span<const DrawRange> drawRanges(int mode) {
    if (mode == packMode) return {};
    return std::span<const DrawRange>(rangesInOrder).first(mode == everyAngleMode ? mostDraws : startDraws);
}

std::size_t bytesToOpenSource() {
#if defined(__linux__) && defined(__GLIBCXX__)
    // libstdc++ opens its "getentropy" source by drawing one value from it.
    return bytesPerValue;
#else
    return 0;
#endif
}

std::optional<std::vector<std::int32_t>> drawsFromBytes(int mode, std::span<const std::uint8_t> bytes) {
    std::vector<std::int32_t> draws;
    for (const DrawRange& range : drawRanges(mode)) {
        if (bytes.size() < bytesToOpenSource()) return std::nullopt;
        ValueSource source(bytes.subspan(bytesToOpenSource()));
        draws.push_back(draw(range, source));
        if (source.ranOut()) return std::nullopt;
        bytes = source.left();
    }
    if (!bytes.empty()) return std::nullopt;
    return draws;
}

host::Expected<std::vector<std::uint8_t>> bytesForDraws(int mode, std::span<const std::int32_t> draws) {
    const std::span<const DrawRange> ranges = drawRanges(mode);
    if (draws.size() != ranges.size()) {
        return host::failure(
            fmt::format("a round of training mode {} draws {} numbers, not {}", mode, ranges.size(), draws.size()));
    }
    std::vector<std::uint8_t> bytes;
    for (std::size_t i = 0; i < ranges.size(); ++i) {
        if (draws[i] < ranges[i].lowest || draws[i] > ranges[i].highest) {
            return host::failure(fmt::format("its draw {} is {}, outside {} to {}", i + 1, draws[i], ranges[i].lowest,
                                             ranges[i].highest));
        }
        bytes.insert(bytes.end(), bytesToOpenSource(), std::uint8_t{0});
        const std::array<std::uint8_t, bytesPerValue> value = bytesOf(valueFor(ranges[i], draws[i]));
        bytes.insert(bytes.end(), value.begin(), value.end());
    }
    return bytes;
}

host::Expected<std::vector<std::uint8_t>> setUpBytes(int mode, std::span<const std::int32_t> draws,
                                                     std::span<const std::uint8_t> recorded) {
    if (draws.empty()) return std::vector<std::uint8_t>(recorded.begin(), recorded.end());
    return bytesForDraws(mode, draws);
}

std::vector<std::uint8_t> encodeDraws(std::span<const std::int32_t> draws) {
    std::vector<std::uint8_t> blob;
    blob.reserve(draws.size() * sizeof(std::int32_t));
    for (const std::int32_t number : draws) {
        const auto bits = static_cast<std::uint32_t>(number);
        for (int shift = 0; shift < 32; shift += 8) blob.push_back(static_cast<std::uint8_t>(bits >> shift));
    }
    return blob;
}

std::optional<std::vector<std::int32_t>> decodeDraws(std::span<const std::uint8_t> blob) {
    if (blob.size() % sizeof(std::int32_t) != 0) return std::nullopt;
    std::vector<std::int32_t> draws;
    for (std::size_t at = 0; at < blob.size(); at += sizeof(std::int32_t)) {
        std::uint32_t bits = 0;
        for (std::size_t byte = 0; byte < sizeof(std::int32_t); ++byte)
            bits |= static_cast<std::uint32_t>(blob[at + byte]) << (8 * byte);
        draws.push_back(static_cast<std::int32_t>(bits));
    }
    return draws;
}

}  // namespace sandbox
