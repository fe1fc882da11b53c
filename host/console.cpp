#include "console.h"

#include "failure.h"

#include <leading_integer.h>

#include <fmt/format.h>

#include <algorithm>
#include <charconv>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <limits>

namespace host {

namespace {

using pluginsdk::isSpace;

// The variable of that id in `variables`, or their end. Ids grow with each registration and
// removals keep the order, so the console's variables are sorted by id.
template <typename Variables>
auto withId(Variables& variables, pluginsdk::ObjectId id) -> decltype(variables.begin()) {
    const auto it = std::lower_bound(variables.begin(), variables.end(), id,
                                     [](const Variable& v, pluginsdk::ObjectId wanted) { return v.id < wanted; });
    return it != variables.end() && it->id == id ? it : variables.end();
}

std::string_view trimLeft(std::string_view text) {
    while (!text.empty() && isSpace(text.front())) text.remove_prefix(1);
    return text;
}

std::string_view trim(std::string_view text) {
    text = trimLeft(text);
    while (!text.empty() && isSpace(text.back())) text.remove_suffix(1);
    return text;
}

bool isDigit(char c) { return c >= '0' && c <= '9'; }

bool equalsIgnoringCase(std::string_view text, std::string_view lower) {
    if (text.size() != lower.size()) return false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i] >= 'A' && text[i] <= 'Z' ? static_cast<char>(text[i] - 'A' + 'a') : text[i];
        if (c != lower[i]) return false;
    }
    return true;
}

// A number as a variable with bounds takes it: white space around a decimal number (a sign,
// digits with an optional fraction, an optional exponent) or an infinity. Nothing for any other
// text, NaN included. `plain` tells whether it was written without an exponent or infinity.
[[nodiscard]] std::optional<float> decimalNumber(std::string_view text, bool& plain) {
    text = trim(text);
    std::string_view body = text;
    const bool negative = !body.empty() && body.front() == '-';
    if (!body.empty() && (body.front() == '+' || body.front() == '-')) body.remove_prefix(1);
    plain = false;
    if (equalsIgnoringCase(body, "inf") || equalsIgnoringCase(body, "infinity")) {
        return negative ? -std::numeric_limits<float>::infinity() : std::numeric_limits<float>::infinity();
    }
    std::size_t i = 0;
    std::size_t digits = 0;
    while (i < body.size() && isDigit(body[i])) ++i, ++digits;
    if (i < body.size() && body[i] == '.') {
        ++i;
        while (i < body.size() && isDigit(body[i])) ++i, ++digits;
    }
    if (digits == 0) return std::nullopt;
    plain = i == body.size();
    if (i < body.size() && (body[i] == 'e' || body[i] == 'E')) {
        ++i;
        if (i < body.size() && (body[i] == '+' || body[i] == '-')) ++i;
        std::size_t exponentDigits = 0;
        while (i < body.size() && isDigit(body[i])) ++i, ++exponentDigits;
        if (exponentDigits == 0) return std::nullopt;
    }
    if (i != body.size()) return std::nullopt;
    // from_chars takes no '+'.
    const std::string_view number = !text.empty() && text.front() == '+' ? text.substr(1) : text;
    float value = 0.0f;
    const auto result = std::from_chars(number.data(), number.data() + number.size(), value);
    if (result.ec == std::errc()) return value;
    // Past the float range: toward an infinity, or toward zero.
    const double wide = std::strtod(std::string(number).c_str(), nullptr);
    if (std::isinf(wide) || std::fabs(wide) > static_cast<double>(std::numeric_limits<float>::max())) {
        return std::copysign(std::numeric_limits<float>::infinity(), wide > 0.0 ? 1.0f : -1.0f);
    }
    return static_cast<float>(wide);
}

std::string boundText(float bound) { return fmt::format("{}", bound); }

// The text with its control bytes written as \xNN, for a line that shows text a user gave: a NUL
// would end the line where it is printed, an escape would drive the terminal.
std::string visibleText(std::string_view text) {
    std::string shown;
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 0x20 || byte == 0x7f) {
            shown += fmt::format("\\x{:02x}", byte);
        } else {
            shown += c;
        }
    }
    return shown;
}

// The text a variable stores when set to `value`: the value as given, or a bound it is past, with
// the console line that says it was set to the bound. Refused, when it is no number (or no finite
// number within the bounds), with the console line that says so.
struct StoredText {
    std::string text;
    std::string clampedLine;  // empty unless the value was past a bound
};
Expected<StoredText> storedText(const Variable& variable, const std::string& value) {
    const VariableDefinition& definition = variable.definition;
    if (!definition.hasMin && !definition.hasMax) return StoredText{value, {}};
    bool plain = false;
    const std::optional<float> number = decimalNumber(value, plain);
    auto refuse = [&](const char* why) -> Expected<StoredText> {
        return failure(fmt::format("{} \"{}\" refused: {}; it stays \"{}\"", definition.name, visibleText(value), why,
                                   variable.value));
    };
    auto clamped = [&](float bound, const char* side) {
        return StoredText{boundText(bound), fmt::format("{} \"{}\" is {} its range: set to {}", definition.name,
                                                        visibleText(value), side, boundText(bound))};
    };
    if (!number) return refuse("it is no number");
    if (definition.hasMin && *number < definition.min) return clamped(definition.min, "below");
    if (definition.hasMax && *number > definition.max) return clamped(definition.max, "above");
    if (std::isinf(*number)) return refuse("it is no finite number");
    // Within the bounds. An exponent is written out, so that the text reads as the same whole
    // number too; what still reads as a whole number past a bound (4.9999999 as a float is 5,
    // as a whole number 4) is stored as that bound.
    std::string stored = plain ? value : boundText(*number);
    const float whole = static_cast<float>(clampedLeadingIntOrZero(stored));
    if (definition.hasMin && whole < definition.min) return StoredText{boundText(definition.min), {}};
    if (definition.hasMax && whole > definition.max) return StoredText{boundText(definition.max), {}};
    return StoredText{stored, {}};
}

}  // namespace

int clampedLeadingIntOrZero(std::string_view text) {
    const std::optional<std::int64_t> value = pluginsdk::leadingInt64OrNone(text);
    return value ? static_cast<int>(std::clamp<std::int64_t>(*value, INT_MIN, INT_MAX)) : 0;
}

std::vector<std::vector<std::string>> splitCommandLine(std::string_view line) {
    std::vector<std::vector<std::string>> commands(1);
    std::string word;
    bool inWord = false;
    bool quoted = false;
    auto endWord = [&] {
        if (inWord) commands.back().push_back(word);
        word.clear();
        inWord = false;
    };
    for (char c : line) {
        if (quoted) {
            if (c == '"') {
                quoted = false;
            } else {
                word.push_back(c);
            }
        } else if (c == '"') {
            quoted = true;
            inWord = true;
        } else if (c == ';') {
            endWord();
            commands.emplace_back();
        } else if (isSpace(c)) {
            endWord();
        } else {
            word.push_back(c);
            inWord = true;
        }
    }
    endWord();
    std::erase_if(commands, [](const std::vector<std::string>& words) { return words.empty(); });
    return commands;
}

pluginsdk::ObjectId Console::registerVariable(OwnerId owner, VariableDefinition definition) {
    if (const pluginsdk::ObjectId existing = find(definition.name)) return existing;
    Variable created;
    created.id = nextId_++;
    created.owner = owner;
    created.value = definition.defaultValue;
    created.definition = std::move(definition);
    idsByName_.emplace(created.definition.name, created.id);
    variables_.push_back(std::move(created));
    return variables_.back().id;
}

void Console::registerCommand(OwnerId owner, Command command) {
    command.owner = owner;
    std::string name = command.name;
    commands_.insert_or_assign(std::move(name), std::move(command));
}

void Console::addChangeHandler(pluginsdk::ObjectId variable, OwnerId owner, pluginsdk::ConsoleBackend* via,
                               pluginsdk::ValueChangedCallback callback) {
    if (!this->variable(variable)) return;
    handlers_.push_back(ChangeHandler{variable, owner, via, std::move(callback)});
}

void Console::removeOwner(OwnerId owner) {
    std::erase_if(handlers_, [owner, this](const ChangeHandler& handler) {
        const Variable* watched = variable(handler.variable);
        return handler.owner == owner || (watched && watched->owner == owner);
    });
    for (const Variable& v : variables_) {
        if (v.owner == owner) idsByName_.erase(v.definition.name);
    }
    std::erase_if(variables_, [owner](const Variable& v) { return v.owner == owner; });
    std::erase_if(commands_, [owner](const auto& entry) { return entry.second.owner == owner; });
    hostSideOwners_.erase(owner);
}

bool Console::removeVariable(std::string_view name) {
    const pluginsdk::ObjectId id = find(name);
    if (id == pluginsdk::noObject) return false;
    std::erase_if(handlers_, [id](const ChangeHandler& handler) { return handler.variable == id; });
    idsByName_.erase(idsByName_.find(name));
    variables_.erase(withId(variables_, id));
    return true;
}

pluginsdk::ObjectId Console::find(std::string_view name) const {
    const auto known = idsByName_.find(name);
    return known == idsByName_.end() ? pluginsdk::noObject : known->second;
}

const Variable* Console::variable(pluginsdk::ObjectId id) const {
    const auto it = withId(variables_, id);
    return it == variables_.end() ? nullptr : &*it;
}

const Variable* Console::variable(std::string_view name) const { return variable(find(name)); }

bool Console::hasCommand(std::string_view name) const { return commands_.find(name) != commands_.end(); }

std::vector<const Variable*> Console::variables() const {
    std::vector<const Variable*> all;
    all.reserve(variables_.size());
    for (const Variable& v : variables_) all.push_back(&v);
    return all;
}

std::string Console::stringValue(pluginsdk::ObjectId id) const {
    const Variable* found = variable(id);
    return found ? found->value : std::string();
}

int Console::intValue(pluginsdk::ObjectId id) const {
    const Variable* found = variable(id);
    return found ? clampedLeadingIntOrZero(found->value) : 0;
}

bool Console::boolValue(pluginsdk::ObjectId id) const { return intValue(id) != 0; }

void Console::setValue(pluginsdk::ObjectId id, const std::string& value) {
    const auto it = withId(variables_, id);
    if (it == variables_.end()) return;
    Expected<StoredText> stored = storedText(*it, value);
    if (!stored) return log(stored.error().message);
    if (!stored->clampedLine.empty()) log(stored->clampedLine);
    if (stored->text == it->value) return;
    const std::string old = std::exchange(it->value, std::move(stored->text));
    runHandlers(id, old);
}

void Console::restoreValue(pluginsdk::ObjectId id, const std::string& value) {
    const auto it = withId(variables_, id);
    if (it == variables_.end()) return;
    Expected<StoredText> stored = storedText(*it, value);
    if (!stored) return log(stored.error().message);
    if (!stored->clampedLine.empty()) log(stored->clampedLine);
    if (stored->text == it->value) return;
    restored_.push_back(Restored{id, std::exchange(it->value, std::move(stored->text))});
}

void Console::announceRestoredValues() {
    for (const Restored& restored : std::exchange(restored_, {})) runHandlers(restored.variable, restored.old);
}

void Console::runHandlers(pluginsdk::ObjectId id, const std::string& old) {
    // Handlers may change the console; run copies of the ones present now.
    std::vector<ChangeHandler> toRun;
    for (const ChangeHandler& handler : handlers_) {
        if (handler.variable == id) toRun.push_back(handler);
    }
    for (ChangeHandler& handler : toRun) {
        const bool plugin = isPluginOwner(handler.owner);
        pluginCalls_ += plugin ? 1 : 0;
        handler.callback(old, CVarWrapper(handler.via, id));
        pluginCalls_ -= plugin ? 1 : 0;
    }
}

void Console::execute(std::string_view line) {
    if (line.size() > maxLineBytes) return refuseLongLine(line.size());
    for (const std::vector<std::string>& words : splitCommandLine(line)) {
        if (gate_ && !gate_()) continue;
        runWords(words);
        if (after_) after_();
    }
}

void Console::refuseLongLine(std::size_t bytes) {
    log(fmt::format("Console line of {} bytes refused: a line may hold at most {} bytes", bytes, maxLineBytes));
}

void Console::runWords(const std::vector<std::string>& words) {
    const std::string& name = words.front();
    if (const auto command = commands_.find(name); command != commands_.end()) {
        // A copy, so that the command may replace or remove itself while it runs.
        pluginsdk::NotifierCallback callback = command->second.callback;
        const bool plugin = isPluginOwner(command->second.owner);
        pluginCalls_ += plugin ? 1 : 0;
        callback(words);
        pluginCalls_ -= plugin ? 1 : 0;
        return;
    }
    if (const Variable* found = variable(name)) {
        if (words.size() == 1) {
            log(fmt::format("{} \"{}\"", found->definition.name, found->value));
            return;
        }
        std::string value = words[1];
        for (std::size_t i = 2; i < words.size(); ++i) value += " " + words[i];
        setValue(found->id, value);
        return;
    }
    log(fmt::format("Unknown command: {}", name));
}

void Console::log(const std::string& text) {
    lines_.push(text);
    if (sink_) sink_(text);
}

std::string Console::configText() const {
    std::string text;
    for (const Variable& v : variables_) {
        if (v.definition.saveToConfig) text += fmt::format("{} \"{}\"\n", v.definition.name, v.value);
    }
    return text;
}

}  // namespace host
