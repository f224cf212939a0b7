/*
 * Builds clips and works out a track's value at a given time. AddTrack and AddEvent keep keys and
 * events in time order, which the binary searches here depend on. Sampling changes nothing; the
 * clock belongs to the player.
 */
#include "platform/ui/AnimationClip.h"

#include <algorithm>

namespace pz {

glm::vec4 AnimationTrack::Sample(float time) const {
    if (keys.empty()) {
        return glm::vec4(0.0f);
    }
    if (time <= keys.front().time) {
        return keys.front().value;
    }
    // The first key after `time`; the one before it starts the segment.
    auto next = std::upper_bound(keys.begin(), keys.end(), time,
                                 [](float t, const Keyframe& k) { return t < k.time; });
    if (next == keys.end()) {
        return keys.back().value;
    }
    const Keyframe& a = *(next - 1);
    const Keyframe& b = *next;
    if (interpolation == Interpolation::Step || property == AnimatedProperty::Active) {
        return a.value;
    }
    float f = (time - a.time) / (b.time - a.time);  // keys at equal times are never bracketed
    if (interpolation == Interpolation::Smooth) {
        // Eases in and out: a quarter of the way gives 0.0625 * 2.5 = 0.15625, and halfway stays
        // 0.5.
        f = f * f * (3.0f - 2.0f * f);
    }
    return glm::mix(a.value, b.value, f);
}

// A loop of zero length would never leave the pass loop in Animator::Advance, so it becomes a
// plain clip.
AnimationClip::AnimationClip(float duration, bool loop)
    : duration_(std::max(duration, 0.0f)), loop_(loop && duration > 0.0f) {}

AnimationClip& AnimationClip::AddTrack(AnimationTrack track) {
    std::stable_sort(track.keys.begin(), track.keys.end(),
                     [](const Keyframe& a, const Keyframe& b) { return a.time < b.time; });
    tracks_.push_back(std::move(track));
    return *this;
}

AnimationClip& AnimationClip::AddEvent(float time, std::function<void()> callback) {
    std::function<void(Animator&)> call;
    // An empty callback stays empty instead of being wrapped, so FireEvents can still skip it.
    if (callback) {
        call = [callback = std::move(callback)](Animator&) { callback(); };
    }
    return AddEvent(time, std::move(call));
}

AnimationClip& AnimationClip::AddEvent(float time, std::function<void(Animator&)> callback) {
    AnimationEvent event{std::clamp(time, 0.0f, duration_), std::move(callback)};
    auto at = std::upper_bound(events_.begin(), events_.end(), event.time,
                               [](float t, const AnimationEvent& e) { return t < e.time; });
    events_.insert(at, std::move(event));
    return *this;
}

}  // namespace pz
