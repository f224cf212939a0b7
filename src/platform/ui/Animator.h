#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "platform/scene/Component.h"
#include "platform/scene/Ref.h"
#include "platform/ui/AnimationClip.h"

namespace pz {

class SceneObject;

// Plays clips on its object's subtree, one at a time, started by name:
// SetTrigger("Show") starts the clip added as "Show" from its beginning,
// cutting off whatever played. The start pose is applied at once; the clip
// advances by the engine's DeltaTime from the next Update on (a trigger in
// the middle of a frame never loses or gains part of that frame). Events fire
// once per pass, in the first Update whose time reaches theirs (an event at 0
// in the first one); at its end a clip holds its last pose and stops, unless
// it loops.
class Animator : public Component {
    PZ_COMPONENT(Animator)

  public:
    // Replacing the clip that plays stops it.
    void AddClip(std::string name, AnimationClip clip);
    bool HasClip(std::string_view name) const;
    // Unknown names get one WARNING and change nothing.
    void SetTrigger(const std::string& name);
    // Stays in the pose it reached.
    void Stop();

    bool IsPlaying() const { return playing_; }
    // The clip playing, or the one played last; empty before the first trigger.
    std::string CurrentClip() const { return current_; }
    float ClipTime() const { return time_; }

    void Update() override;
    void VisitReferences(ReferenceVisitor& visitor) override;

  private:
    const AnimationClip* Current() const;
    void Bind(const AnimationClip& clip);
    void Apply(const AnimationClip& clip);
    void Advance(float deltaTime);
    // False when a callback started another clip (or changed this one).
    bool FireEvents(const AnimationClip& clip, float from, float to, bool includeFrom);
    static SceneObject* Resolve(SceneObject& root, std::string_view path);
    static bool HasPropertyOwner(const SceneObject& object, AnimatedProperty property);
    static void ApplyTrack(const AnimationTrack& track, SceneObject& target, float time);

    std::map<std::string, AnimationClip, std::less<>> clips_;
    std::string current_;
    float time_ = 0.0f;
    bool playing_ = false;
    bool fresh_ = false;  // the first step's event window includes its start
    std::uint64_t triggerFrame_ = 0;
    std::uint64_t generation_ = 0;           // counts starts, so callbacks can tell a restart
    std::vector<Ref<SceneObject>> targets_;  // one per track of the current clip
};

}  // namespace pz
