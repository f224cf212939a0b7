#pragma once

#include <cstddef>
#include <optional>
#include <type_traits>
#include <typeindex>
#include <typeinfo>
#include <vector>

#include "core/Entity.h"
#include "platform/scene/Process.h"
#include "platform/scene/Ref.h"
#include "ui/UIEntity.h"

namespace pz {

// The root under which the screens live. The game flow changes screens only
// through Show and Hide; the root also makes a score popup for every score
// the board reports.
class UI : public Entity {
    PZ_ENTITY(UI)

  public:
    // A shown (or fading in) screen and its exact class, which is needed
    // even after the screen is gone.
    struct ListedScreen {
        Ref<UIEntity> screen;
        std::type_index type;
    };

    // Set on the template.
    Ref<SceneObject> additionalScoreTemplate;

    void Init() override;

    // Creates a screen of class T from its template, fades it in after
    // `delay` seconds and finishes when it is fully shown.
    template <class T>
    Process Show(float delay);
    // Fades out and removes the screen of class T shown last (exactly T, not
    // a subclass) and finishes when it is gone; at once when none is listed.
    template <class T>
    Process Hide(float delay);

    // Whether a screen of exactly class T is listed (shown or fading in).
    template <class T>
    bool IsShown() const {
        return LastListed(std::type_index(typeid(T))).has_value();
    }

    // The screen of exactly class T shown last, or null.
    template <class T>
    T* Shown() const {
        const std::optional<std::size_t> found = LastListed(std::type_index(typeid(T)));
        return found ? static_cast<T*>(acitveUIEntities[*found].screen.Get()) : nullptr;
    }

    // In the order they were shown; a screen leaves when its hiding starts.
    const std::vector<ListedScreen>& ActiveUIEntities() const { return acitveUIEntities; }

    void VisitReferences(ReferenceVisitor& visitor) override;

  protected:
    const HandlerTable& Handlers() const override;

  private:
    void OnShowAdditionalScore();
    std::optional<std::size_t> LastListed(std::type_index type) const;

    std::vector<ListedScreen> acitveUIEntities;
};

template <class T>
Process UI::Show(float delay) {
    static_assert(std::is_base_of_v<UIEntity, T>, "screens derive from UIEntity");
    T* screen = InstantiateEntity<T>();
    if (screen == nullptr) {
        co_return;  // the factory has said which template is missing
    }
    UIEntity& base = *screen;
    acitveUIEntities.push_back(ListedScreen{Ref<UIEntity>(screen), std::type_index(typeid(base))});
    co_await StartProcess(base.Show(delay));
}

template <class T>
Process UI::Hide(float delay) {
    static_assert(std::is_base_of_v<UIEntity, T>, "screens derive from UIEntity");
    const std::optional<std::size_t> found = LastListed(std::type_index(typeid(T)));
    if (!found) {
        co_return;
    }
    UIEntity* screen = acitveUIEntities[*found].screen.Get();
    if (screen == nullptr) {
        co_return;
    }
    acitveUIEntities.erase(acitveUIEntities.begin() + static_cast<std::ptrdiff_t>(*found));
    co_await StartProcess(screen->Hide(delay));
}

}  // namespace pz
