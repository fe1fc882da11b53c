// Emscripten 3.1.6 fetches the wasm file with fetch() wherever there is one, and node's fetch
// takes no file paths: in node, the program's wasm is read from beside its script instead.
if (typeof process == 'object' && typeof process.versions == 'object' && typeof process.versions.node == 'string' &&
    !Module['wasmBinary']) {
  Module['wasmBinary'] = require('fs').readFileSync(require('path').join(__dirname, 'freeplay.wasm'));
}
