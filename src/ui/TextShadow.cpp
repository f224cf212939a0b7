/*
 * Copies the source's words and alpha onto the text of its own object, and does nothing while
 * either is missing.
 */
#include "ui/TextShadow.h"

#include "platform/scene/SceneObject.h"
#include "platform/ui/UIText.h"

namespace pz {

PZ_REFERENCES(TextShadow, Component, source)

void TextShadow::Update() {
    const UIText* text = source.Get();
    UIText* shade = GetSceneObject().GetComponent<UIText>();
    if (text == nullptr || shade == nullptr) {
        return;
    }
    if (shade->GetText() != text->GetText()) {
        shade->SetText(text->GetText());
    }
    // At the default opacity of 0.75, a source at alpha 0.4 gives 0.3.
    shade->SetAlpha(text->GetColor().a * opacity);
}

}  // namespace pz
