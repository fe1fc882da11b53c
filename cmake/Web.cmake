# The browser build (emscripten): freeplay as freeplay.js and freeplay.wasm, which run in a page
# or in node. The one place for its compile and link options; a program of the build gets its
# link options from quelmara_web_program().

# The code throws and catches C++ exceptions (the command line's parser, the standard library's
# filesystem): emscripten leaves them out unless every object is compiled for them.
add_compile_options(-fexceptions)
add_link_options(-fexceptions)

# What emscripten's standard library still lacks, in headers of our own that wrap its own
# (compat/emscripten/), ahead of it on the include path.
include_directories(BEFORE SYSTEM ${PROJECT_SOURCE_DIR}/compat/emscripten)

# Sizes matter more than the last bit of speed: the page's files together stay under 8 MB.
# No debug information goes into the shipped wasm.
set(CMAKE_CXX_FLAGS_RELEASE "-O2 -DNDEBUG" CACHE STRING "" FORCE)
set(CMAKE_C_FLAGS_RELEASE "-O2 -DNDEBUG" CACHE STRING "" FORCE)

# Link options of a program of the browser build:
#   ALLOW_MEMORY_GROWTH   the history and its read-outs grow with the rounds played
#   ENVIRONMENT=web,node  the page, and node for the headless runs of the tests
#   FORCE_FILESYSTEM      the history and the configuration live in emscripten's files, which
#                         the page keeps in IndexedDB itself (pre.js)
#   --pre-js              node reads the wasm file itself (compat/emscripten/node_wasm.js)
#   callMain              runs main again in the same runtime (the tests' node runs: rounds, then
#                         --stats over the same in-memory files)
#   ccall                 the page's console lines (quelmara.run in sandbox/page/page.js)
#   FS                    the in-memory files, which the tests' node runs copy a history into and
#                         out of (tests/web/run_with_history.cjs)
#   --pre-js pre.js       the page's files kept in IndexedDB (sandbox/page/pre.js)
# The runtime stays after main returns (EXIT_RUNTIME off, emscripten's default), as the page's
# frame loop needs; node still ends with main's status once nothing is left to run.
# emcc writes only freeplay.js and freeplay.wasm, never HTML: the page is a file of our own.
function(quelmara_web_program target)
  target_link_options(${target} PRIVATE
    -sALLOW_MEMORY_GROWTH=1
    -sENVIRONMENT=web,node
    -sFORCE_FILESYSTEM=1
    -sEXPORTED_RUNTIME_METHODS=callMain,ccall,FS
    "SHELL:--pre-js ${PROJECT_SOURCE_DIR}/compat/emscripten/node_wasm.js"
    "SHELL:--pre-js ${PROJECT_SOURCE_DIR}/sandbox/page/pre.js")
  set_property(TARGET ${target} APPEND PROPERTY LINK_DEPENDS ${PROJECT_SOURCE_DIR}/compat/emscripten/node_wasm.js
    ${PROJECT_SOURCE_DIR}/sandbox/page/pre.js)
endfunction()
