/*
 * Raises the environment's blocks from below and sinks them again, with one coroutine per block.
 * Init has to run before Show: it records where each block rests, which is where the rise ends,
 * and then lowers the block out of place. Hide sinks the blocks from wherever they are and
 * schedules the whole object for destruction. The moving blocks keep requesting camera shakes as
 * they go.
 */
#include "effects/Environment.h"

#include <algorithm>

#include "effects/IsometricCamera.h"
#include "platform/render/Camera.h"
#include "platform/runtime/Engine.h"
#include "platform/scene/SceneObject.h"

namespace pz {

namespace {

const glm::vec3 kUp(0.0f, 1.0f, 0.0f);

// The clamp matters because a frame step can carry t past 1: t = 1.2 gives exactly `to`, not a
// point beyond it.
glm::vec3 Lerp(const glm::vec3& from, const glm::vec3& to, float t) {
    return from + (to - from) * std::clamp(t, 0.0f, 1.0f);
}

void MoveTo(const Ref<SceneObject>& block, const glm::vec3& position) {
    if (SceneObject* object = block.Get()) {
        object->GetTransform().SetWorldPosition(position);
    }
}

// A missing block yields the origin, so Init still adds an entry for it and basePositions[i] keeps
// belonging to blocks[i].
glm::vec3 PositionOf(const Ref<SceneObject>& block) {
    const SceneObject* object = block.Get();
    return object != nullptr ? object->GetTransform().WorldPosition() : glm::vec3(0.0f);
}

}  // namespace

void Environment::Init() {
    Entity::Init();
    basePositions.clear();
    for (const Ref<SceneObject>& block : blocks) {
        const glm::vec3 base = PositionOf(block);
        basePositions.push_back(base);
        MoveTo(block, base - kUp * START_POSITION_OFFSET);
    }
}

PZ_REFERENCES(Environment, Entity, blocks)

float Environment::StartDelay(int i) const {
    // Block i waits i times the constant step plus a random share, so starts are staggered by
    // index but not evenly spaced.
    return static_cast<float>(i) * CONSTANT_TIMEOUT +
           GetEngine().GetRandom().Range(RANDOM_TIMEOUT_MIN, RANDOM_TIMEOUT_MAX);
}

float Environment::RiseSpeed() const {
    return GetEngine().GetRandom().Range(RISE_SPEED_MIN, RISE_SPEED_MAX);
}

void Environment::Show() {
    for (std::size_t i = 0; i < blocks.size(); ++i) {
        // Two separate statements: the delay is drawn before the speed.
        const float delay = StartDelay(static_cast<int>(i));
        const float speed = RiseSpeed();
        StartProcess(RiseAnimation(blocks[i], delay, speed, static_cast<int>(i)));
    }
}

void Environment::Hide() {
    // The last block to be started by Show is the first here. The order of basePositions no longer
    // matches afterwards, which sinking does not need since it never reads them.
    std::reverse(blocks.begin(), blocks.end());
    for (std::size_t i = 0; i < blocks.size(); ++i) {
        const float delay = StartDelay(static_cast<int>(i));
        const float speed = RiseSpeed();
        StartProcess(FadeOutBlockAnimation(blocks[i], delay, speed));
    }
    // The delay counts from this call, not from the end of the last block's animation, so it has
    // to cover the longest wait plus the sinking.
    GetEngine().GetScene().Destroy(GetSceneObject(), DESTROY_DELAY);
}

// The block reference is taken by value because the coroutine lives on across frames, during which
// Hide may reorder the vector it came from.
Process Environment::RiseAnimation(Ref<SceneObject> block, float delay, float speed, int i) {
    StartCameraShake();
    co_await WaitSeconds{delay};
    float t = 0.0f;
    const glm::vec3 start = PositionOf(block);
    // With an index outside the recorded positions the block settles back to where it started.
    const glm::vec3 base = i >= 0 && static_cast<std::size_t>(i) < basePositions.size()
                               ? basePositions[static_cast<std::size_t>(i)]
                               : start;
    const glm::vec3 highest = base + kUp * POSITION_OFFSET_MAX;
    co_await NextFrame{};
    while (t < 1.0f) {
        MoveTo(block, Lerp(start, highest, t));
        // The rise takes about 1 / speed seconds: at speed 0.5 it lasts 2 seconds, and the
        // settling below 1 second.
        t += speed * GetEngine().DeltaTime();
        StartCameraShake();
        co_await NextFrame{};
    }
    // The loop ends once t reaches 1 without drawing that step, so the exact end position is set
    // here.
    MoveTo(block, highest);
    t = 0.0f;
    co_await NextFrame{};
    // Settling back is twice as fast as the rise. Its shake asks the main
    // camera's own object, which the rig template leaves without a shaker:
    // the rig calms down while the block sinks onto its place.
    while (t < 1.0f) {
        MoveTo(block, Lerp(highest, base, t));
        t += 2.0f * speed * GetEngine().DeltaTime();
        StartCameraShake(true);
        co_await NextFrame{};
    }
    MoveTo(block, base);
}

Process Environment::FadeOutBlockAnimation(Ref<SceneObject> block, float delay, float speed) {
    StartCameraShake();
    co_await WaitSeconds{delay};
    float t = 0.0f;
    // Read after the wait, so the block sinks from its position at that moment.
    const glm::vec3 start = PositionOf(block);
    const glm::vec3 end = start - kUp * START_POSITION_OFFSET;
    co_await NextFrame{};
    while (t < 1.0f) {
        MoveTo(block, Lerp(start, end, t));
        t += speed * GetEngine().DeltaTime();
        StartCameraShake();
        co_await NextFrame{};
    }
    MoveTo(block, end);
    co_await NextFrame{};
}

IsometricCamera* Environment::FindCamera(bool onCamera) const {
    Camera* camera = Camera::Main(GetEngine().GetScene());
    if (camera == nullptr) {
        return nullptr;
    }
    // The rig is the camera's parent; a camera without a parent gives no shaker, and the shake is
    // skipped.
    SceneObject* holder = onCamera ? &camera->GetSceneObject() : camera->GetSceneObject().Parent();
    return holder != nullptr ? holder->GetComponent<IsometricCamera>() : nullptr;
}

// The shake runs on the camera component, so it can outlive the environment.
void Environment::StartCameraShake(bool onCamera) const {
    if (IsometricCamera* camera = FindCamera(onCamera)) {
        camera->StartProcess(camera->Shake());
    }
}

}  // namespace pz
