#include "effects/FrameCounter.h"

#include <algorithm>
#include <cstdint>
#include <string>

#include "platform/runtime/Engine.h"
#include "platform/ui/UIText.h"

namespace pz {

namespace {
// Frames per second shown for one frame of `frameTime` seconds, truncated.
std::string RateText(float frameTime) {
    // A zero-length frame would divide by zero; show the largest rate instead.
    constexpr double kMaxRate = 1e9;
    const double rate = frameTime > 0.0f ? std::min(1.0 / frameTime, kMaxRate) : kMaxRate;
    return std::to_string(static_cast<std::int64_t>(rate));
}
}  // namespace

void FrameCounter::Start() {
    timeout = 1.0f;
    currentTimeout = 0.0f;
}

void FrameCounter::Update() {
    const float frameTime = Context().DeltaTime();
    if (currentTimeout >= timeout) {
        if (UIText* label = text.Get()) {
            label->SetText(RateText(frameTime));
        }
        currentTimeout = 0.0f;
    }
    currentTimeout += frameTime;
}

PZ_REFERENCES(FrameCounter, Component, text)

}  // namespace pz
