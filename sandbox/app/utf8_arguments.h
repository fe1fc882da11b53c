// The program's command line as UTF-8 words. Windows hands main its words in the ANSI code page,
// which turns a name outside it (a folder named in Japanese, say) into question marks; there the
// words are read from the wide command line instead. Elsewhere they are main's own.
#pragma once

#include <string>
#include <vector>

namespace freeplay {

class Utf8Arguments {
public:
    Utf8Arguments(int argc, char** argv);
    Utf8Arguments(const Utf8Arguments&) = delete;
    Utf8Arguments& operator=(const Utf8Arguments&) = delete;

    int count() const { return static_cast<int>(words_.size()); }
    // As main's argv: one pointer per word, then a null pointer; they live as long as this.
    char** values() { return pointers_.data(); }

private:
    std::vector<std::string> words_;
    std::vector<char*> pointers_;
};

}  // namespace freeplay
