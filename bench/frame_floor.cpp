#include "frame_floor.h"

#include "rotation_math.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <new>
#include <string>

// Every allocation of the process, the plugin library's included, is counted.
namespace {
std::size_t allocations = 0;
}

void* operator new(std::size_t size) {
    ++allocations;
    if (void* p = std::malloc(size == 0 ? 1 : size)) return p;
    throw std::bad_alloc();
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }

namespace bench {

namespace {

std::string seconds(double value) {
    char buffer[64];
    const int length = std::snprintf(buffer, sizeof buffer, "%f", value);
    return std::string(buffer, static_cast<std::size_t>(length - 4));
}

}  // namespace

std::size_t allocationsSoFar() { return allocations; }

bool startTraining(host::Host& host, const char* mode) {
    if (!host.loadPlugin(QUELMARA_PLUGIN_PATH)) return false;
    host.executeCommand(std::string("QLM_training_mode ") + mode + "; QLM_enabled 1; quelmara");
    return true;
}

void runTrainingFrame(host::Host& host) {
    host.game().car.rotation = {0, 0, 0};
    host.runFrame();
}

float floorArithmetic(const Rotator& target, const Rotator& car) {
    const Quaternion t = rotatorToQuaternion(target);
    const Quaternion c = rotatorToQuaternion(car);
    const Vector offsets[6] = {{80, 0, 0}, {-20, 20, 0}, {-20, -20, 0}, {0, 0, -30}, {0, 5, 0}, {0, -5, 0}};
    float sum = 0.0f;
    for (const Vector& o : offsets) sum += rotateVector(o, t).Z;
    const Vector cn = rotateVector({1, 0, 0}, c), cu = rotateVector({0, 0, -1}, c);
    const Vector tn = rotateVector({1, 0, 0}, t), tu = rotateVector({0, 0, -1}, t);
    sum += std::acos((cn.X * tn.X + cn.Y * tn.Y) + cn.Z * tn.Z);
    sum += std::acos((cu.X * tu.X + cu.Y * tu.Y) + cu.Z * tu.Z);
    return sum;
}

std::size_t floorTexts(const int (&best)[10], int current) {
    std::size_t total = 0;
    std::string help = "Align the front of your car with the yellow arrow, wheels toward orange.";
    std::string heading = "Best Times";
    total += help.size() + heading.size();
    for (int i = 0; i < 10; ++i) {
        float s = static_cast<float>(best[i]) / 120.0f;
        s = std::round(s * 1000.0f) / 1000.0f;
        std::string row = i == current ? "--" : "";
        row += "Orientation " + std::to_string(i + 1) + ": " + seconds(s);
        total += row.size();
        benchmark::DoNotOptimize(row.data());
    }
    return total;
}

}  // namespace bench
