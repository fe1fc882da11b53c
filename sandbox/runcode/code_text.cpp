#include "code_text.h"

#include <array>

namespace sandbox {

namespace {

constexpr char alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_";
constexpr int notInAlphabet = -1;
constexpr std::size_t checkBytes = 4;

constexpr std::array<std::uint32_t, 256> crcTable() {
    std::array<std::uint32_t, 256> table{};
    for (std::uint32_t i = 0; i < 256; ++i) {
        std::uint32_t c = i;
        for (int bit = 0; bit < 8; ++bit) c = (c & 1u) != 0 ? 0xEDB88320u ^ (c >> 1) : c >> 1;
        table[i] = c;
    }
    return table;
}

constexpr std::array<int, 256> alphabetValues() {
    std::array<int, 256> values{};
    for (int& value : values) value = notInAlphabet;
    for (int i = 0; i < 64; ++i) values[static_cast<unsigned char>(alphabet[i])] = i;
    return values;
}

constexpr std::array<std::uint32_t, 256> table = crcTable();
constexpr std::array<int, 256> values = alphabetValues();

bool isBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

std::string_view trimmed(std::string_view text) {
    while (!text.empty() && isBlank(text.front())) text.remove_prefix(1);
    while (!text.empty() && isBlank(text.back())) text.remove_suffix(1);
    return text;
}

std::string base64url(const std::vector<std::uint8_t>& bytes) {
    std::string text;
    text.reserve((bytes.size() * 4 + 2) / 3);
    std::uint32_t bits = 0;
    int held = 0;
    for (const std::uint8_t byte : bytes) {
        bits = (bits << 8) | byte;
        held += 8;
        while (held >= 6) {
            held -= 6;
            text += alphabet[(bits >> held) & 63u];
        }
    }
    if (held > 0) text += alphabet[(bits << (6 - held)) & 63u];
    return text;
}

}  // namespace

std::uint32_t crc32(const std::uint8_t* bytes, std::size_t size) {
    std::uint32_t c = 0xFFFFFFFFu;
    for (std::size_t i = 0; i < size; ++i) c = table[(c ^ bytes[i]) & 0xFFu] ^ (c >> 8);
    return c ^ 0xFFFFFFFFu;
}

std::string armourPayload(const std::vector<std::uint8_t>& payload) {
    std::vector<std::uint8_t> checked = payload;
    const std::uint32_t check = crc32(payload.data(), payload.size());
    for (std::size_t i = 0; i < checkBytes; ++i) checked.push_back(static_cast<std::uint8_t>(check >> (8 * i)));
    return runCodePrefix + base64url(checked);
}

host::Expected<std::vector<std::uint8_t>> unarmourPayload(std::string_view text) {
    text = trimmed(text);
    const std::string_view prefix = runCodePrefix;
    if (!text.starts_with(prefix)) return host::failure("this is not a run code (one begins with \"qlmrun.\")");
    if (text.size() > longestRunCodeText) {
        return host::failure("the code is damaged (longer than any run code: " + std::to_string(text.size()) +
                             " characters)");
    }
    text.remove_prefix(prefix.size());
    std::vector<std::uint8_t> bytes;
    bytes.reserve(text.size() * 3 / 4);
    std::uint32_t bits = 0;
    int held = 0;
    for (const char c : text) {
        const int value = values[static_cast<unsigned char>(c)];
        if (value == notInAlphabet) return host::failure("the code is damaged (it holds a character no run code has)");
        bits = (bits << 6) | static_cast<std::uint32_t>(value);
        held += 6;
        if (held >= 8) {
            held -= 8;
            bytes.push_back(static_cast<std::uint8_t>(bits >> held));
        }
    }
    // Base64 of whole bytes leaves 2 or 4 bits over, all zero; 6 over is a character too many.
    if (held >= 6 || (bits & ((1u << held) - 1u)) != 0 || bytes.size() < checkBytes) {
        return host::failure("the code is damaged (its length or last character is wrong)");
    }
    std::uint32_t check = 0;
    for (std::size_t i = 0; i < checkBytes; ++i) {
        check |= static_cast<std::uint32_t>(bytes[bytes.size() - checkBytes + i]) << (8 * i);
    }
    bytes.resize(bytes.size() - checkBytes);
    if (crc32(bytes.data(), bytes.size()) != check) {
        return host::failure(
            "the code is damaged (its check does not match: a character is mistyped, missing or extra)");
    }
    return bytes;
}

}  // namespace sandbox
