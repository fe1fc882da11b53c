/*
 * Keeps a process-wide list of libraries that are part of the program, at most one for each file
 * name, and answers symbol lookups from their export tables. Registering, finding and forgetting
 * all go through the same search by exact file name.
 */
#include "linked_library.h"

#include <algorithm>
#include <cstring>
#include <memory>

namespace host {

namespace {

// Each library in a place of its own, so that an open one keeps its address as others come.
std::vector<std::unique_ptr<LinkedLibrary>>& registry() {
    static std::vector<std::unique_ptr<LinkedLibrary>> libraries;
    return libraries;
}

auto registered(const std::string& fileName) {
    return std::find_if(registry().begin(), registry().end(),
                        [&fileName](const auto& library) { return library->fileName() == fileName; });
}

}  // namespace

void* LinkedLibrary::symbol(const char* name) const {
    const auto found = std::find_if(exports_.begin(), exports_.end(),
                                    [name](const Export& entry) { return std::strcmp(entry.name.c_str(), name) == 0; });
    return found == exports_.end() ? nullptr : found->address;
}

void registerLinkedLibrary(LinkedLibrary library) {
    // A repeated name is assigned into the existing object, so pointers handed out earlier stay
    // valid and answer with the new exports.
    const auto found = registered(library.fileName());
    if (found != registry().end()) {
        **found = std::move(library);
    } else {
        registry().push_back(std::make_unique<LinkedLibrary>(std::move(library)));
    }
}

const LinkedLibrary* findLinkedLibrary(const std::filesystem::path& path) {
    // Only the last part of the path counts: "a/x.dll" and "b/x.dll" both find the library
    // registered as "x.dll".
    const auto found = registered(path.filename().string());
    return found == registry().end() ? nullptr : found->get();
}

void unregisterLinkedLibrary(const std::string& fileName) {
    const auto found = registered(fileName);
    if (found != registry().end()) registry().erase(found);
}

}  // namespace host
