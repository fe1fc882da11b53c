// How long whole window frames take (scene, canvas and windows, until the picture is swapped in),
// for `freeplay --timing`.
#pragma once

#include <string>
#include <vector>

namespace sandbox {

class FrameTimer {
public:
    void add(double milliseconds) { samples_.push_back(milliseconds); }
    // "frame ms: median M p99 P max X", each to two decimals; zeros when no frame was timed.
    std::string summary() const;

private:
    std::vector<double> samples_;
};

}  // namespace sandbox
