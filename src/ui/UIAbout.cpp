/*
 * Adds this run's version and file locations to labels whose wording comes from the template. When
 * the run information cannot be loaded, the labels keep that wording alone.
 */
#include "ui/UIAbout.h"

#include "core/RunInfo.h"
#include "platform/runtime/Engine.h"
#include "platform/ui/UIText.h"

namespace pz {

PZ_REFERENCES(UIAbout, UIEntity, versionText, saveFileText, settingsFileText)

namespace {

// The label from the template, then the fact.
void Append(const Ref<UIText>& ref, const std::string& fact) {
    // Builds on the text already there, so a second call on one label would repeat the fact.
    if (UIText* text = ref.Get()) {
        text->SetText(text->GetText() + " " + fact);
    }
}

}  // namespace

void UIAbout::Init() {
    UIEntity::Init();
    const RunInfo* info = GetEngine().GetAssets().Load<RunInfo>(RunInfo::kAssetPath);
    if (info == nullptr) {
        return;
    }
    Append(versionText, info->version);
    Append(saveFileText, info->saveFile);
    Append(settingsFileText, info->settingsFile);
}

}  // namespace pz
