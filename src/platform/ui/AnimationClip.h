#pragma once

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

#include <glm/glm.hpp>

namespace pz {

class Animator;

// What a track animates on its target object.
enum class AnimatedProperty : std::uint8_t {
    AnchoredPosition,  // RectTransform, x y
    SizeDelta,         // RectTransform, x y
    LocalScale,        // Transform, x y (z stays)
    Rotation,          // Transform, degrees counter-clockwise about z, in x
    ImageAlpha,        // UIImage colour alpha, in x
    ImageColor,        // UIImage colour, rgba
    ImageFill,         // UIImage fill amount, in x
    TextAlpha,         // UIText colour alpha, in x
    TextColor,         // UIText colour, rgba
    GroupAlpha,        // CanvasGroup alpha, in x
    Active,            // the object's active switch: x >= 0.5 is on; always stepped
};

enum class Interpolation : std::uint8_t { Linear, Smooth, Step };

struct Keyframe {
    float time = 0.0f;  // seconds from the clip's start
    glm::vec4 value{0.0f};
};

// One property of one object over time. `path` names the object from the
// animator's own: "" is that object, "Panel/Title" its child Panel's child
// Title. Before the first key the first value holds, after the last the last.
struct AnimationTrack {
    std::string path;
    AnimatedProperty property = AnimatedProperty::AnchoredPosition;
    Interpolation interpolation = Interpolation::Linear;
    std::vector<Keyframe> keys;  // sorted by time when added to a clip

    glm::vec4 Sample(float time) const;
};

// A moment of a clip that calls back (a sound, a follow-up), once per pass.
// The callback gets the animator that plays it: a clip made for a template
// cannot know the components of the copies it will play on.
struct AnimationEvent {
    float time = 0.0f;
    std::function<void(Animator&)> callback;
};

// An animation made in code: a duration, tracks and events.
//   AnimationClip pop(0.3f);
//   pop.Scale("", {{0.0f, {0.0f, 0.0f}}, {0.3f, {1.0f, 1.0f}}}, Interpolation::Smooth)
//      .Event(0.1f, [&] { sounds.Play("pop"); });
class AnimationClip {
  public:
    // Keys as (time, value) pairs in the value a property takes: float,
    // glm::vec2 or glm::vec4 (see AnimatedProperty), or bool for Active.
    template <typename Value>
    using Keys = std::initializer_list<std::pair<float, Value>>;

    AnimationClip() = default;
    // A negative duration counts as 0; a looping clip needs a positive one.
    explicit AnimationClip(float duration, bool loop = false);

    AnimationClip& AddTrack(AnimationTrack track);
    AnimationClip& AddEvent(float time, std::function<void()> callback);
    AnimationClip& AddEvent(float time, std::function<void(Animator&)> callback);

    // A track of any property; the value type names itself, since it cannot
    // be deduced from nested braces: Animate<float>("Title", TextAlpha, {...}).
    template <typename Value>
    AnimationClip& Animate(std::string path, AnimatedProperty property, Keys<Value> keys,
                           Interpolation interpolation = Interpolation::Linear);

    // Shortcuts for the properties the screens animate.
    AnimationClip& AnchoredPosition(std::string path, Keys<glm::vec2> keys,
                                    Interpolation interpolation = Interpolation::Linear) {
        return Animate(std::move(path), AnimatedProperty::AnchoredPosition, keys, interpolation);
    }
    AnimationClip& Scale(std::string path, Keys<glm::vec2> keys,
                         Interpolation interpolation = Interpolation::Linear) {
        return Animate(std::move(path), AnimatedProperty::LocalScale, keys, interpolation);
    }
    AnimationClip& Rotation(std::string path, Keys<float> degrees,
                            Interpolation interpolation = Interpolation::Linear) {
        return Animate(std::move(path), AnimatedProperty::Rotation, degrees, interpolation);
    }
    AnimationClip& ImageAlpha(std::string path, Keys<float> keys,
                              Interpolation interpolation = Interpolation::Linear) {
        return Animate(std::move(path), AnimatedProperty::ImageAlpha, keys, interpolation);
    }
    AnimationClip& GroupAlpha(std::string path, Keys<float> keys,
                              Interpolation interpolation = Interpolation::Linear) {
        return Animate(std::move(path), AnimatedProperty::GroupAlpha, keys, interpolation);
    }
    // Always stepped: an object is either on or off.
    AnimationClip& Active(std::string path, Keys<bool> keys) {
        return Animate(std::move(path), AnimatedProperty::Active, keys, Interpolation::Step);
    }
    AnimationClip& Event(float time, std::function<void()> callback) {
        return AddEvent(time, std::move(callback));
    }
    AnimationClip& Event(float time, std::function<void(Animator&)> callback) {
        return AddEvent(time, std::move(callback));
    }

    float Duration() const { return duration_; }
    bool Loops() const { return loop_; }
    const std::vector<AnimationTrack>& Tracks() const { return tracks_; }
    const std::vector<AnimationEvent>& Events() const { return events_; }

  private:
    // Key values as tracks hold them: unused components are 0, on is 1.
    static glm::vec4 Padded(float value) { return glm::vec4(value, 0.0f, 0.0f, 0.0f); }
    static glm::vec4 Padded(const glm::vec2& value) { return glm::vec4(value, 0.0f, 0.0f); }
    static glm::vec4 Padded(const glm::vec4& value) { return value; }
    static glm::vec4 Padded(bool on) { return Padded(on ? 1.0f : 0.0f); }

    float duration_ = 0.0f;
    bool loop_ = false;
    std::vector<AnimationTrack> tracks_;
    std::vector<AnimationEvent> events_;  // sorted by time, stable
};

template <typename Value>
AnimationClip& AnimationClip::Animate(std::string path, AnimatedProperty property, Keys<Value> keys,
                                      Interpolation interpolation) {
    std::vector<Keyframe> frames;
    frames.reserve(keys.size());
    for (const auto& [time, value] : keys) {
        frames.push_back({time, Padded(value)});
    }
    return AddTrack(AnimationTrack{std::move(path), property, interpolation, std::move(frames)});
}

}  // namespace pz
