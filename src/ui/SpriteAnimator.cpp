#include "ui/SpriteAnimator.h"

#include "platform/runtime/Engine.h"
#include "platform/ui/UIImage.h"

namespace pz {

std::string SpriteAnimator::FramePath(std::int32_t page, std::int32_t index) {
    return "Tutorial/Page_" + std::to_string(page) + "/frame " + std::to_string(index);
}

PZ_REFERENCES(SpriteAnimator, Component, image)

void SpriteAnimator::Init() {
    completeLoading = false;
    currentTimeout = 0.0f;
    frameNumber = 0;
}

void SpriteAnimator::Update() {
    if (!completeLoading) {
        return;
    }
    if (currentTimeout > timeout) {
        ++frameNumber;
        // An animation without frames has nothing to show and keeps its image.
        if (UIImage* target = image.Get(); target != nullptr && !sprites.empty()) {
            target->sprite = sprites[static_cast<std::size_t>(frameNumber) % sprites.size()];
        }
        currentTimeout = 0.0f;
    } else {
        currentTimeout += Context().DeltaTime();
    }
}

}  // namespace pz
