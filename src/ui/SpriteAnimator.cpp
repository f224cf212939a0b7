#include "ui/SpriteAnimator.h"

#include "platform/base/Console.h"
#include "platform/render/ImageIo.h"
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

// Only the frame on screen is decoded; the one it replaces goes with it.
bool SpriteAnimator::Unpack(Sprite& frame) {
    if (frame.image != nullptr || frame.packed == nullptr) {
        return true;
    }
    std::string error;
    frame.image = UnpackPng(*frame.packed, &error);
    if (frame.image == nullptr) {
        Context().GetConsole().Error("tutorial frame \"" + frame.path + "\": " + error);
        return false;
    }
    return true;
}

void SpriteAnimator::UnpackShown() {
    if (UIImage* target = image.Get(); target != nullptr && !Unpack(target->sprite)) {
        target->sprite.packed = nullptr;  // once: it shows nothing from now on
    }
}

void SpriteAnimator::OnDisable() {
    if (UIImage* target = image.Get(); target != nullptr && target->sprite.packed != nullptr) {
        target->sprite.image = nullptr;
    }
}

void SpriteAnimator::Update() {
    UnpackShown();
    if (!completeLoading) {
        return;
    }
    if (currentTimeout > timeout) {
        ++frameNumber;
        // An animation without frames has nothing to show and keeps its image.
        if (UIImage* target = image.Get(); target != nullptr && !sprites.empty()) {
            Sprite shown = sprites[static_cast<std::size_t>(frameNumber) % sprites.size()];
            if (!Unpack(shown)) {
                // Broken content: like a frame that is no picture at all,
                // the animation stops where it is.
                completeLoading = false;
                return;
            }
            target->sprite = std::move(shown);
        }
        currentTimeout = 0.0f;
    } else {
        currentTimeout += Context().DeltaTime();
    }
}

}  // namespace pz
