/*
 * Computes the scale between canvas units and pixels; nothing is cached, so CurrentSpace follows
 * the viewport and interface scale of the moment.
 */
#include "platform/ui/Canvas.h"

#include <algorithm>

#include "platform/scene/SceneContext.h"
#include "platform/scene/SceneObject.h"
#include "platform/ui/UiSystem.h"

namespace pz {

Canvas::Space Canvas::SpaceFor(const glm::vec2& viewport, float interfaceScale) const {
    Space space = Unscaled(viewport);
    // A broken reference size must not turn the layout into infinities.
    if (referenceResolution.x > 0.0f && referenceResolution.y > 0.0f) {
        const float fitted = std::min(space.viewport.x / referenceResolution.x,
                                      space.viewport.y / referenceResolution.y);
        space.scale = fitted * interfaceScale;
        if (keepInView.x > 0.0f && keepInView.y > 0.0f) {
            const float keeps =
                std::min(space.viewport.x / keepInView.x, space.viewport.y / keepInView.y);
            // The bound never pulls the scale below the plain fit. A 1920x1080 viewport fits
            // 1280x720 at 1.5; interface scale 2 asks for 3, and a keepInView of 960x600 allows
            // 1.8.
            space.scale = std::min(space.scale, std::max(fitted, keeps));
        }
        if (largestScale > 0.0f) {
            space.scale = std::min(space.scale, std::max(fitted, largestScale));
        }
    }
    return space;
}

Canvas::Space Canvas::CurrentSpace() const {
    const SceneContext& context = Context();
    const UiSystem* ui = context.Find<UiSystem>();
    return SpaceFor(
        {static_cast<float>(context.ViewportWidth()), static_cast<float>(context.ViewportHeight())},
        ui != nullptr ? ui->InterfaceScale() : 1.0f);
}

Canvas::Space Canvas::Unscaled(const glm::vec2& viewport) {
    Space space;
    // At least one pixel per axis, so an empty viewport cannot make the fitted scale 0, by which
    // Space divides.
    space.viewport = glm::max(viewport, glm::vec2(1.0f));
    return space;
}

}  // namespace pz
