/*
 * Looks up the player's options afresh on every call, so a changed speed or motion choice counts
 * from the next query; without options the speed is 1 and the pop has its full size.
 */
#include "core/AnimationSettings.h"

#include "core/GameOptions.h"
#include "platform/scene/SceneContext.h"

namespace pz {

float AnimationSettings::Speed(const SceneContext& context) {
    const GameOptions* options = context.Find<GameOptions>();
    return options != nullptr ? options->AnimationSpeed() : 1.0f;
}

bool AnimationSettings::IsMotionReduced(const SceneContext& context) {
    const GameOptions* options = context.Find<GameOptions>();
    return options != nullptr && options->ReducedMotion();
}

glm::vec3 AnimationSettings::PopScale(const SceneContext& context) {
    return IsMotionReduced(context) ? BLOCK_GENTLE_SCALE : BLOCK_MAX_SCALE;
}

}  // namespace pz
