/*
 * Tells whether interface pixels drawn earlier can serve again, by holding a frame's size and draw
 * list against a remembered copy. Remember stores both, Matches compares them field by field, and
 * after Forget every Matches fails until the next Remember.
 */
#include "platform/render/gl/InterfaceLayerKey.h"

#include <algorithm>

namespace pz {

namespace {

bool SameImage(const UiImageDraw& a, const UiImageDraw& b) {
    return a.topLeft == b.topLeft && a.size == b.size && a.rotation == b.rotation &&
           a.sprite.shape == b.sprite.shape && a.sprite.image == b.sprite.image &&
           a.sprite.lineWidth == b.sprite.lineWidth && a.color == b.color && a.fill == b.fill &&
           a.fillAmount == b.fillAmount && a.fillOrigin == b.fillOrigin &&
           a.cornerRadius == b.cornerRadius;
}

bool SameText(const UiTextDraw& a, const UiTextDraw& b) {
    return a.utf8 == b.utf8 && a.topLeft == b.topLeft && a.size == b.size &&
           a.pixelHeight == b.pixelHeight && a.color == b.color && a.align == b.align &&
           a.bold == b.bold && a.scale == b.scale;
}

bool SameDraw(const UiDraw& a, const UiDraw& b) {
    if (a.kind != b.kind) {
        return false;
    }
    // Only the member the kind selects is compared, so a difference left in the other one does not
    // count.
    return a.kind == UiDraw::Kind::Image ? SameImage(a.image, b.image) : SameText(a.text, b.text);
}

}  // namespace

bool InterfaceLayerKey::Matches(const RenderFrame& frame) const {
    // With both ends given, std::equal also compares lengths, so an added, dropped or reordered
    // draw fails the match.
    return remembered_ && width_ == frame.width && height_ == frame.height &&
           std::equal(ui_.begin(), ui_.end(), frame.ui.begin(), frame.ui.end(), SameDraw);
}

void InterfaceLayerKey::Remember(const RenderFrame& frame) {
    width_ = frame.width;
    height_ = frame.height;
    ui_ = frame.ui;
    remembered_ = true;
}

void InterfaceLayerKey::Forget() {
    ui_.clear();
    remembered_ = false;
}

}  // namespace pz
