// Command lines for the programs the tests start: word by word, as the program gets them (Args),
// and quoted for the few that a shell must read, where programs are piped into each other.
#pragma once

#include <concepts>
#include <filesystem>
#include <ostream>
#include <string>
#include <type_traits>
#include <vector>

namespace testing_support {

// The word in single quotes, one word for the shell whatever it holds.
[[nodiscard]] inline std::string quoted(const std::filesystem::path& word) {
    std::string text = "'";
    for (const char c : word.string()) text += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return text + "'";
}

// A program's command line, one entry per word, as execv takes it: text as it is, a path's text,
// a whole number's digits. `Args("--config", folder / "c.cfg")`; `Args(...) + Args(...)`.
class Args {
public:
    Args() = default;
    template <typename... Words>
    requires(sizeof...(Words) > 0 && !(sizeof...(Words) == 1 && (std::same_as<std::decay_t<Words>, Args> && ...)))
        Args(const Words&... words) {  // NOLINT(google-explicit-constructor): tables of cases list them
        (add(words), ...);
    }

    Args& add(const std::string& word) {
        words_.push_back(word);
        return *this;
    }
    Args& add(const char* word) { return add(std::string(word)); }
    Args& add(const std::filesystem::path& word) { return add(word.string()); }
    template <std::integral Number>
    Args& add(Number number) {
        return add(std::to_string(number));
    }
    Args& add(const Args& more) {
        words_.insert(words_.end(), more.words_.begin(), more.words_.end());
        return *this;
    }

    friend Args operator+(Args first, const Args& more) { return first.add(more); }

    [[nodiscard]] const std::vector<std::string>& words() const { return words_; }
    // The words as a shell reads them back: each quoted.
    [[nodiscard]] std::string shellLine() const {
        std::string line;
        for (const std::string& word : words_) line += (line.empty() ? "" : " ") + testing_support::quoted(word);
        return line;
    }
    // For a test's messages: the words with spaces between, quoted only where they need it.
    friend std::ostream& operator<<(std::ostream& out, const Args& args) {
        const char* space = "";
        for (const std::string& word : args.words_) {
            const bool plain = !word.empty() && word.find_first_of(" '\"\\") == std::string::npos;
            out << space << (plain ? word : testing_support::quoted(word));
            space = " ";
        }
        return out;
    }

private:
    std::vector<std::string> words_;
};

// freeplay's two files for a test: `--history HISTORY --config CONFIG`.
[[nodiscard]] inline Args historyAndConfig(const std::filesystem::path& history, const std::filesystem::path& config) {
    return Args("--history", history, "--config", config);
}

}  // namespace testing_support
