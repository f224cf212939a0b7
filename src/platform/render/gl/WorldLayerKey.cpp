/*
 * Tells whether the world layer drawn for an earlier frame would come out the same for a new one.
 * Remember copies just the fields the layer depends on into frame_, and Matches runs the helpers
 * over that copy and the new frame. Both share InLayer, so sprites drawn over the world neither
 * enter the copy nor upset a match.
 */
#include "platform/render/gl/WorldLayerKey.h"

#include <algorithm>
#include <iterator>

namespace pz {

namespace {

bool SameMesh(const MeshDraw& a, const MeshDraw& b) {
    // Meshes compare by pointer, not by their vertices, so equal geometry in another object counts
    // as a change.
    return a.mesh == b.mesh && a.model == b.model && a.tint == b.tint &&
           a.castsShadow == b.castsShadow;
}

bool SameSprite(const WorldSpriteDraw& a, const WorldSpriteDraw& b) {
    return a.sprite.shape == b.sprite.shape && a.sprite.image == b.sprite.image &&
           a.sprite.lineWidth == b.sprite.lineWidth && a.model == b.model && a.color == b.color &&
           a.depthTest == b.depthTest;
}

bool SameView(const RenderFrame& a, const RenderFrame& b) {
    return a.width == b.width && a.height == b.height && a.view == b.view &&
           a.projection == b.projection && a.cameraPosition == b.cameraPosition;
}

bool SameLight(const RenderFrame& a, const RenderFrame& b) {
    return a.lightDirection == b.lightDirection && a.lightColor == b.lightColor &&
           a.ambientColor == b.ambientColor && a.clearColor == b.clearColor &&
           a.shadowsEnabled == b.shadowsEnabled && a.vignetteIntensity == b.vignetteIntensity;
}

// Sprites drawn over the world are drawn after its layer, not in it.
bool InLayer(const WorldSpriteDraw& sprite) {
    return !sprite.overWorld;
}

// The sprites a world layer is drawn with, in their order.
bool SameLayerSprites(const std::vector<WorldSpriteDraw>& kept,
                      const std::vector<WorldSpriteDraw>& sprites) {
    // `kept` holds layer sprites only, while `sprites` may mix in others, so the walk skips those:
    // kept {A, B} matches {A, X, B} when X is drawn over the world.
    auto next = sprites.begin();
    for (const WorldSpriteDraw& sprite : kept) {
        next = std::find_if(next, sprites.end(), InLayer);
        if (next == sprites.end() || !SameSprite(sprite, *next)) {
            return false;
        }
        ++next;
    }
    // A layer sprite left over after the last kept one is an addition, and fails the match.
    return std::none_of(next, sprites.end(), InLayer);
}

bool SameFog(const RenderFrame& a, const RenderFrame& b) {
    if (a.fogEnabled != b.fogEnabled) {
        return false;
    }
    // With fog off in both frames its colour and range have no effect, so differences there are
    // ignored.
    return !a.fogEnabled ||
           (a.fogColor == b.fogColor && a.fogStart == b.fogStart && a.fogEnd == b.fogEnd);
}

}  // namespace

bool WorldLayerKey::Matches(const RenderFrame& frame) const {
    // The flag has to be tested too, because after Forget frame_ holds default values that a
    // default frame would equal.
    return remembered_ && SameView(frame_, frame) && SameLight(frame_, frame) &&
           SameFog(frame_, frame) &&
           std::equal(frame_.meshes.begin(), frame_.meshes.end(), frame.meshes.begin(),
                      frame.meshes.end(), SameMesh) &&
           SameLayerSprites(frame_.worldSprites, frame.worldSprites);
}

void WorldLayerKey::Remember(const RenderFrame& frame) {
    // Each field that Matches compares must be copied here, or later frames would be held against
    // a stale or default value.
    frame_.width = frame.width;
    frame_.height = frame.height;
    frame_.view = frame.view;
    frame_.projection = frame.projection;
    frame_.cameraPosition = frame.cameraPosition;
    frame_.lightDirection = frame.lightDirection;
    frame_.lightColor = frame.lightColor;
    frame_.ambientColor = frame.ambientColor;
    frame_.clearColor = frame.clearColor;
    frame_.shadowsEnabled = frame.shadowsEnabled;
    frame_.vignetteIntensity = frame.vignetteIntensity;
    frame_.fogEnabled = frame.fogEnabled;
    frame_.fogColor = frame.fogColor;
    frame_.fogStart = frame.fogStart;
    frame_.fogEnd = frame.fogEnd;
    frame_.meshes = frame.meshes;
    // copy_if appends, so without the clear the sprites of earlier calls would pile up.
    frame_.worldSprites.clear();
    std::copy_if(frame.worldSprites.begin(), frame.worldSprites.end(),
                 std::back_inserter(frame_.worldSprites), InLayer);
    remembered_ = true;
}

void WorldLayerKey::Forget() {
    // Replacing the whole frame also lets go of the meshes and images it held, which clearing the
    // flag alone would keep alive.
    frame_ = RenderFrame{};
    remembered_ = false;
}

}  // namespace pz
