// The trainer's page served by the board at /: the static site scripts/build-web makes in
// build/web/page (index.html, page.js, freeplay.js, freeplay.wasm.gz, the manifest, the service
// worker), so that a page opened from the board calls its API on the same origin. Only the
// folder's own files are served: cpp-httplib's mount point takes the path once decoded
// ("%2e%2e" is "..") and serves nothing that climbs out of the folder.
#pragma once

#include "failure.h"

#include <httplib.h>

#include <filesystem>

namespace board {

// Serves the folder's files at / with the types a browser needs; fails, saying why, where the
// folder is not there (nothing is then served but the API).
[[nodiscard]] host::Expected<> serveSite(httplib::Server& server, const std::filesystem::path& folder);

}  // namespace board
