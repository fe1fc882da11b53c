# SQLite compiled from its amalgamation, for the builds that find no SQLite of the system's (the
# browser build and the Windows build). scripts/fetch-sqlite-source makes
# the amalgamation from the source package of the version the Linux build links (3.40.1).
#
# The options the history needs, and no more:
#   SQLITE_DQS=0                   double quotes name columns only; a misspelt name is an error,
#                                  never a string
#   SQLITE_OMIT_LOAD_EXTENSION     the history loads no extension (and the build needs no dlopen)
#   SQLITE_DEFAULT_MEMSTATUS=0     no memory statistics, which the history never asks for
#   SQLITE_THREADSAFE=0            where the build has no threads (QUELMARA_THREADS off): SQLite
#                                  then has no mutexes at all; serialized (1) otherwise, since the
#                                  writer and the Progress window read and write on threads of
#                                  their own
set(QUELMARA_SQLITE_SOURCE_DIR "${PROJECT_SOURCE_DIR}/build/third_party/sqlite3-3.40.1" CACHE PATH
    "The folder of SQLite's amalgamation (sqlite3.c and sqlite3.h)")
if(NOT EXISTS "${QUELMARA_SQLITE_SOURCE_DIR}/sqlite3.c" OR NOT EXISTS "${QUELMARA_SQLITE_SOURCE_DIR}/sqlite3.h")
  message(FATAL_ERROR "SQLite's amalgamation not found in ${QUELMARA_SQLITE_SOURCE_DIR}; run scripts/fetch-sqlite-source")
endif()

enable_language(C)
add_library(quelmara_sqlite STATIC "${QUELMARA_SQLITE_SOURCE_DIR}/sqlite3.c")
# Only the header goes with it: the rest of the source folder is no include folder of ours.
set(quelmara_sqlite_include "${CMAKE_BINARY_DIR}/third_party/sqlite-include")
file(MAKE_DIRECTORY "${quelmara_sqlite_include}")
configure_file("${QUELMARA_SQLITE_SOURCE_DIR}/sqlite3.h" "${quelmara_sqlite_include}/sqlite3.h" COPYONLY)
target_include_directories(quelmara_sqlite SYSTEM PUBLIC "${quelmara_sqlite_include}")
if(QUELMARA_THREADS)
  set(quelmara_sqlite_threadsafe 1)
else()
  set(quelmara_sqlite_threadsafe 0)
endif()
target_compile_definitions(quelmara_sqlite PRIVATE
  SQLITE_DQS=0
  SQLITE_OMIT_LOAD_EXTENSION
  SQLITE_DEFAULT_MEMSTATUS=0
  SQLITE_THREADSAFE=${quelmara_sqlite_threadsafe})
if(QUELMARA_THREADS)
  target_link_libraries(quelmara_sqlite PRIVATE Threads::Threads)
endif()
target_link_libraries(quelmara_sqlite PRIVATE ${CMAKE_DL_LIBS} m)
# Third-party code: its warnings are not ours to make errors of.
set_target_properties(quelmara_sqlite PROPERTIES COMPILE_WARNING_AS_ERROR OFF)
