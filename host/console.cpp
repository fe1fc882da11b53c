#include "console.h"

#include <fmt/format.h>

#include <algorithm>
#include <charconv>
#include <climits>
#include <cstdint>

namespace host {

namespace {

bool isSpace(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

std::string_view trimLeft(std::string_view text) {
    while (!text.empty() && isSpace(text.front())) text.remove_prefix(1);
    return text;
}

// The number a text begins with, for clamping; false when it begins with none.
bool leadingFloat(std::string_view text, float& value) {
    text = trimLeft(text);
    if (!text.empty() && text.front() == '+') text.remove_prefix(1);
    const auto result = std::from_chars(text.data(), text.data() + text.size(), value);
    return result.ec == std::errc() || result.ec == std::errc::result_out_of_range;
}

std::string boundText(float bound) {
    return fmt::format("{}", bound);
}

}  // namespace

int leadingInt(std::string_view text) {
    text = trimLeft(text);
    bool negative = false;
    if (!text.empty() && (text.front() == '+' || text.front() == '-')) {
        negative = text.front() == '-';
        text.remove_prefix(1);
    }
    std::int64_t magnitude = 0;
    for (char c : text) {
        if (c < '0' || c > '9') break;
        magnitude = std::min<std::int64_t>(magnitude * 10 + (c - '0'), std::int64_t{INT_MAX} + 1);
    }
    const std::int64_t value = negative ? -magnitude : magnitude;
    return static_cast<int>(std::clamp<std::int64_t>(value, INT_MIN, INT_MAX));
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
    std::erase_if(variables_, [owner](const Variable& v) { return v.owner == owner; });
    std::erase_if(commands_, [owner](const auto& entry) { return entry.second.owner == owner; });
}

bool Console::removeVariable(std::string_view name) {
    const pluginsdk::ObjectId id = find(name);
    if (id == pluginsdk::noObject) return false;
    std::erase_if(handlers_, [id](const ChangeHandler& handler) { return handler.variable == id; });
    std::erase_if(variables_, [id](const Variable& v) { return v.id == id; });
    return true;
}

pluginsdk::ObjectId Console::find(std::string_view name) const {
    const Variable* found = variable(name);
    return found ? found->id : pluginsdk::noObject;
}

const Variable* Console::variable(pluginsdk::ObjectId id) const {
    const auto it = std::find_if(variables_.begin(), variables_.end(), [id](const Variable& v) { return v.id == id; });
    return it == variables_.end() ? nullptr : &*it;
}

const Variable* Console::variable(std::string_view name) const {
    const auto it =
        std::find_if(variables_.begin(), variables_.end(), [name](const Variable& v) { return v.definition.name == name; });
    return it == variables_.end() ? nullptr : &*it;
}

bool Console::hasCommand(std::string_view name) const {
    return commands_.find(name) != commands_.end();
}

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
    return found ? leadingInt(found->value) : 0;
}

bool Console::boolValue(pluginsdk::ObjectId id) const {
    return intValue(id) != 0;
}

void Console::setValue(pluginsdk::ObjectId id, const std::string& value) {
    const auto it = std::find_if(variables_.begin(), variables_.end(), [id](const Variable& v) { return v.id == id; });
    if (it == variables_.end()) return;
    std::string stored = value;
    float number = 0.0f;
    if (leadingFloat(value, number)) {
        if (it->definition.hasMin && number < it->definition.min) stored = boundText(it->definition.min);
        if (it->definition.hasMax && number > it->definition.max) stored = boundText(it->definition.max);
    }
    if (stored == it->value) return;
    std::string old = std::exchange(it->value, std::move(stored));

    // Handlers may change the console; run copies of the ones present now.
    std::vector<ChangeHandler> toRun;
    for (const ChangeHandler& handler : handlers_) {
        if (handler.variable == id) toRun.push_back(handler);
    }
    for (ChangeHandler& handler : toRun) {
        handler.callback(old, CVarWrapper(handler.via, id));
    }
}

void Console::execute(std::string_view line) {
    if (line.size() > maxLineBytes) {
        log(fmt::format("Console line of {} bytes refused: a line may hold at most {} bytes", line.size(),
                        maxLineBytes));
        return;
    }
    for (const std::vector<std::string>& words : splitCommandLine(line)) runWords(words);
}

void Console::runWords(const std::vector<std::string>& words) {
    const std::string& name = words.front();
    if (const auto command = commands_.find(name); command != commands_.end()) {
        // A copy, so that the command may replace or remove itself while it runs.
        pluginsdk::NotifierCallback callback = command->second.callback;
        callback(words);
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
    lines_.push_back(text);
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
