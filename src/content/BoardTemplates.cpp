/*
 * Registers the recipes that assemble the board's scene objects: eight building types, one tile,
 * the landing dust, and the grid with its base, queue pier, ghost preview and refusal sound. Each
 * recipe receives an empty root, adds components and child objects to it, and stores pointers to
 * those parts in the gameplay component that drives them. The grid recipe fetches the building and
 * tile templates by name, so these must be registered by the time it runs. Inside it, the Grid
 * component has to exist before the helpers that look it up.
 */
#include "content/BoardTemplates.h"

#include <string>

#include "board/Building.h"
#include "board/Grid.h"
#include "board/PlacementParticle.h"
#include "board/PlacementPreview.h"
#include "board/Tile.h"
#include "content/EffectLooks.h"
#include "content/GameEvents.h"
#include "content/Models.h"
#include "content/SoundBank.h"
#include "platform/audio/AudioSource.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/RigidBody.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/ParticleSystem.h"
#include "platform/render/SpriteRenderer.h"
#include "platform/runtime/Engine.h"
#include "platform/scene/SceneObject.h"

namespace pz {

namespace {

constexpr int kTileLayer = Grid::TILE_LAYER;

// Both the registration and the grid's lookup build their key here, so the two cannot drift apart.
std::string BuildingPath(int type) {
    return "Buildings/Building_" + std::to_string(type);
}

Sprite Shape(SpriteShape shape, float lineWidth = 0.1f) {
    Sprite sprite;
    sprite.shape = shape;
    sprite.lineWidth = lineWidth;
    return sprite;
}

// A flat sprite lying on the ground, `side` units wide.
SpriteRenderer& GroundSprite(SceneObject& parent, const char* name, Sprite sprite,
                             const glm::vec4& color, const glm::vec3& position, float side) {
    // The sprite becomes a child, so its position and side are in the parent's frame and a scaled
    // parent scales them too.
    SceneObject& object = parent.GetScene().CreateObject(name, &parent);
    object.GetTransform().SetLocalPosition(position);
    object.GetTransform().SetLocalScale(glm::vec3(side, 1.0f, side));
    SpriteRenderer& renderer = object.AddComponent<SpriteRenderer>();
    renderer.sprite = std::move(sprite);
    renderer.color = color;
    return renderer;
}

void BuildBuilding(SceneObject& root, int type) {
    const glm::vec3 box = models::BuildingFootprint(type);
    root.AddComponent<MeshRenderer>().mesh = models::Building(type);
    RigidBody& body = root.AddComponent<RigidBody>();
    // Heavier with each type: 1 for type 0, up to 8 for type 7.
    body.mass = 1.0f + static_cast<float>(type);
    BoxCollider& collider = root.AddComponent<BoxCollider>();
    collider.size = box;
    // Raised by half its height, so the box stands on the building's origin instead of being
    // centred on it.
    collider.center = {0.0f, box.y * 0.5f, 0.0f};

    // The shadow object is scaled to 0.2 by the building while it falls; its
    // sprite is sized so that 0.2 matches the building's footprint.
    SceneObject& shadow = root.GetScene().CreateObject("Shadow", &root);
    shadow.GetTransform().SetLocalScale(glm::vec3(0.2f));
    // The parent's 0.2 is divided out here. A footprint 0.6 wide gives 0.6 * 1.35 / 0.2 = 4.05,
    // which the parent shrinks to 0.81, a soft rim a third wider than the walls.
    const float side = std::max(box.x, box.z) * 1.35f / 0.2f;
    GroundSprite(shadow, "ShadowSprite", Shape(SpriteShape::SoftDisc), {0.05f, 0.08f, 0.05f, 0.55f},
                 {0.0f, 0.0f, 0.0f}, side);

    Building& building = root.AddComponent<Building>();
    building.type = type;
    building.shadowObject = &shadow;
}

void BuildTile(SceneObject& root) {
    root.SetLayer(kTileLayer);
    root.AddComponent<MeshRenderer>().mesh = models::Tile();
    BoxCollider& collider = root.AddComponent<BoxCollider>();
    collider.size = {1.0f, 0.2f, 1.0f};
    // Half the box height below kTileTop, so the collider's upper face is level with the grass. It
    // covers the full unit square although the mesh narrows to 0.95 at the top.
    collider.center = {0.0f, models::kTileTop - 0.1f, 0.0f};
    // The border lies 0.002 above the grass and the merge ring 0.003, so neither fights the turf
    // or the other for depth.
    GroundSprite(root, "Border", Shape(SpriteShape::Frame, 0.06f), {1.0f, 1.0f, 1.0f, 0.55f},
                 {0.0f, models::kTileTop + 0.002f, 0.0f}, 0.94f);
    // A ring wider than any building's footprint, so that it shows around it.
    SpriteRenderer& mark =
        GroundSprite(root, "MergeMark", Shape(SpriteShape::Ring, 0.1f),
                     PlacementPreview::kMarkColor, {0.0f, models::kTileTop + 0.003f, 0.0f}, 0.86f);
    mark.SetEnabled(false);
    root.AddComponent<Tile>().mergeMark = &mark;
}

// The ghost of the next building and the marks of what it would merge.
void BuildPlacementPreview(SceneObject& grid) {
    Scene& scene = grid.GetScene();
    SceneObject& object = scene.CreateObject("PlacementPreview", &grid);
    SceneObject& ghostObject = scene.CreateObject("PlacementGhost", &object);
    MeshRenderer& ghost = ghostObject.AddComponent<MeshRenderer>();
    ghost.tint = PlacementPreview::kGhostTint;
    ghost.castsShadow = false;
    // Only the ghost's object is switched off. The preview component sits on its parent, which
    // stays active and can bring the ghost back. No mesh is assigned here.
    ghostObject.SetActive(false);
    PlacementPreview& preview = object.AddComponent<PlacementPreview>();
    preview.ghost = &ghost;
    // Looked up without a null check: the grid object must already carry its Grid component.
    grid.GetComponent<Grid>()->preview = &preview;
}

void BuildRefusalSound(Engine& engine, SceneObject& grid) {
    SceneObject& object = engine.GetScene().CreateObject("RefusalSound", &grid);
    AudioSource& source = object.AddComponent<AudioSource>();
    // The bank lasts only for this statement; the source keeps its own hold on the clip.
    source.clip = SoundBank(engine.GetConsole()).Get("refuseBuilding");
    grid.GetComponent<Grid>()->refusalSound = &source;
}

void BuildQueueSurface(SceneObject& grid) {
    SceneObject& surface = grid.GetScene().CreateObject("QueueSurface", &grid);
    surface.AddComponent<MeshRenderer>().mesh = models::QueuePlatform();
    // The deck spans x -1.45..-0.55 and z 0.5..3.5 with its top at -0.5.
    BoxCollider& collider = surface.AddComponent<BoxCollider>();
    collider.size = {0.9f, 0.3f, 3.0f};
    // With the deck at -0.5 the centre is at -0.65, so the box fills -0.8 to -0.5 and its upper
    // face is level with the planks.
    collider.center = {-1.0f, models::kQueuePlatformTop - 0.15f, 2.0f};
}

void BuildGrid(Engine& engine, SceneObject& root) {
    Templates& templates = engine.GetTemplates();
    // Added first because the preview and sound helpers below fetch it from the root.
    Grid& grid = root.AddComponent<Grid>();
    // Appended in ascending order, so an index into blocks equals the building type.
    for (int type = 0; type < models::kBuildingTypes; ++type) {
        grid.blocks.emplace_back(&templates.Get(BuildingPath(type)));
    }
    grid.tileTemplate = &templates.Get("Tile");
    grid.listeningEvents =
        GameEvents::List(engine.GetAssets(), {"OnLeftMouseClick", "OnPlaceJokerBuilding"});

    SceneObject& base = engine.GetScene().CreateObject("BoardBase", &root);
    MeshRenderer& baseMesh = base.AddComponent<MeshRenderer>();
    baseMesh.mesh = models::BoardBase();
    baseMesh.castsShadow = false;
    BuildQueueSurface(root);

    // Alpha 0 keeps the frame invisible at the start. Centred on 2 with side 5.12, it runs from
    // -0.56 to 4.56, just outside the tiles' edge at -0.5 and 4.5.
    grid.border = &GroundSprite(root, "Border", Shape(SpriteShape::Frame, 0.012f),
                                {1.0f, 1.0f, 1.0f, 0.0f}, {2.0f, 0.004f, 2.0f}, 5.12f);
    // Also starts at alpha 0. The pier's three slots are one unit long from z = 0.5, so z = 1 is
    // the middle of the first slot.
    SpriteRenderer& highlight = GroundSprite(
        root, "NextBuildingHighlight", Shape(SpriteShape::SoftDisc), {1.0f, 0.86f, 0.45f, 0.0f},
        {Grid::QUEUE_X, models::kQueuePlatformTop + 0.004f, 1.0f}, 1.25f);
    // It fades in after every landing while the board stands still: drawn
    // over the world, it lets the renderer keep the world's picture.
    highlight.overWorld = true;
    grid.nextBuildingHighlight = &highlight;

    SceneObject& sparkles = engine.GetScene().CreateObject("NextBuildingSparkles", &root);
    sparkles.GetTransform().SetLocalPosition(
        {Grid::QUEUE_X, models::kQueuePlatformTop + 0.05f, 1.0f});
    ParticleSystem& sparkleSystem = sparkles.AddComponent<ParticleSystem>();
    EffectLooks::HighlightSparkles(sparkleSystem);
    grid.nextBuildingParticles.emplace_back(&sparkleSystem);

    BuildPlacementPreview(root);
    BuildRefusalSound(engine, root);
}

void BuildPlacementParticle(SceneObject& root) {
    ParticleSystem& particles = root.AddComponent<ParticleSystem>();
    // This look turns playOnAwake off, so the dust waits until something starts it.
    EffectLooks::LandingDust(particles);
    root.AddComponent<PlacementParticle>();
}

}  // namespace

void BoardTemplates::Register(Engine& engine) {
    Templates& templates = engine.GetTemplates();
    for (int type = 0; type < models::kBuildingTypes; ++type) {
        // The type is captured by value because the loop variable is gone when the recipe runs
        // later. The grid's recipe holds the engine by reference, so the engine must outlive it.
        templates.Register(BuildingPath(type),
                           [type](SceneObject& root) { BuildBuilding(root, type); });
    }
    templates.Register("Tile", &BuildTile);
    templates.Register("Grid", [&engine](SceneObject& root) { BuildGrid(engine, root); });
    templates.Register(PlacementParticle::kClassName, &BuildPlacementParticle);
}

}  // namespace pz
