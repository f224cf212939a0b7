/*
 * Plays a clip by turning elapsed time into poses and event calls. SetTrigger rewinds, binds each
 * track to an object and applies the start pose; Update then moves the time on through Advance,
 * which applies a pose before it fires the events that fall in the step. targets_ runs parallel to
 * the current clip's tracks, so Bind must come before Apply when a clip starts. Callbacks may
 * start, stop or replace clips in the middle of a step, and generation_ is how the running step
 * notices and leaves the new state alone.
 */
#include "platform/ui/Animator.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include <glm/gtc/quaternion.hpp>

#include "platform/base/Console.h"
#include "platform/scene/SceneContext.h"
#include "platform/scene/SceneObject.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/UIImage.h"
#include "platform/ui/UIText.h"

namespace pz {

namespace {

// Past this many whole passes in one step, a looping clip skips ahead.
constexpr int kMaxPassesPerStep = 64;

template <class Fn>
void ForImage(SceneObject& target, Fn fn) {
    if (UIImage* image = target.GetComponent<UIImage>()) {
        fn(*image);
    }
}

template <class Fn>
void ForText(SceneObject& target, Fn fn) {
    if (UIText* text = target.GetComponent<UIText>()) {
        fn(*text);
    }
}

template <class Fn>
void ForRect(SceneObject& target, Fn fn) {
    if (RectTransform* rect = target.GetComponent<RectTransform>()) {
        fn(*rect);
    }
}

// An empty name means that no extra component is needed. HasPropertyOwner compares these strings,
// so the two must change together.
const char* PropertyOwnerName(AnimatedProperty property) {
    switch (property) {
        case AnimatedProperty::AnchoredPosition:
        case AnimatedProperty::SizeDelta:
            return "RectTransform";
        case AnimatedProperty::ImageAlpha:
        case AnimatedProperty::ImageColor:
        case AnimatedProperty::ImageFill:
            return "UIImage";
        case AnimatedProperty::TextAlpha:
        case AnimatedProperty::TextColor:
            return "UIText";
        case AnimatedProperty::GroupAlpha:
            return "CanvasGroup";
        case AnimatedProperty::LocalScale:
        case AnimatedProperty::Rotation:
        case AnimatedProperty::Active:
            break;
    }
    return "";
}

}  // namespace

void Animator::AddClip(std::string name, AnimationClip clip) {
    // The new generation makes a FireEvents call in progress return false, so Advance does not go
    // on with the old clip's times.
    if (name == current_ && playing_) {
        playing_ = false;
        ++generation_;
    }
    clips_.insert_or_assign(std::move(name), std::move(clip));
}

bool Animator::HasClip(std::string_view name) const {
    return clips_.find(name) != clips_.end();
}

const AnimationClip* Animator::Current() const {
    auto it = clips_.find(current_);
    return it == clips_.end() ? nullptr : &it->second;
}

void Animator::SetTrigger(const std::string& name) {
    auto it = clips_.find(name);
    if (it == clips_.end()) {
        Context().GetConsole().Warning("animator on \"" + GetSceneObject().Name() +
                                       "\": no clip named \"" + name + "\"");
        return;
    }
    ++generation_;
    current_ = name;
    time_ = 0.0f;
    playing_ = true;
    fresh_ = true;
    triggerFrame_ = Context().FrameCount();
    // Bind puts current_ in its warnings, and Apply samples at time_ with the targets Bind has
    // just found, so both fields are set first.
    Bind(it->second);
    Apply(it->second);
}

// A callback that stops the animator also ends the step it was called from: events left in that
// step do not fire.
void Animator::Stop() {
    playing_ = false;
    ++generation_;
}

void Animator::Update() {
    if (playing_ && Context().FrameCount() != triggerFrame_) {
        Advance(Context().DeltaTime());
    }
}

PZ_REFERENCES(Animator, Component, targets_)

SceneObject* Animator::Resolve(SceneObject& root, std::string_view path) {
    // Goes down one level per name and takes the first child that matches, so a later sibling of
    // the same name cannot be reached. An empty path gives the root, a missing name null.
    SceneObject* object = &root;
    while (!path.empty() && object != nullptr) {
        const std::size_t slash = path.find('/');
        const std::string_view name = path.substr(0, slash);
        path = slash == std::string_view::npos ? std::string_view() : path.substr(slash + 1);
        if (name.empty()) {
            continue;  // tolerate "a//b" and a leading or trailing slash
        }
        SceneObject* found = nullptr;
        for (const auto& child : object->Children()) {
            if (child->Name() == name) {
                found = child.get();
                break;
            }
        }
        object = found;
    }
    return object;
}

bool Animator::HasPropertyOwner(const SceneObject& object, AnimatedProperty property) {
    const std::string_view owner = PropertyOwnerName(property);
    if (owner == "RectTransform") {
        return object.GetComponent<RectTransform>() != nullptr;
    }
    if (owner == "UIImage") {
        return object.GetComponent<UIImage>() != nullptr;
    }
    if (owner == "UIText") {
        return object.GetComponent<UIText>() != nullptr;
    }
    if (owner == "CanvasGroup") {
        return object.GetComponent<CanvasGroup>() != nullptr;
    }
    return true;
}

void Animator::Bind(const AnimationClip& clip) {
    Console& console = Context().GetConsole();
    const std::string where =
        "animator on \"" + GetSceneObject().Name() + "\", clip \"" + current_ + "\": ";
    targets_.clear();
    for (const AnimationTrack& track : clip.Tracks()) {
        SceneObject* target = Resolve(GetSceneObject(), track.path);
        if (target == nullptr) {
            console.Warning(where + "no object at \"" + track.path + "\"");
        } else if (!HasPropertyOwner(*target, track.property)) {
            console.Warning(where + "\"" + target->Name() + "\" has no " +
                            PropertyOwnerName(track.property));
            target = nullptr;
        }
        // Null targets are stored too, so that index i here still means track i in Apply.
        targets_.emplace_back(target);
    }
}

void Animator::ApplyTrack(const AnimationTrack& track, SceneObject& target, float time) {
    const glm::vec4 v = track.Sample(time);
    Transform& transform = target.GetTransform();
    switch (track.property) {
        case AnimatedProperty::AnchoredPosition:
            ForRect(target, [&](RectTransform& r) { r.SetAnchoredPosition(glm::vec2(v)); });
            break;
        case AnimatedProperty::SizeDelta:
            ForRect(target, [&](RectTransform& r) { r.sizeDelta = glm::vec2(v); });
            break;
        case AnimatedProperty::LocalScale:
            transform.SetLocalScale({v.x, v.y, transform.LocalScale().z});
            break;
        // Degrees are blended before the quaternion is made, so linear keys 0 and 360 give a full
        // turn, with 180 halfway. Any tilt about x or y is replaced.
        case AnimatedProperty::Rotation:
            transform.SetLocalRotation(
                glm::angleAxis(glm::radians(v.x), glm::vec3(0.0f, 0.0f, 1.0f)));
            break;
        case AnimatedProperty::ImageAlpha:
            ForImage(target, [&](UIImage& i) { i.color.a = v.x; });
            break;
        case AnimatedProperty::ImageColor:
            ForImage(target, [&](UIImage& i) { i.color = v; });
            break;
        case AnimatedProperty::ImageFill:
            ForImage(target, [&](UIImage& i) { i.fillAmount = v.x; });
            break;
        case AnimatedProperty::TextAlpha:
            ForText(target, [&](UIText& t) { t.color.a = v.x; });
            break;
        case AnimatedProperty::TextColor:
            ForText(target, [&](UIText& t) { t.color = v; });
            break;
        case AnimatedProperty::GroupAlpha:
            if (CanvasGroup* group = target.GetComponent<CanvasGroup>()) {
                group->alpha = v.x;
            }
            break;
        case AnimatedProperty::Active:
            target.SetActive(v.x >= 0.5f);
            break;
    }
}

void Animator::Apply(const AnimationClip& clip) {
    const std::vector<AnimationTrack>& tracks = clip.Tracks();
    for (std::size_t i = 0; i < tracks.size() && i < targets_.size(); ++i) {
        if (SceneObject* target = targets_[i].Get()) {
            ApplyTrack(tracks[i], *target, time_);
        }
    }
}

bool Animator::FireEvents(const AnimationClip& clip, float from, float to, bool includeFrom) {
    const std::uint64_t generation = generation_;
    // By index: a callback may replace the clip's contents.
    for (std::size_t i = 0; i < clip.Events().size(); ++i) {
        const AnimationEvent& event = clip.Events()[i];
        // The window is open at `from` and closed at `to`, so an event at 0.5 fires in the step
        // that ends at 0.5 and not again in the one that starts there. At the start of a pass
        // includeFrom closes it, or an event at 0 would be missed.
        const bool after = includeFrom ? event.time >= from : event.time > from;
        if (!after || event.time > to) {
            continue;
        }
        // Copied because the callback may replace this clip, which would destroy the function
        // while it runs.
        const std::function<void(Animator&)> callback = event.callback;
        if (callback) {
            callback(*this);
        }
        if (generation_ != generation) {
            return false;
        }
    }
    return true;
}

void Animator::Advance(float deltaTime) {
    const AnimationClip* clip = Current();
    if (clip == nullptr) {
        playing_ = false;
        return;
    }
    const float duration = clip->Duration();
    float from = time_;
    float to = time_ + std::max(deltaTime, 0.0f);
    bool includeFrom = std::exchange(fresh_, false);
    if (clip->Loops()) {
        int passes = 0;
        // A pass reaches its end pose and fires its remaining events before the next begins. With
        // duration 1, time 0.9 and a step of 0.3, the windows are 0.9 to 1.0 and then 0 to 0.2.
        while (to >= duration) {
            time_ = duration;
            Apply(*clip);
            if (!FireEvents(*clip, from, duration, includeFrom)) {
                return;
            }
            to -= duration;
            if (++passes == kMaxPassesPerStep) {
                // Bounds the work after a long stall: a 0.5 second clip stepped by 100.25 seconds
                // from 0 runs 64 passes, has 68.25 left and goes on at 0.25. Events of the skipped
                // passes do not fire.
                to = std::fmod(to, duration);
            }
            from = 0.0f;
            includeFrom = true;
        }
    } else {
        to = std::min(to, duration);
    }
    time_ = to;
    Apply(*clip);
    // After a false result playing_ may belong to a clip the callback started, so it is left
    // alone. A clip of zero length ends here in its first step, once its events have fired.
    if (FireEvents(*clip, from, to, includeFrom) && !clip->Loops() && time_ >= duration) {
        playing_ = false;
    }
}

}  // namespace pz
