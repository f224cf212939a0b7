#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <glm/glm.hpp>

#include "platform/render/RenderTypes.h"

namespace pz {

class Console;

// The typeface an application asks for. Each cut is looked up in the system's
// font configuration: first `families` in order of preference, each taken
// only when the configuration really has it, then `fallbackFamily` (a generic
// one such as "sans-serif"), taking whatever face the configuration offers
// for it, and last the fixed files, for a system without a font configuration.
struct FontRequest {
    std::vector<std::string> families;
    std::string fallbackFamily;
    std::filesystem::path regularFile;
    std::filesystem::path boldFile;
};

// The interface typeface in a regular and a bold cut. A character neither
// cut has comes from a fallback face: the first time one is needed, the font
// configuration names a system face that has it (Japanese, Devanagari, ...),
// which is loaded then and kept; fallback glyphs are drawn at the same em
// size as the typeface's. Glyphs are rasterised on demand, per whole pixel
// size, into one shared single-channel atlas; the renderer uploads whatever
// changed. Measuring needs no GL and works in headless runs too.
//
// Characters are placed one after another, left to right: there is no
// shaping of joined scripts and no right-to-left ordering.
class Font {
  public:
    static constexpr int kAtlasWidth = 1024;
    static constexpr int kMaxAtlasHeight = 4096;

    // One glyph's rectangle on screen (pixels, top left origin) and in the atlas.
    struct Quad {
        glm::vec2 topLeft;
        glm::vec2 bottomRight;
        glm::vec2 uvTopLeft;
        glm::vec2 uvBottomRight;
    };

    // Sizes are line heights (ascent to descent of the typeface) in pixels;
    // the em, the size a font is usually quoted in, is a little smaller.
    struct Block {
        std::string_view utf8;
        glm::vec2 topLeft{0.0f};  // the layout rectangle; the lines are centred vertically in it
        glm::vec2 size{0.0f};
        float pixelHeight = 24.0f;
        TextAlign align = TextAlign::Center;
        bool bold = false;
        // Fit the text into `size`: a line too wide breaks between words
        // (or between CJK characters), and text that still does not fit
        // shrinks, a little before breaking and as far as needed after.
        bool fitToBox = false;
        // The smallest em the text is drawn at, in pixels: a smaller
        // pixelHeight is raised to it, and fitting never shrinks below it.
        float minEmPixels = 0.0f;
    };

    // How a block's text is set: its lines and their size.
    struct Fitted {
        std::vector<std::u32string> lines;
        float pixelHeight = 0.0f;
        float emPixels = 0.0f;
        glm::vec2 size{0.0f};  // width of the widest line, height of all lines
        bool fits = true;      // false when even the smallest size leaves the box
    };

    // A cut found only in a fallback gets a warning that names the face used
    // instead. A cut with no readable file gets one error line; it falls back
    // to the other cut, and with neither, texts measure zero and draw nothing.
    Font(Console& console, const FontRequest& request);
    Font(Console& console, const std::filesystem::path& regular, const std::filesystem::path& bold);
    ~Font();
    Font(const Font&) = delete;
    Font& operator=(const Font&) = delete;

    bool IsLoaded() const;

    // Width of the widest line and height of all lines ('\n' breaks lines).
    glm::vec2 Measure(std::string_view utf8, float pixelHeight, bool bold) const;

    // The block the renderer sets an interface text in: the item's
    // rectangle and sizes under its extra scale, fitted into the rectangle.
    static Block BlockFor(const UiTextDraw& item);

    // How `block` is set; without fitToBox, its own lines at its size (the
    // minimum em applied).
    Fitted Fit(const Block& block) const;

    // The em in pixels of text `pixelHeight` high, and back.
    float EmPixels(float pixelHeight, bool bold) const;
    float PixelHeightForEm(float emPixels, bool bold) const;

    // The characters of `utf8` that no installed face has: they show as the
    // replacement glyph. Control characters do not count.
    std::u32string MissingCharacters(std::string_view utf8, bool bold) const;

    // Appends the glyph quads of `block`, baking the glyphs it still lacks.
    // Quads refer to the atlas as it is after the call.
    void Layout(const Block& block, std::vector<Quad>& quads);

    // The atlas: one byte of coverage per texel, top row first.
    glm::ivec2 AtlasSize() const;
    const std::vector<std::uint8_t>& AtlasPixels() const;
    // Changes whenever the atlas is resized or rebuilt: the texture must be
    // created anew, not patched.
    std::uint64_t AtlasGeneration() const;
    // Rows [first, last) written since MarkAtlasUploaded(); first == last when clean.
    std::pair<int, int> AtlasDirtyRows() const;
    void MarkAtlasUploaded();

    // Invalid sequences become U+FFFD, one per bad byte.
    static std::u32string DecodeUtf8(std::string_view utf8);

  private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace pz
