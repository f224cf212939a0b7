#include "ui/UITutorial.h"

#include <algorithm>
#include <filesystem>
#include <memory>
#include <string>

#include "platform/render/SpriteLoader.h"
#include "platform/runtime/Engine.h"
#include "platform/scene/SceneObject.h"
#include "platform/ui/UIImage.h"
#include "ui/SpriteAnimator.h"

namespace pz {

PZ_REFERENCES(UITutorial, UIEntity, pages, pageIndicator, spriteAnimators)

const HandlerTable& UITutorial::Handlers() const {
    static const HandlerTable table = HandlerTable::Of<UITutorial>({
        {"OnTutorialNext", &UITutorial::OnTutorialNext},
        {"OnTutorialPrevious", &UITutorial::OnTutorialPrevious},
    });
    return table;
}

void UITutorial::Init() {
    UIEntity::Init();
    for (const Ref<SpriteAnimator>& entry : spriteAnimators) {
        if (SpriteAnimator* animator = entry.Get()) {
            animator->Init();
            StartProcess(LoadImages(entry));
        }
    }
    currentPage = 0;
    ShowPage();
}

Process UITutorial::LoadImages(Ref<SpriteAnimator> spriteAnimator) {
    SpriteAnimator* animator = spriteAnimator.Get();
    if (animator == nullptr) {
        co_return;
    }
    const std::int32_t length = animator->GetLength();
    const std::int32_t page = animator->GetPageNumber();
    std::vector<Sprite> frames(static_cast<std::size_t>(std::max(length, 0)));
    SpriteLoader& loader = GetEngine().GetSprites();
    for (std::int32_t i = 0; i < length; ++i) {
        const std::string path = SpriteAnimator::FramePath(page, i);
        // Kept packed: the decoded frames of every page would take well over
        // a hundred megabytes. The animator decodes the one it shows.
        const SpriteRequest request = loader.LoadPackedAsync(path);
        co_await request;
        std::shared_ptr<const PackedImage> picture = request.GetPacked();
        Sprite& frame = frames[static_cast<std::size_t>(i)];
        frame.shape = SpriteShape::Image;
        frame.path = path;
        if (picture == nullptr) {
            // A missing frame stays empty; a file that is there but is no
            // picture is broken content, and the animation never starts.
            std::error_code ec;
            if (std::filesystem::exists(loader.FilePath(path), ec)) {
                co_return;
            }
        }
        frame.packed = std::move(picture);
    }
    // The animator may have gone with its page while the frames loaded.
    if (SpriteAnimator* loaded = spriteAnimator.Get()) {
        loaded->SetSprites(std::move(frames));
        loaded->SetCompleteLoading(true);
    }
    // The animator holds the frames now: they go with the tutorial, and the
    // next opening reads them again.
    for (std::int32_t i = 0; i < length; ++i) {
        loader.Unload(SpriteAnimator::FramePath(page, i));
    }
}

void UITutorial::ShowPage() {
    for (std::int32_t i = 0; i < PageCount(); ++i) {
        const bool shown = i == currentPage;
        if (i < static_cast<std::int32_t>(pageIndicator.size())) {
            if (UIImage* indicator = pageIndicator[static_cast<std::size_t>(i)].Get()) {
                indicator->SetColor({1.0f, 1.0f, 1.0f, shown ? 1.0f : INDICATOR_ALPHA});
            }
        }
        if (SceneObject* page = pages[static_cast<std::size_t>(i)].Get()) {
            page->SetActive(shown);
        }
    }
}

void UITutorial::OnTutorialNext() {
    currentPage = currentPage < PageCount() - 1 ? currentPage + 1 : 0;
    ShowPage();
}

void UITutorial::OnTutorialPrevious() {
    // Without pages there is only page 0 to stay on.
    currentPage = currentPage > 0 ? currentPage - 1 : std::max(PageCount() - 1, 0);
    ShowPage();
}

}  // namespace pz
