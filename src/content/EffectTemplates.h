#pragma once

#include <glm/glm.hpp>

namespace pz {

class Engine;
class SceneObject;

// The templates of the presentation effects, by asset path: "Environment",
// "IsometricCamera", "PostProcessing", "AudioManager", "Firework",
// "FrameCounter" and "Fog". Each is built on first use.
class EffectTemplates {
  public:
    // Where the camera looks: the board's centre, pulled towards the queue
    // pier at x = -1 so that both are in the middle of the picture.
    static constexpr glm::vec3 kCameraTarget{1.5f, 0.0f, 2.0f};
    static constexpr float kCameraPitchDegrees = 35.0f;
    static constexpr float kCameraYawDegrees = 45.0f;
    static constexpr float kCameraDistance = 20.0f;
    // Half the picture's height: the board, the pier and a rim of the island
    // fill a 16:9 window.
    static constexpr float kOrthographicSize = 4.2f;
    // Each block of the environment holds its columns and plants merged into
    // two children of these names: the land (casts shadows) and the water
    // (does not); a block without water has no water child.
    static constexpr const char* kLandPart = "Land";
    static constexpr const char* kWaterPart = "Water";
    // The sky behind everything; the fog fades into it.
    static constexpr glm::vec3 kSkyColor{0.55f, 0.75f, 0.9f};

    // Registers every template with the engine; the sound bank they use
    // lives as long as the engine's templates.
    static void Register(Engine& engine);

    // From the camera's target towards the camera.
    static glm::vec3 CameraOffset();

  private:
    static void BuildEnvironment(SceneObject& root);
    static void BuildCamera(Engine& engine, SceneObject& root);
    static void BuildPostProcessing(SceneObject& root);
    static void BuildFirework(SceneObject& root);
    static void BuildFrameCounter(SceneObject& root);
    // The line that says the game cannot be saved, above everything.
    static void BuildSaveNotice(SceneObject& root);
    static void BuildFog(SceneObject& root);
};

}  // namespace pz
