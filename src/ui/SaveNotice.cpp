/*
 * Polls the store's last failure each update, turns it into a string table key and refreshes the
 * notice only when that key differs from the one shown. The key is the only state kept: the line
 * is looked up from it, and an empty line hides label and panel together. Since the stored key
 * starts empty, the scene's own look stands until a first failure.
 */
#include "ui/SaveNotice.h"

#include "core/GameState.h"
#include "platform/base/Assets.h"
#include "platform/scene/SceneContext.h"
#include "platform/store/KeyValueStore.h"
#include "platform/ui/Localization.h"
#include "platform/ui/UIImage.h"
#include "platform/ui/UIText.h"

namespace pz {

PZ_REFERENCES(SaveNotice, Component, background, text)

namespace {

// The string table key for each way a save can fail; empty for none.
std::string_view KeyOf(KeyValueStore::SaveFailure failure) {
    switch (failure) {
        case KeyValueStore::SaveFailure::None:
            return {};
        case KeyValueStore::SaveFailure::DiskFull:
            return "save.failed.diskfull";
        case KeyValueStore::SaveFailure::InUse:
            return "save.failed.inuse";
        case KeyValueStore::SaveFailure::NotWritable:
            return "save.failed.notwritable";
        case KeyValueStore::SaveFailure::Other:
            break;
    }
    return "save.failed.other";
}

}  // namespace

void SaveNotice::Update() {
    const KeyValueStore* store = GameState::Store();
    // No store counts as no failure.
    const std::string_view key = store != nullptr ? KeyOf(store->LastSaveFailure()) : "";
    if (key != shownKey_) {
        Show(key);
    }
}

void SaveNotice::Show(std::string_view key) {
    shownKey_ = key;
    std::string line;
    if (!key.empty()) {
        const Localization* table =
            Context().Get<Assets>().Load<Localization>(Localization::kAssetPath);
        // Without a table the bare key is shown, so the failure still appears.
        line = table != nullptr ? table->Get(key) : key;
    }
    if (UIText* label = text.Get()) {
        label->SetText(line);
        // Tests the line, not the key: an empty translation hides the notice too.
        label->SetEnabled(!line.empty());
    }
    if (UIImage* panel = background.Get()) {
        panel->SetEnabled(!line.empty());
    }
}

}  // namespace pz
