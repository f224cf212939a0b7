#pragma once

#include <glm/glm.hpp>

namespace pz {

class SceneContext;

// Timing and scale constants of the board's animations (seconds; speeds
// are the increase per second of a parameter that runs from 0 to 1).
class AnimationSettings {
  public:
    static constexpr float NEXT_BLOCK_SHIFT_SPEED = 3.0f;
    static constexpr float NEXT_BLOCK_CREATION_TIMEOUT = 0.2f;
    static constexpr float NEXT_BLOCK_CREATED_TIMEOUT = 0.1f;
    static constexpr float BLOCK_SCALE_ANIMATION_SPEED = 15.0f;
    static constexpr float STARTING_BLOCK_CREATION_TIMEOUT_MAX = 0.5f;
    static constexpr float STARTING_BLOCK_CREATION_TIMEOUT_MIN = 0.35f;
    static constexpr float BLOCK_MERGE_TIMEOUT = 0.3f;
    static constexpr float BLOCK_MERGE_SPEED = 6.0f;
    static inline const glm::vec3 BLOCK_MAX_SCALE{1.25f, 1.25f, 1.25f};
    // The pop's peak when the player asks for reduced motion.
    static inline const glm::vec3 BLOCK_GENTLE_SCALE{1.08f, 1.08f, 1.08f};

    // The player's options as found through `context`; without them the
    // animations run at normal speed with full motion. The speed divides
    // the pauses and multiplies the speeds above, never the rules: a turn
    // ends on the same board at any speed.
    static float Speed(const SceneContext& context);
    static bool IsMotionReduced(const SceneContext& context);
    // The peak scale of a building's pop.
    static glm::vec3 PopScale(const SceneContext& context);
};

}  // namespace pz
