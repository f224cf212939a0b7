#pragma once

#include <vector>

#include <glm/glm.hpp>

#include "core/Entity.h"
#include "platform/scene/Process.h"
#include "platform/scene/Ref.h"

namespace pz {

class IsometricCamera;
class SceneObject;

// The scenery around the board: blocks that rise into place one after
// another and sink away again, shaking the camera while they move.
class Environment : public Entity {
    PZ_ENTITY(Environment)

  public:
    static constexpr float START_POSITION_OFFSET = 3.5f;
    static constexpr float POSITION_OFFSET_MAX = 0.15f;
    static constexpr float CONSTANT_TIMEOUT = 0.1f;
    static constexpr float RANDOM_TIMEOUT_MIN = 0.0f;
    static constexpr float RANDOM_TIMEOUT_MAX = 0.05f;
    static constexpr float RISE_SPEED_MIN = 1.5f;
    static constexpr float RISE_SPEED_MAX = 2.0f;
    // How long the environment outlives Hide().
    static constexpr double DESTROY_DELAY = 2.0;

    // The world position of each block at Init, where its rise ends.
    std::vector<glm::vec3> basePositions;
    // Set in the template.
    std::vector<Ref<SceneObject>> blocks;

    // Records the base positions and lowers every block out of sight.
    void Init() override;
    void VisitReferences(ReferenceVisitor& visitor) override;

    // Starts the staggered rise of every block.
    void Show();
    // Starts the staggered sinking, last block first, and destroys the
    // environment DESTROY_DELAY seconds from now.
    void Hide();

  private:
    Process RiseAnimation(Ref<SceneObject> block, float delay, float speed, int i);
    Process FadeOutBlockAnimation(Ref<SceneObject> block, float delay, float speed);

    // Starts a shake on the rig that holds the main camera, or (onCamera) on
    // the main camera's own object; nothing when there is none.
    void StartCameraShake(bool onCamera = false) const;
    IsometricCamera* FindCamera(bool onCamera) const;
    float StartDelay(int i) const;
    float RiseSpeed() const;
};

}  // namespace pz
