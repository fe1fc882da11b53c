// freeplay: plays the training without the game, in the simulated host.
#include "host/host.h"

#include <cstdio>
#include <filesystem>
#include <string>

int main(int argc, char** argv) {
    std::filesystem::path plugin = std::filesystem::path(argv[0]).parent_path() / QUELMARA_DEFAULT_PLUGIN;
    for (int i = 1; i + 1 < argc; ++i) {
        if (std::string(argv[i]) == "--plugin") plugin = argv[i + 1];
    }
    host::Host host;
    host.console().setLogSink([](const std::string& line) { std::printf("%s\n", line.c_str()); });
    if (host.loadPlugin(plugin)) return 1;
    host.unloadAll();
    return 0;
}
