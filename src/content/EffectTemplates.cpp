#include "content/EffectTemplates.h"

#include <array>
#include <cmath>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/quaternion.hpp>

#include "content/GameEvents.h"
#include "content/IslandLayout.h"
#include "content/MeshMerger.h"
#include "content/Models.h"
#include "content/SoundBank.h"
#include "effects/AudioManager.h"
#include "effects/Environment.h"
#include "effects/Firework.h"
#include "effects/FrameCounter.h"
#include "effects/IsometricCamera.h"
#include "effects/PostProcessing.h"
#include "platform/audio/AudioSource.h"
#include "platform/render/Camera.h"
#include "platform/render/Fog.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/ParticleSystem.h"
#include "platform/render/PostProcessVolume.h"
#include "platform/runtime/Engine.h"
#include "platform/scene/SceneObject.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/UIImage.h"
#include "platform/ui/UIText.h"
#include "ui/SaveNotice.h"

namespace pz {

namespace {

const glm::vec3 kUp(0.0f, 1.0f, 0.0f);

SceneObject& AddChild(SceneObject& parent, std::string name, const glm::vec3& localPosition) {
    SceneObject& child = parent.GetScene().CreateObject(std::move(name), &parent);
    child.GetTransform().SetLocalPosition(localPosition);
    return child;
}

// "Block07": two digits keep the blocks in order when listed by name.
std::string BlockName(int index) {
    std::string name = index < 10 ? "Block0" : "Block";
    name += std::to_string(index);
    return name;
}

// Where a plant stands on its column, relative to the column's top centre.
glm::mat4 PlantPlacement(const IslandLayout::Cell& cell) {
    glm::mat4 m = glm::translate(glm::mat4(1.0f), {cell.plantOffset.x, 0.0f, cell.plantOffset.y});
    m = glm::rotate(m, cell.plantTurn, kUp);
    return glm::scale(m, glm::vec3(cell.plantScale));
}

std::shared_ptr<const MeshData> ColumnMesh(const IslandLayout::Cell& cell) {
    switch (cell.kind) {
        case IslandLayout::Kind::Water:
            return models::WaterBlock();
        case IslandLayout::Kind::Rock:
            return models::RockBlock(cell.variant);
        case IslandLayout::Kind::Ground:
            break;
    }
    return models::GroundBlock(cell.variant);
}

// One block's columns and plants as two meshes in the block's own frame: the
// land (ground, rocks, plants) and the water. A block rises as one piece, so
// its parts never move against each other and one draw each is enough.
struct BlockMeshes {
    MeshMerger land;
    MeshMerger water;
};

BlockMeshes MergeBlock(const IslandLayout::Block& layout) {
    BlockMeshes meshes;
    for (const IslandLayout::Cell& cell : layout.cells) {
        const glm::vec3 world(static_cast<float>(cell.x), cell.top, static_cast<float>(cell.z));
        const glm::mat4 column = glm::translate(glm::mat4(1.0f), world - layout.position);
        const bool water = cell.kind == IslandLayout::Kind::Water;
        (water ? meshes.water : meshes.land).Add(ColumnMesh(cell), column);
        if (cell.plant != IslandLayout::Plant::None) {
            const bool tree = cell.plant == IslandLayout::Plant::Tree;
            meshes.land.Add(tree ? models::Tree(cell.plantVariant) : models::Bush(),
                            column * PlantPlacement(cell));
        }
    }
    return meshes;
}

void AddMergedPart(SceneObject& block, const char* name, const MeshMerger& merger,
                   bool castsShadow) {
    if (merger.Empty()) {
        return;
    }
    SceneObject& part = AddChild(block, name, glm::vec3(0.0f));
    auto& renderer = part.AddComponent<MeshRenderer>();
    renderer.mesh = merger.Build();
    renderer.castsShadow = castsShadow;
}

// One burst of the firework: where it hangs (along the picture's width and
// above the board) and its colours.
struct Burst {
    float across;  // world units along the picture's horizontal axis
    float height;  // above the board
    glm::vec3 color;
    glm::vec3 fadeTo;
};

constexpr std::array<Burst, 6> kBursts{{
    {-4.8f, 3.0f, {1.0f, 0.32f, 0.25f}, {1.0f, 0.85f, 0.5f}},
    {-2.4f, 3.9f, {1.0f, 0.82f, 0.28f}, {1.0f, 1.0f, 0.85f}},
    {0.1f, 3.3f, {1.0f, 0.55f, 0.15f}, {1.0f, 0.9f, 0.6f}},
    {2.6f, 4.0f, {0.72f, 0.42f, 1.0f}, {0.95f, 0.85f, 1.0f}},
    {5.0f, 3.1f, {1.0f, 0.45f, 0.85f}, {1.0f, 0.85f, 0.95f}},
    {-1.2f, 2.5f, {1.0f, 0.95f, 0.75f}, {1.0f, 0.8f, 0.4f}},
}};

void AddBurst(SceneObject& root, const Burst& burst, int index, const glm::vec3& across) {
    const glm::vec3 place =
        EffectTemplates::kCameraTarget + across * burst.across + kUp * burst.height;
    std::string name = "Burst";
    name += std::to_string(index);
    SceneObject& child = AddChild(root, name, place);
    auto& particles = child.AddComponent<ParticleSystem>();
    particles.playOnAwake = false;  // the firework decides when
    particles.looping = false;
    particles.burstCount = 120;
    particles.maxParticles = 240;
    particles.startSpeed = {2.0f, 2.4f};
    particles.startLifetime = {1.2f, 1.7f};
    particles.startSize = {0.3f, 0.4f};
    particles.endSizeScale = 0.35f;
    particles.gravityModifier = 0.08f;  // a slow droop as the sparks burn out
    particles.shapeRadius = 0.05f;
    particles.startColor = glm::vec4(burst.color, 1.0f);
    particles.endColor = glm::vec4(burst.fadeTo, 0.0f);
}

// The sound manager's sources: each on a child of the clip's name.
constexpr std::array<std::pair<const char*, Ref<AudioSource> AudioManager::*>, 8> kManagerSounds{{
    {"mouseEnter", &AudioManager::mouseEnter},
    {"mouseClick", &AudioManager::mouseClick},
    {"placeBuilding", &AudioManager::placeBuilding},
    {"mergeBuilding", &AudioManager::mergeBuilding},
    {"createBuilding", &AudioManager::createBuilding},
    {"createEnvironment", &AudioManager::createEnvironment},
    {"firework", &AudioManager::firework},
    {"ambience", &AudioManager::ambience},
}};

}  // namespace

glm::vec3 EffectTemplates::CameraOffset() {
    // Up by the pitch and out towards -x and +z: the queue pier at x = -1
    // becomes the board's near-left edge.
    const float pitch = glm::radians(kCameraPitchDegrees);
    const float yaw = glm::radians(kCameraYawDegrees);
    return kCameraDistance * glm::vec3(-std::cos(pitch) * std::sin(yaw), std::sin(pitch),
                                       std::cos(pitch) * std::cos(yaw));
}

void EffectTemplates::Register(Engine& engine) {
    Templates& templates = engine.GetTemplates();
    templates.Register("Environment", &BuildEnvironment);
    templates.Register("IsometricCamera",
                       [&engine](SceneObject& root) { BuildCamera(engine, root); });
    templates.Register("PostProcessing", &BuildPostProcessing);
    templates.Register("Firework", &BuildFirework);
    templates.Register("FrameCounter", &BuildFrameCounter);
    templates.Register("SaveNotice", &BuildSaveNotice);
    templates.Register("Fog", &BuildFog);

    // The clips are shared: they outlive the bank in every source that holds one.
    auto bank = std::make_shared<SoundBank>(engine.GetConsole());
    std::vector<std::string> clips;
    for (const auto& sound : kManagerSounds) {
        clips.emplace_back(sound.first);
    }
    bank->SynthesiseAhead(std::move(clips));
    templates.Register("AudioManager", [&engine, bank](SceneObject& root) {
        auto& manager = root.AddComponent<AudioManager>();
        manager.listeningEvents = GameEvents::List(
            engine.GetAssets(),
            {"OnEnterButton", "OnClickContinue", "OnClickNewGame", "OnClickHighscores",
             "OnClickSound", "OnClickBackToMenu", "OnClickSubmitCity", "OnBuildingPlaced",
             "OnBuildingCreated", "OnBuildingMerged", "OnFireworkCreated", "OnCreateEnvironment"});
        for (const auto& [name, field] : kManagerSounds) {
            SceneObject& holder = AddChild(root, name, glm::vec3(0.0f));
            auto& source = holder.AddComponent<AudioSource>();
            source.clip = bank->Get(name);
            manager.*field = &source;
        }
        if (AudioSource* bed = manager.ambience.Get()) {
            bed->loop = true;
            bed->bus = AudioBus::Ambience;
            bed->volume = AudioManager::AMBIENCE_VOLUME;
        }
    });
}

void EffectTemplates::BuildEnvironment(SceneObject& root) {
    auto& environment = root.AddComponent<Environment>();
    int index = 0;
    for (const IslandLayout::Block& layout : IslandLayout::Blocks()) {
        SceneObject& block = AddChild(root, BlockName(index++), layout.position);
        const BlockMeshes meshes = MergeBlock(layout);
        AddMergedPart(block, kLandPart, meshes.land, true);
        // A flat sheet of water throws no shadow worth its cost.
        AddMergedPart(block, kWaterPart, meshes.water, false);
        environment.blocks.emplace_back(block);
    }
}

void EffectTemplates::BuildCamera(Engine& engine, SceneObject& root) {
    // The rig stands on the target, so its shake offsets are plain world units.
    root.GetTransform().SetLocalPosition(kCameraTarget);
    auto& rig = root.AddComponent<IsometricCamera>();
    rig.listeningEvents = GameEvents::List(engine.GetAssets(), {"OnBuildingPlaced"});
    const glm::vec3 offset = CameraOffset();
    SceneObject& lens = AddChild(root, "MainCamera", offset);
    lens.GetTransform().SetLocalRotation(glm::quatLookAt(glm::normalize(-offset), kUp));
    auto& camera = lens.AddComponent<Camera>();
    camera.isMain = true;
    camera.orthographic = true;
    camera.orthographicSize = kOrthographicSize;
    camera.nearClip = 0.5f;
    camera.farClip = 2.0f * kCameraDistance + 20.0f;
}

void EffectTemplates::BuildPostProcessing(SceneObject& root) {
    auto& volume = root.AddComponent<PostProcessVolume>();
    volume.vignetteIntensity = PostProcessing::VIGNETTE_MIN;
    volume.vignetteColor = {0.03f, 0.06f, 0.12f};  // a deep evening blue, softer than black
    root.AddComponent<PostProcessing>().volume = &volume;
}

void EffectTemplates::BuildFirework(SceneObject& root) {
    root.AddComponent<Firework>();
    // The picture's horizontal axis on the ground: the bursts spread across it.
    const glm::vec3 toCamera = CameraOffset();
    const glm::vec3 across =
        glm::normalize(glm::cross(-glm::vec3(toCamera.x, 0.0f, toCamera.z), kUp));
    int index = 0;
    for (const Burst& burst : kBursts) {
        AddBurst(root, burst, index++, across);
    }
}

void EffectTemplates::BuildFrameCounter(SceneObject& root) {
    auto& canvas = root.AddComponent<Canvas>();
    canvas.sortOrder = 1000;  // above every screen
    SceneObject& label = AddChild(root, "Text", glm::vec3(0.0f));
    auto& rect = label.AddComponent<RectTransform>();
    rect.anchorMin = rect.anchorMax = rect.pivot = {1.0f, 0.0f};  // bottom right
    rect.anchoredPosition = {-12.0f, 8.0f};
    rect.sizeDelta = {120.0f, 28.0f};
    auto& text = label.AddComponent<UIText>();
    text.text = "--";  // until the first measurement
    text.fontSize = 18.0f;
    text.color = {1.0f, 1.0f, 1.0f, 0.7f};
    text.align = TextAlign::Right;
    root.AddComponent<FrameCounter>().text = &text;
}

void EffectTemplates::BuildSaveNotice(SceneObject& root) {
    auto& canvas = root.AddComponent<Canvas>();
    canvas.sortOrder = 1001;  // above every screen and the frame counter
    SceneObject& panel = AddChild(root, "Panel", glm::vec3(0.0f));
    auto& place = panel.AddComponent<RectTransform>();
    // Bottom middle: the top holds the score panels and the in-game buttons,
    // and the notice must hide none of them.
    place.anchorMin = place.anchorMax = place.pivot = {0.5f, 0.0f};
    place.anchoredPosition = {0.0f, 12.0f};
    place.sizeDelta = {820.0f, 40.0f};  // room for the longest language
    auto& background = panel.AddComponent<UIImage>();
    background.sprite.shape = SpriteShape::RoundedRect;
    background.color = {0.45f, 0.08f, 0.06f, 0.85f};
    background.cornerRadius = 12.0f;
    background.raycastTarget = false;  // the game below stays playable
    background.SetEnabled(false);
    SceneObject& label = AddChild(panel, "Text", glm::vec3(0.0f));
    auto& rect = label.AddComponent<RectTransform>();
    rect.anchorMin = {0.0f, 0.0f};
    rect.anchorMax = {1.0f, 1.0f};
    rect.sizeDelta = {0.0f, 0.0f};
    auto& text = label.AddComponent<UIText>();
    text.fontSize = 18.0f;
    text.color = {1.0f, 0.96f, 0.9f, 1.0f};
    text.SetEnabled(false);
    auto& notice = root.AddComponent<SaveNotice>();
    notice.background = &background;
    notice.text = &text;
}

void EffectTemplates::BuildFog(SceneObject& root) {
    auto& fog = root.AddComponent<Fog>();
    fog.color = kSkyColor;
    // Clear over the board and its near rim; the far shore and the open sea
    // melt into the sky.
    fog.start = kCameraDistance + 3.3f;
    fog.end = kCameraDistance + 8.5f;
}

}  // namespace pz
