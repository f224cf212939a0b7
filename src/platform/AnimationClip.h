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
// A clip made for a template cannot know the components of the copies it
// will play on, so its callback may instead take the animator that plays it.
struct AnimationEvent {
    float time = 0.0f;
    std::function<void()> callback;
    std::function<void(Animator&)> animatorCallback;
};

// An animation made in code: a duration, tracks and events.
//   AnimationClip pop(0.3f);
//   pop.Scale("", {{0.0f, {0.0f, 0.0f}}, {0.3f, {1.0f, 1.0f}}}, Interpolation::Smooth)
//      .Event(0.1f, [&] { sounds.Play("pop"); });
class AnimationClip {
public:
    using Keys2 = std::initializer_list<std::pair<float, glm::vec2>>;
    using Keys1 = std::initializer_list<std::pair<float, float>>;
    using Keys4 = std::initializer_list<std::pair<float, glm::vec4>>;

    AnimationClip() = default;
    // A negative duration counts as 0; a looping clip needs a positive one.
    explicit AnimationClip(float duration, bool loop = false);

    AnimationClip& AddTrack(AnimationTrack track);
    AnimationClip& AddEvent(float time, std::function<void()> callback);
    AnimationClip& AddEvent(float time, std::function<void(Animator&)> callback);

    AnimationClip& AnchoredPosition(std::string path, Keys2 keys,
                                    Interpolation interpolation = Interpolation::Linear);
    AnimationClip& SizeDelta(std::string path, Keys2 keys,
                             Interpolation interpolation = Interpolation::Linear);
    AnimationClip& Scale(std::string path, Keys2 keys,
                         Interpolation interpolation = Interpolation::Linear);
    AnimationClip& Rotation(std::string path, Keys1 degrees,
                            Interpolation interpolation = Interpolation::Linear);
    AnimationClip& ImageAlpha(std::string path, Keys1 keys,
                              Interpolation interpolation = Interpolation::Linear);
    AnimationClip& ImageColor(std::string path, Keys4 keys,
                              Interpolation interpolation = Interpolation::Linear);
    AnimationClip& ImageFill(std::string path, Keys1 keys,
                             Interpolation interpolation = Interpolation::Linear);
    AnimationClip& TextAlpha(std::string path, Keys1 keys,
                             Interpolation interpolation = Interpolation::Linear);
    AnimationClip& TextColor(std::string path, Keys4 keys,
                             Interpolation interpolation = Interpolation::Linear);
    AnimationClip& GroupAlpha(std::string path, Keys1 keys,
                              Interpolation interpolation = Interpolation::Linear);
    AnimationClip& Active(std::string path, std::initializer_list<std::pair<float, bool>> keys);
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
    AnimationClip& Insert(AnimationEvent event);
    AnimationClip& Add(std::string path, AnimatedProperty property, Interpolation interpolation,
                       std::vector<Keyframe> keys);

    float duration_ = 0.0f;
    bool loop_ = false;
    std::vector<AnimationTrack> tracks_;
    std::vector<AnimationEvent> events_;  // sorted by time, stable
};

}  // namespace pz
