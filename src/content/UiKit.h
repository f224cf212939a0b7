#pragma once

#include <initializer_list>
#include <string>
#include <string_view>

#include <glm/glm.hpp>

#include "platform/render/RenderTypes.h"

namespace pz {

class Engine;
class Localization;
class SceneObject;
class UIButton;
class UIImage;
class UIText;

// Where an element sits in its parent, in reference units: `anchor` is both
// the point of the parent it hangs from and the point of the element that
// hangs there ((0, 1) the top left corner, (0.5, 0.5) the middle); `offset`
// moves it from there, y up.
struct Place {
    glm::vec2 anchor{0.5f};
    glm::vec2 offset{0.0f};
    glm::vec2 size{100.0f};
};

// The look of a button: the colour of the edge under its white face.
enum class ButtonStyle { Primary, Secondary, Quiet };

// The building blocks of the screens' templates in the game's warm style:
// cream panels on soft shadows, white buttons on a coloured edge, dark ink.
class UiKit {
  public:
    struct Palette {
        static constexpr glm::vec4 kPanel{0.995f, 0.968f, 0.905f, 1.0f};
        static constexpr glm::vec4 kShadow{0.20f, 0.12f, 0.06f, 0.2f};
        static constexpr glm::vec4 kInk{0.32f, 0.20f, 0.12f, 1.0f};
        static constexpr glm::vec4 kInkSoft{0.52f, 0.40f, 0.30f, 1.0f};
        static constexpr glm::vec4 kAccent{0.95f, 0.55f, 0.18f, 1.0f};
        static constexpr glm::vec4 kEdgeSecondary{0.64f, 0.54f, 0.45f, 1.0f};
        static constexpr glm::vec4 kEdgeQuiet{0.80f, 0.73f, 0.64f, 1.0f};
        static constexpr glm::vec4 kBadge{0.36f, 0.23f, 0.15f, 1.0f};
        static constexpr glm::vec4 kGauge{0.98f, 0.68f, 0.16f, 1.0f};
        static constexpr glm::vec4 kGaugeTrack{0.86f, 0.79f, 0.67f, 1.0f};
        static constexpr glm::vec4 kDim{0.05f, 0.07f, 0.12f, 0.38f};
        static constexpr glm::vec4 kWhite{1.0f, 1.0f, 1.0f, 1.0f};
        static constexpr glm::vec4 kTitleShadow{0.10f, 0.20f, 0.32f, 0.35f};
    };
    static constexpr float kPanelRadius = 22.0f;
    static constexpr float kButtonRadius = 16.0f;
    static constexpr glm::vec2 kShadowOffset{0.0f, -6.0f};
    // Kept free round a centred panel however large the interface.
    static constexpr float kViewMargin = 40.0f;
    static constexpr float kEdgeDepth = 5.0f;

    explicit UiKit(Engine& engine);

    Engine& GetEngine() const { return *engine_; }
    // The text of `key` in the run's language.
    std::string Tr(std::string_view key) const;
    // The run's string table; null while none is registered.
    const Localization* Table() const;

    // A screen's root: a canvas at the reference resolution and the canvas
    // group its fades drive.
    void ScreenRoot(SceneObject& root, int sortOrder) const;

    SceneObject& Element(SceneObject& parent, std::string name, const Place& place) const;
    // An element filling its parent.
    SceneObject& Fill(SceneObject& parent, std::string name) const;

    static Sprite Shape(SpriteShape shape);
    UIImage& Image(SceneObject& object, SpriteShape shape, const glm::vec4& color,
                   float cornerRadius = 0.0f) const;
    UIText& Text(SceneObject& object, std::string text, float fontSize, const glm::vec4& color,
                 bool bold = false) const;
    UIText& Label(SceneObject& parent, std::string name, const Place& place, std::string text,
                  float fontSize, const glm::vec4& color, bool bold = false) const;
    // Text with a soft drop shadow, for words over the sky.
    UIText& ShadowedLabel(SceneObject& parent, std::string name, const Place& place,
                          std::string text, float fontSize, bool bold) const;

    // A rounded cream panel on its shadow; children go into the returned object.
    SceneObject& Panel(SceneObject& parent, std::string name, const Place& place) const;
    // A full-screen veil that darkens the world behind a modal screen.
    void Dim(SceneObject& parent) const;

    // A button with a white face (its `image`) on a coloured edge (its
    // `edge`) and a dark caption that sinks with the face. `T` is UIButton or a subclass.
    template <class T>
    T& Button(SceneObject& parent, std::string name, const Place& place, std::string caption,
              std::initializer_list<std::string_view> clickEvents,
              ButtonStyle style = ButtonStyle::Primary, float fontSize = 26.0f) const;

    // The face a button's parts hang under.
    static SceneObject& FaceOf(UIButton& button);

  private:
    void BuildButton(UIButton& button, const Place& place, std::string caption,
                     std::initializer_list<std::string_view> clickEvents, ButtonStyle style,
                     float fontSize) const;

    Engine* engine_;
};

}  // namespace pz
