/*
 * Builds animation clips in code and computes a track's value at a given time. The property
 * helpers widen their keys to vec4 and pass through Add to AddTrack, which sorts them; both kinds
 * of event go through Insert, which keeps them in time order. Sample searches by bisection and so
 * depends on that order: a track sampled without being added to a clip must already have its keys
 * sorted. The builder methods return the clip itself, so calls can be chained.
 */
#include "platform/AnimationClip.h"

#include <algorithm>

namespace pz {

glm::vec4 AnimationTrack::Sample(float time) const {
    // A track without keys reads as all zeros; front() and back() below need at least one key.
    if (keys.empty()) {
        return glm::vec4(0.0f);
    }
    // Besides holding the first value, this guarantees that the search below never returns
    // begin(), so that next - 1 is a valid key.
    if (time <= keys.front().time) {
        return keys.front().value;
    }
    // The first key after `time`; the one before it starts the segment.
    auto next = std::upper_bound(keys.begin(), keys.end(), time,
                                 [](float t, const Keyframe& k) { return t < k.time; });
    if (next == keys.end()) {
        return keys.back().value;
    }
    // With keys at 0, 1, 1 and 2, time 1 finds the key at 2 as b and the second key at 1 as a. Two
    // keys at one time therefore make the value jump there, to the later of the two.
    const Keyframe& a = *(next - 1);
    const Keyframe& b = *next;
    // Active is tested as well because AddTrack accepts an Active track with any interpolation,
    // and a switch has no values in between.
    if (interpolation == Interpolation::Step || property == AnimatedProperty::Active) {
        return a.value;
    }
    float f = (time - a.time) / (b.time - a.time);  // keys at equal times are never bracketed
    if (interpolation == Interpolation::Smooth) {
        // Eases in and out: 0.25 becomes 0.0625 * 2.5 = 0.15625, while 0, 0.5 and 1 stay as they
        // are.
        f = f * f * (3.0f - 2.0f * f);
    }
    return glm::mix(a.value, b.value, f);
}

// Raising a negative duration to 0 also keeps the range valid for the std::clamp calls in
// AddEvent, which need an upper bound of at least 0.
AnimationClip::AnimationClip(float duration, bool loop)
    : duration_(std::max(duration, 0.0f)), loop_(loop && duration > 0.0f) {}

// The sort is stable so that keys at equal times keep the order they were given in, which decides
// the direction of a jump in Sample. Key times are not clamped to the duration, unlike event
// times.
AnimationClip& AnimationClip::AddTrack(AnimationTrack track) {
    std::stable_sort(track.keys.begin(), track.keys.end(),
                     [](const Keyframe& a, const Keyframe& b) { return a.time < b.time; });
    tracks_.push_back(std::move(track));
    return *this;
}

// An event at 0.5 in a clip of 0.3 seconds is stored at 0.3. In a default-constructed clip, whose
// duration is 0, every event lands at 0.
AnimationClip& AnimationClip::AddEvent(float time, std::function<void()> callback) {
    return Insert(AnimationEvent{std::clamp(time, 0.0f, duration_), std::move(callback), {}});
}

AnimationClip& AnimationClip::AddEvent(float time, std::function<void(Animator&)> callback) {
    return Insert(AnimationEvent{std::clamp(time, 0.0f, duration_), {}, std::move(callback)});
}

AnimationClip& AnimationClip::Insert(AnimationEvent event) {
    // upper_bound finds the place behind events of the same time, so these stay in the order they
    // were added.
    auto at = std::upper_bound(events_.begin(), events_.end(), event.time,
                               [](float t, const AnimationEvent& e) { return t < e.time; });
    events_.insert(at, std::move(event));
    return *this;
}

AnimationClip& AnimationClip::Add(std::string path, AnimatedProperty property,
                                  Interpolation interpolation, std::vector<Keyframe> keys) {
    return AddTrack(AnimationTrack{std::move(path), property, interpolation, std::move(keys)});
}

namespace {

// The initializer list only refers to the caller's temporary array, so the keys are copied into a
// vector that the track can own.
std::vector<Keyframe> FromVec2(AnimationClip::Keys2 keys) {
    std::vector<Keyframe> out;
    for (const auto& [t, v] : keys) {
        out.push_back({t, glm::vec4(v, 0.0f, 0.0f)});
    }
    return out;
}

// The single number goes into x, where AnimatedProperty expects it for rotation, alpha and fill.
std::vector<Keyframe> FromFloat(AnimationClip::Keys1 keys) {
    std::vector<Keyframe> out;
    for (const auto& [t, v] : keys) {
        out.push_back({t, glm::vec4(v, 0.0f, 0.0f, 0.0f)});
    }
    return out;
}

std::vector<Keyframe> FromVec4(AnimationClip::Keys4 keys) {
    std::vector<Keyframe> out;
    for (const auto& [t, v] : keys) {
        out.push_back({t, v});
    }
    return out;
}

}  // namespace

AnimationClip& AnimationClip::AnchoredPosition(std::string path, Keys2 keys,
                                               Interpolation interpolation) {
    return Add(std::move(path), AnimatedProperty::AnchoredPosition, interpolation, FromVec2(keys));
}

AnimationClip& AnimationClip::SizeDelta(std::string path, Keys2 keys, Interpolation interpolation) {
    return Add(std::move(path), AnimatedProperty::SizeDelta, interpolation, FromVec2(keys));
}

AnimationClip& AnimationClip::Scale(std::string path, Keys2 keys, Interpolation interpolation) {
    return Add(std::move(path), AnimatedProperty::LocalScale, interpolation, FromVec2(keys));
}

// Angles are mixed as plain numbers, not along the shorter way round: halfway between 350 and 10
// is 180. To cross zero, write the end as 370.
AnimationClip& AnimationClip::Rotation(std::string path, Keys1 degrees,
                                       Interpolation interpolation) {
    return Add(std::move(path), AnimatedProperty::Rotation, interpolation, FromFloat(degrees));
}

AnimationClip& AnimationClip::ImageAlpha(std::string path, Keys1 keys,
                                         Interpolation interpolation) {
    return Add(std::move(path), AnimatedProperty::ImageAlpha, interpolation, FromFloat(keys));
}

AnimationClip& AnimationClip::ImageColor(std::string path, Keys4 keys,
                                         Interpolation interpolation) {
    return Add(std::move(path), AnimatedProperty::ImageColor, interpolation, FromVec4(keys));
}

AnimationClip& AnimationClip::ImageFill(std::string path, Keys1 keys, Interpolation interpolation) {
    return Add(std::move(path), AnimatedProperty::ImageFill, interpolation, FromFloat(keys));
}

AnimationClip& AnimationClip::TextAlpha(std::string path, Keys1 keys, Interpolation interpolation) {
    return Add(std::move(path), AnimatedProperty::TextAlpha, interpolation, FromFloat(keys));
}

AnimationClip& AnimationClip::TextColor(std::string path, Keys4 keys, Interpolation interpolation) {
    return Add(std::move(path), AnimatedProperty::TextColor, interpolation, FromVec4(keys));
}

AnimationClip& AnimationClip::GroupAlpha(std::string path, Keys1 keys,
                                         Interpolation interpolation) {
    return Add(std::move(path), AnimatedProperty::GroupAlpha, interpolation, FromFloat(keys));
}

AnimationClip& AnimationClip::Active(std::string path,
                                     std::initializer_list<std::pair<float, bool>> keys) {
    std::vector<Keyframe> out;
    for (const auto& [t, on] : keys) {
        // 1 and 0 lie on either side of the 0.5 threshold given for Active. With keys {0, true}
        // and {1, false} the object is on up to time 1 and off from 1 onwards.
        out.push_back({t, glm::vec4(on ? 1.0f : 0.0f, 0.0f, 0.0f, 0.0f)});
    }
    return Add(std::move(path), AnimatedProperty::Active, Interpolation::Step, std::move(out));
}

}  // namespace pz
