#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/render/RenderTypes.h"
#include "platform/scene/Component.h"
#include "platform/scene/Ref.h"

namespace pz {

class UIImage;

// One frame-by-frame animation of a tutorial page. Its frames are loaded by
// the tutorial, packed; once they are all there it decodes and shows the next
// one each time a thirtieth of a second has been exceeded, in a loop, while
// its page is active.
class SpriteAnimator : public Component {
    PZ_COMPONENT(SpriteAnimator)

  public:
    static constexpr float timeout = 1.0f / 30.0f;

    // Set on the template.
    Ref<UIImage> image;
    std::int32_t pageNumber = 0;
    std::int32_t length = 1;

    // "Tutorial/Page_<page>/frame <index>".
    static std::string FramePath(std::int32_t page, std::int32_t index);

    void Init();
    std::int32_t GetLength() const { return length; }
    std::int32_t GetPageNumber() const { return pageNumber; }
    void SetSprites(std::vector<Sprite> frames) { sprites = std::move(frames); }
    const std::vector<Sprite>& GetSprites() const { return sprites; }
    void SetCompleteLoading(bool complete) { completeLoading = complete; }
    bool IsCompleteLoading() const { return completeLoading; }
    std::int32_t FrameNumber() const { return frameNumber; }

    void Update() override;
    // A hidden page keeps its frame packed only.
    void OnDisable() override;
    void VisitReferences(ReferenceVisitor& visitor) override;

  private:
    // Decodes a packed frame; false, with one ERROR line, when it cannot be.
    bool Unpack(Sprite& frame);
    // Decodes what the image shows if it is still packed (the scene's first
    // frame, or the frame of a page shown again).
    void UnpackShown();

    std::vector<Sprite> sprites;
    float currentTimeout = 0.0f;
    std::int32_t frameNumber = 0;
    bool completeLoading = false;
};

}  // namespace pz
