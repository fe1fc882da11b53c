// A shared library that exports none of a plugin's names, for the loader's error path.
extern "C" __attribute__((visibility("default"))) int notAPlugin() { return 1; }
