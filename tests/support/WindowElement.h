#pragma once

#include <string>

#include <glm/glm.hpp>

#include "platform/base/Rect.h"
#include "platform/scene/Scene.h"
#include "platform/scene/SceneObject.h"
#include "platform/ui/RectTransform.h"

namespace pz::test {

// An interface element given by its rectangle in a 1280 x 720 window (top
// left, size), under `parent` or straight under the canvas.
inline SceneObject& WindowElement(Scene& scene, SceneObject& canvas, const std::string& name,
                                  glm::vec2 topLeft, glm::vec2 size,
                                  SceneObject* parent = nullptr) {
    SceneObject& o = scene.CreateObject(name, parent != nullptr ? parent : &canvas);
    RectTransform& r = o.AddComponent<RectTransform>();
    r.anchorMin = r.anchorMax = r.pivot = glm::vec2(0.0f);
    if (parent != nullptr) {  // from the parent's bottom left corner
        const Rect p = parent->GetComponent<RectTransform>()->ScreenRect();
        topLeft -= p.position;
        r.anchoredPosition = {topLeft.x, p.size.y - topLeft.y - size.y};
    } else {
        r.anchoredPosition = {topLeft.x, 720.0f - topLeft.y - size.y};
    }
    r.sizeDelta = size;
    return o;
}

}  // namespace pz::test
