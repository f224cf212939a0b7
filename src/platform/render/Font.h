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

// The interface typeface in a regular and a bold cut. Glyphs are rasterised
// on demand, per whole pixel size, into one shared single-channel atlas; the
// renderer uploads whatever changed. Measuring needs no GL and works in
// headless runs too.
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

    struct Block {
        std::string_view utf8;
        glm::vec2 topLeft{0.0f};  // the layout rectangle; the lines are centred vertically in it
        glm::vec2 size{0.0f};
        float pixelHeight = 24.0f;
        TextAlign align = TextAlign::Center;
        bool bold = false;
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
