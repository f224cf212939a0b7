#pragma once

#include <cstdint>
#include <vector>

#include "platform/scene/Process.h"
#include "platform/scene/Ref.h"
#include "ui/UIEntity.h"

namespace pz {

class SceneObject;
class SpriteAnimator;
class UIImage;

// Pages of the game's rules that the player leafs through in a loop, with a
// row of indicators; the pages' animations load in the background when the
// tutorial opens. It opens on the first page every time.
class UITutorial : public UIEntity {
    PZ_ENTITY(UITutorial)

  public:
    // Set on the template.
    std::vector<Ref<SceneObject>> pages;
    std::vector<Ref<UIImage>> pageIndicator;  // one per page, in page order
    std::vector<Ref<SpriteAnimator>> spriteAnimators;

    static constexpr float INDICATOR_ALPHA = 0.2f;

    void Init() override;
    // Loads one animation's frames, each after the previous one.
    Process LoadImages(Ref<SpriteAnimator> spriteAnimator);
    void ShowPage();
    std::int32_t CurrentPage() const { return currentPage; }

    void VisitReferences(ReferenceVisitor& visitor) override;

  protected:
    const HandlerTable& Handlers() const override;

  private:
    void OnTutorialNext();
    void OnTutorialPrevious();
    std::int32_t PageCount() const { return static_cast<std::int32_t>(pages.size()); }

    std::int32_t currentPage = 0;
};

}  // namespace pz
