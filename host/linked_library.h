// Libraries linked into the program instead of opened from a file. The host's loader asks here
// first, so that a program with a plugin linked in (the browser build, which has no dynamic
// loading) loads it along the same path as a plugin file: the same checks of its exported names,
// the same calls, the same unload.
#pragma once

#include <filesystem>
#include <string>
#include <utility>
#include <vector>

namespace host {

// A library linked into the program: its file name and what it exports.
class LinkedLibrary {
public:
    struct Export {
        std::string name;
        void* address;
    };

    LinkedLibrary(std::string fileName, std::vector<Export> exports)
        : fileName_(std::move(fileName)), exports_(std::move(exports)) {}

    const std::string& fileName() const { return fileName_; }
    // The address of an exported name, or null, as a symbol lookup in a library file answers.
    [[nodiscard]] void* symbol(const char* name) const;

private:
    std::string fileName_;
    std::vector<Export> exports_;
};

// Registers a library linked into the program under FILE NAME (no folder): from then on, opening
// any path with that file name opens it. Call before the host loads plugins, on the thread that
// loads them; registering a file name again replaces what it exported.
void registerLinkedLibrary(LinkedLibrary library);

// The linked library registered under PATH's file name, or null (then it is a file to open).
[[nodiscard]] const LinkedLibrary* findLinkedLibrary(const std::filesystem::path& path);

// Forgets the library registered under FILE NAME, if any; a library already opened must be closed
// first. For tests that register a library of their own.
void unregisterLinkedLibrary(const std::string& fileName);

}  // namespace host
