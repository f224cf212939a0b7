/*
 * Keeps the row of upcoming buildings beside the board filled and animated. A type comes from the
 * weighted draw or, for a joker, from the event's argument; CreateQueueEntry turns it into a
 * hidden, kinematic object, and createBlock then grows it to full size and hands it to physics.
 * The two coroutines that change the row, the regular advance and the joker replacement, share
 * nextBlocks, whose front is the head at z = 1. Both lower isNextTileReady before touching the row
 * and raise it again only when their last animation has ended.
 */
#include "board/Grid.h"

#include <algorithm>

#include "board/Building.h"
#include "board/WeightedRandomizer.h"
#include "core/AnimationSettings.h"
#include "core/SharedGameData.h"
#include "platform/physics/RigidBody.h"

// The queue of the next three buildings beside the board, and the joker
// that replaces its head.

namespace pz {

namespace {
constexpr float kQueueShadowHeight = -0.499f;
}  // namespace

// ---- Queue ----------------------------------------------------------------

void Grid::SetupNextBlockWeights() {
    // Clearing first makes repeated calls harmless. Without shared game data the list stays empty,
    // and DrawBlockType then yields type 0.
    nextBlockWeights.clear();
    if (sharedGameData != nullptr) {
        nextBlockWeights.assign(sharedGameData->nextBlockWeights.begin(),
                                sharedGameData->nextBlockWeights.end());
    }
}

int Grid::DrawBlockType() const {
    // The queue draws off the generator the --seed option fixes.
    return RuleBook::DrawType(nextBlockWeights,
                              [](int bound) { return WeightedRandomizer<int>::Roll(bound); });
}

SceneObject* Grid::BlockTemplate(int type) const {
    // The type indexes the template list directly, so both ends are checked here; callers get null
    // for a type without a template.
    if (type < 0 || type >= static_cast<int>(blocks.size())) {
        return nullptr;
    }
    return blocks[type].Get();
}

// Gives an empty reference when the type has no template. Otherwise the entry starts at scale zero
// and kinematic, so the caller has to store it in nextBlocks and run createBlock on it, or it
// stays invisible and out of the simulation. The depth is the world z: 1 for the head, 3 for the
// last place.
Ref<SceneObject> Grid::CreateQueueEntry(int type, int depth) {
    SceneObject* source = BlockTemplate(type);
    if (source == nullptr) {
        return {};
    }
    SceneObject& entry = InstantiateEntity(*source);
    entry.GetTransform().SetWorldPosition({QUEUE_X, QUEUE_Y, static_cast<float>(depth)});
    entry.GetTransform().SetLocalScale(glm::vec3(0.0f));
    if (auto* body = entry.GetComponent<RigidBody>()) {
        body->SetKinematic(true);
    }
    return entry;
}

std::vector<int> Grid::NextBlockTypes() const {
    std::vector<int> types;
    for (const Ref<SceneObject>& entry : nextBlocks) {
        const Building* building = entry.Get() ? entry.Get()->GetComponent<Building>() : nullptr;
        // A missing entry still takes its place in the result, so index 0 is the head even when
        // that object is gone.
        types.push_back(building ? building->type : -1);
    }
    return types;
}

Process Grid::OnCreateNextBlock() {
    isNextTileReady = false;
    // A full queue means its head has been used and must go before the others move up. On the
    // first call the queue is empty, so this step and its pause are skipped and three entries are
    // created instead.
    if (nextBlocks.size() >= QUEUE_LENGTH) {
        if (SceneObject* head = nextBlocks.front().Get()) {
            GetEngine().GetScene().Destroy(*head);
        }
        nextBlocks.erase(nextBlocks.begin());
        co_await WaitSeconds{AnimationSettings::NEXT_BLOCK_CREATION_TIMEOUT /
                             AnimationSettings::Speed(Context())};
    }
    if (nextBlocks.empty()) {
        for (int z = 1; z <= QUEUE_LENGTH; ++z) {
            if (const Ref<SceneObject> entry = CreateQueueEntry(DrawBlockType(), z)) {
                nextBlocks.push_back(entry);
                // Waiting here makes the entries pop up one after another, from z = 1 to z = 3.
                co_await createBlock(entry);
            }
        }
    } else {
        Ref<SceneObject> first = nextBlocks[0];
        Ref<SceneObject> second = nextBlocks.size() > 1 ? nextBlocks[1] : Ref<SceneObject>{};
        // The start positions are taken once, and each step is set from them rather than from the
        // current position, so uneven frame times add no drift.
        const glm::vec3 start1 =
            first.Get() ? first.Get()->GetTransform().WorldPosition() : glm::vec3(0.0f);
        const glm::vec3 start2 =
            second.Get() ? second.Get()->GetTransform().WorldPosition() : glm::vec3(0.0f);
        const auto slide = [&](float offset) {
            // Looked up again on each step, because the coroutine sleeps between frames and the
            // object may be destroyed meanwhile.
            if (SceneObject* entry = first.Get()) {
                entry->GetTransform().SetWorldPosition(start1 - glm::vec3(0.0f, 0.0f, offset));
            }
            if (SceneObject* entry = second.Get()) {
                entry->GetTransform().SetWorldPosition(start2 - glm::vec3(0.0f, 0.0f, offset));
            }
        };
        float t = 0.0f;
        while (t < 1.0f) {
            slide(std::clamp(t, 0.0f, 1.0f));
            t += GetEngine().DeltaTime() * AnimationSettings::NEXT_BLOCK_SHIFT_SPEED *
                 AnimationSettings::Speed(Context());
            co_await NextFrame{};
        }
        // The loop ends as soon as t reaches 1, without drawing that step. This last call
        // completes the move by exactly one unit, from z = 2 and 3 to z = 1 and 2, which frees z =
        // 3 for the new entry.
        slide(1.0f);
        if (const Ref<SceneObject> entry = CreateQueueEntry(DrawBlockType(), QUEUE_LENGTH)) {
            nextBlocks.push_back(entry);
            co_await createBlock(entry);
        }
    }
    co_await WaitSeconds{AnimationSettings::NEXT_BLOCK_CREATED_TIMEOUT /
                         AnimationSettings::Speed(Context())};
    isNextTileReady = true;
}

// Animates in two halves: from nothing up to the peak scale, then from the peak to scale 1.
// OnBuildingCreated is raised between them, at full stretch. The reference is checked at each
// step, so an entry destroyed midway just stops being drawn while the timing runs on.
Process Grid::createBlock(Ref<SceneObject> nextBlock) {
    const auto setScale = [&](const glm::vec3& scale) {
        if (SceneObject* entry = nextBlock.Get()) {
            entry->GetTransform().SetLocalScale(scale);
        }
    };
    float t = 0.0f;
    if (SceneObject* entry = nextBlock.Get()) {
        if (auto* building = entry->GetComponent<Building>()) {
            building->SetShadow(kQueueShadowHeight);
        }
    }
    // Speed and peak are read once, so a settings change during the pop takes effect with the next
    // building.
    const float speed =
        AnimationSettings::BLOCK_SCALE_ANIMATION_SPEED * AnimationSettings::Speed(Context());
    const glm::vec3 peak = AnimationSettings::PopScale(Context());
    while (t < 1.0f) {
        setScale(peak * std::clamp(t, 0.0f, 1.0f));
        t += GetEngine().DeltaTime() * speed;
        co_await NextFrame{};
    }
    setScale(peak);
    t = 0.0f;
    RaiseEvent(EventManager() ? EventManager()->OnBuildingCreated : nullptr);
    co_await NextFrame{};
    while (t < 1.0f) {
        // Blends from the peak to 1: with a peak of 1.2, t = 0.5 gives 1.2 - 0.2 * 0.5 = 1.1.
        setScale(peak + (glm::vec3(1.0f) - peak) * std::clamp(t, 0.0f, 1.0f));
        t += GetEngine().DeltaTime() * speed;
        co_await NextFrame{};
    }
    setScale(glm::vec3(1.0f));
    if (SceneObject* entry = nextBlock.Get()) {
        if (auto* body = entry->GetComponent<RigidBody>()) {
            // Physics takes over only now, so it cannot move the building while it is still being
            // scaled.
            body->SetKinematic(false);
        }
    }
    co_await NextFrame{};
}

// ---- Jokers ---------------------------------------------------------------

void Grid::OnPlaceJokerBuilding() {
    GameEventManager* manager = EventManager();
    if (manager == nullptr) {
        return;
    }
    // Two replacements at once would both destroy and refill the same front slot, so a request is
    // dropped while one runs.
    if (isJokerReplacementRunning) {
        Logger::Log("A joker building is already on its way; the second one is ignored",
                    LogLevel::INFO);
        return;
    }
    StartProcess(OnCreateJokerBuildingProcess(manager->IntArg(0)));
}

Process Grid::OnCreateJokerBuildingProcess(int blockType) {
    isJokerReplacementRunning = true;
    isNextTileReady = false;
    if (!nextBlocks.empty()) {
        if (SceneObject* head = nextBlocks.front().Get()) {
            // The destroyed head's slot is kept rather than erased, so the two entries behind it
            // need not slide; the joker is written into that slot after the pause.
            GetEngine().GetScene().Destroy(*head);
        }
    }
    co_await WaitSeconds{AnimationSettings::NEXT_BLOCK_CREATION_TIMEOUT /
                         AnimationSettings::Speed(Context())};
    if (const Ref<SceneObject> entry = CreateQueueEntry(blockType, 1)) {
        if (nextBlocks.empty()) {
            nextBlocks.emplace_back(entry);
        } else {
            nextBlocks.front() = entry;
        }
        co_await createBlock(entry);
    }
    isNextTileReady = true;
    isJokerReplacementRunning = false;
}

}  // namespace pz
