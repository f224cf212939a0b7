#include "platform/render/Font.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <fstream>
#include <iterator>
#include <unordered_map>

#include <stb_truetype.h>

#include "platform/base/Console.h"
#include "platform/base/FileBytes.h"
#include "platform/base/TextCodec.h"
#include "platform/render/FontLookup.h"

namespace pz {

namespace {

constexpr int kInitialAtlasHeight = 256;
constexpr int kGlyphPadding = 1;
constexpr int kMinBakeSize = 4;
constexpr int kMaxBakeSize = 256;
constexpr char32_t kReplacement = 0xFFFD;

// Whole pixel sizes keep the cache small while texts animate their scale;
// the in-between sizes are drawn by stretching the nearest one a little.
int BakeSize(float pixelHeight) {
    return std::clamp(static_cast<int>(std::lround(pixelHeight)), kMinBakeSize, kMaxBakeSize);
}

std::uint64_t GlyphKey(int bakeSize, char32_t codepoint) {
    return (static_cast<std::uint64_t>(bakeSize) << 32) | static_cast<std::uint64_t>(codepoint);
}

std::vector<std::u32string> SplitLines(std::string_view utf8) {
    std::vector<std::u32string> lines(1);
    for (char32_t c : Font::DecodeUtf8(utf8)) {
        if (c == U'\n') {
            lines.emplace_back();
        } else if (c == U'\t') {
            lines.back().append(4, U' ');
        } else if (c >= 0x20 && c != 0x7F) {
            lines.back().push_back(c);
        }
    }
    return lines;
}

}  // namespace

struct Font::Impl {
    struct Glyph {
        int index = 0;
        float advance = 0.0f;  // pixels at the bake size
        int x0 = 0;            // bitmap box relative to the pen on the baseline
        int y0 = 0;
        int width = 0;
        int height = 0;
        int atlasX = 0;
        int atlasY = 0;
        bool baked = false;
    };

    struct Face {
        std::vector<std::uint8_t> data;
        stbtt_fontinfo info{};
        bool loaded = false;
        int ascent = 0;  // font units
        int descent = 0;
        int lineGap = 0;
        std::unordered_map<std::uint64_t, Glyph> glyphs;
    };

    struct Shelf {
        int y = 0;
        int height = 0;
        int x = 0;
    };

    struct LineMetrics {
        float scale = 0.0f;  // font units to bake pixels
        float ratio = 1.0f;  // bake pixels to output pixels
        float ascent = 0.0f;
        float lineHeight = 0.0f;   // ascent to descent, output pixels
        float lineAdvance = 0.0f;  // baseline to baseline, output pixels
    };

    explicit Impl(Console& console) : console(console) {}

    Console& console;
    std::array<Face, 2> faces;  // regular, bold
    int atlasHeight = kInitialAtlasHeight;
    std::vector<std::uint8_t> pixels =
        std::vector<std::uint8_t>(static_cast<std::size_t>(kAtlasWidth) * kInitialAtlasHeight, 0);
    std::vector<Shelf> shelves;
    int usedHeight = 0;
    std::uint64_t generation = 1;
    int dirtyFirst = 0;
    int dirtyLast = 0;

    bool LoadFace(Face& face, const FontCandidate& candidate, std::string& problem) {
        const std::filesystem::path& path = candidate.file;
        std::optional<std::vector<std::uint8_t>> bytes = ReadFileBytes(path);
        if (!bytes) {
            problem = "the file is missing or unreadable";
            return false;
        }
        face.data = std::move(*bytes);
        const int offset =
            face.data.empty() ? -1 : stbtt_GetFontOffsetForIndex(face.data.data(), candidate.index);
        if (offset < 0 || stbtt_InitFont(&face.info, face.data.data(), offset) == 0) {
            problem = "not a TrueType font";
            face.data.clear();
            return false;
        }
        stbtt_GetFontVMetrics(&face.info, &face.ascent, &face.descent, &face.lineGap);
        face.loaded = true;
        return true;
    }

    // Each cut takes the first of its candidates that reads. One error line
    // for the cuts that found nothing, however many files that involves, and
    // a warning for a cut that had to fall back, naming the face it uses.
    void Load(const std::array<std::vector<FontCandidate>, 2>& candidates,
              const std::vector<std::string>& families) {
        std::array<const FontCandidate*, 2> chosen{nullptr, nullptr};
        std::array<std::string, 2> failures;
        for (std::size_t i = 0; i < 2; ++i) {
            for (const FontCandidate& candidate : candidates[i]) {
                std::string problem;
                if (LoadFace(faces[i], candidate, problem)) {
                    chosen[i] = &candidate;
                    break;
                }
                failures[i] += (failures[i].empty() ? "" : ", ") + candidate.file.string() + " (" +
                               problem + ")";
            }
        }
        std::string missing;
        for (std::size_t i = 0; i < 2; ++i) {
            if (chosen[i] == nullptr) {
                const std::string what = failures[i].empty()
                                             ? std::string(CutName(i)) + " face: none was found"
                                             : failures[i];
                missing += (missing.empty() ? "" : ", ") + what;
            }
        }
        if (!missing.empty()) {
            const bool regular = faces[0].loaded;
            const bool boldCut = faces[1].loaded;
            const char* consequence = !regular && !boldCut ? "texts will not be drawn"
                                      : !regular           ? "all texts use the bold cut"
                                                           : "bold texts use the regular cut";
            console.Error("Cannot load the font " + missing + "; " + consequence);
        }
        for (std::size_t i = 0; i < 2; ++i) {
            if (chosen[i] != nullptr && (!chosen[i]->preferred || !failures[i].empty())) {
                WarnFallback(CutName(i), *chosen[i], families, failures[i]);
            }
        }
    }

    static const char* CutName(std::size_t cut) { return cut == 0 ? "regular" : "bold"; }

    void WarnFallback(const char* cut, const FontCandidate& used,
                      const std::vector<std::string>& families, const std::string& failures) const {
        std::string wanted;
        for (const std::string& family : families) {
            wanted += (wanted.empty() ? "" : ", ") + family;
        }
        std::string text = "The " + std::string(cut) + " font ";
        if (!used.preferred && !wanted.empty()) {
            text += "of " + wanted + " is not installed";
        } else {
            text += "is not usable";
        }
        if (!failures.empty()) {
            text += " (cannot read " + failures + ")";
        }
        text += "; using " + (used.family.empty() ? "" : used.family + " from ") +
                used.file.string() + " instead";
        console.Warning(text);
    }

    const Face* Pick(bool bold) const {
        const Face& wanted = faces[bold ? 1 : 0];
        const Face& other = faces[bold ? 0 : 1];
        if (wanted.loaded) {
            return &wanted;
        }
        return other.loaded ? &other : nullptr;
    }
    Face* Pick(bool bold) { return const_cast<Face*>(std::as_const(*this).Pick(bold)); }

    static LineMetrics Metrics(const Face& face, float pixelHeight) {
        const int bake = BakeSize(pixelHeight);
        LineMetrics m;
        m.scale = stbtt_ScaleForPixelHeight(&face.info, static_cast<float>(bake));
        m.ratio = pixelHeight / static_cast<float>(bake);
        const float unit = m.scale * m.ratio;
        m.ascent = static_cast<float>(face.ascent) * unit;
        m.lineHeight = static_cast<float>(face.ascent - face.descent) * unit;
        m.lineAdvance = static_cast<float>(face.ascent - face.descent + face.lineGap) * unit;
        return m;
    }

    static int GlyphIndex(const Face& face, char32_t codepoint) {
        for (char32_t candidate : {codepoint, kReplacement, U'?'}) {
            const int index = stbtt_FindGlyphIndex(&face.info, static_cast<int>(candidate));
            if (index != 0) {
                return index;
            }
        }
        return 0;
    }

    // Advances along one line in output pixels, kerning included; the same
    // sums place the glyphs, so measuring and drawing always agree.
    static std::vector<float> PenPositions(const Face& face, const std::u32string& line,
                                           const LineMetrics& m) {
        std::vector<float> pens(line.size() + 1, 0.0f);
        int previous = 0;
        float pen = 0.0f;
        for (std::size_t i = 0; i < line.size(); ++i) {
            const int index = GlyphIndex(face, line[i]);
            if (previous != 0) {
                pen += static_cast<float>(stbtt_GetGlyphKernAdvance(&face.info, previous, index)) *
                       m.scale * m.ratio;
            }
            pens[i] = pen;
            int advance = 0;
            int bearing = 0;
            stbtt_GetGlyphHMetrics(&face.info, index, &advance, &bearing);
            pen += static_cast<float>(advance) * m.scale * m.ratio;
            previous = index;
        }
        pens[line.size()] = pen;
        return pens;
    }

    void MarkDirty(int first, int last) {
        if (dirtyFirst == dirtyLast) {
            dirtyFirst = first;
            dirtyLast = last;
        } else {
            dirtyFirst = std::min(dirtyFirst, first);
            dirtyLast = std::max(dirtyLast, last);
        }
    }

    void Reset() {
        for (Face& face : faces) {
            face.glyphs.clear();
        }
        shelves.clear();
        usedHeight = 0;
        std::fill(pixels.begin(), pixels.end(), 0);
        ++generation;
        MarkDirty(0, atlasHeight);
    }

    bool Grow(int neededHeight) {
        int height = atlasHeight;
        while (height < neededHeight && height < kMaxAtlasHeight) {
            height *= 2;
        }
        if (height < neededHeight) {
            return false;
        }
        // Rows are appended below, so every glyph already placed stays put.
        atlasHeight = height;
        pixels.resize(static_cast<std::size_t>(kAtlasWidth) * static_cast<std::size_t>(height), 0);
        ++generation;
        MarkDirty(0, atlasHeight);
        return true;
    }

    bool Allocate(int width, int height, int& x, int& y) {
        const int w = width + kGlyphPadding;
        const int h = height + kGlyphPadding;
        if (w > kAtlasWidth) {
            return false;
        }
        for (Shelf& shelf : shelves) {
            // Only shelves of about the glyph's height, or small glyphs waste rows.
            if (h <= shelf.height && h * 4 >= shelf.height * 3 && shelf.x + w <= kAtlasWidth) {
                x = shelf.x;
                y = shelf.y;
                shelf.x += w;
                return true;
            }
        }
        if (usedHeight + h > atlasHeight && !Grow(usedHeight + h)) {
            return false;
        }
        shelves.push_back({usedHeight, h, w});
        x = 0;
        y = usedHeight;
        usedHeight += h;
        return true;
    }

    // Returns false when the atlas is full.
    bool Bake(Face& face, int bakeSize, char32_t codepoint) {
        Glyph& glyph = face.glyphs[GlyphKey(bakeSize, codepoint)];
        if (glyph.baked) {
            return true;
        }
        const float scale = stbtt_ScaleForPixelHeight(&face.info, static_cast<float>(bakeSize));
        glyph.index = GlyphIndex(face, codepoint);
        int advance = 0;
        int bearing = 0;
        stbtt_GetGlyphHMetrics(&face.info, glyph.index, &advance, &bearing);
        glyph.advance = static_cast<float>(advance) * scale;
        int x0 = 0;
        int y0 = 0;
        int x1 = 0;
        int y1 = 0;
        stbtt_GetGlyphBitmapBox(&face.info, glyph.index, scale, scale, &x0, &y0, &x1, &y1);
        glyph.x0 = x0;
        glyph.y0 = y0;
        glyph.width = std::max(0, x1 - x0);
        glyph.height = std::max(0, y1 - y0);
        if (glyph.width > 0 && glyph.height > 0) {
            if (!Allocate(glyph.width, glyph.height, glyph.atlasX, glyph.atlasY)) {
                face.glyphs.erase(GlyphKey(bakeSize, codepoint));
                return false;
            }
            unsigned char* target = pixels.data() +
                                    static_cast<std::size_t>(glyph.atlasY) * kAtlasWidth +
                                    static_cast<std::size_t>(glyph.atlasX);
            stbtt_MakeGlyphBitmap(&face.info, target, glyph.width, glyph.height, kAtlasWidth, scale,
                                  scale, glyph.index);
            MarkDirty(glyph.atlasY, glyph.atlasY + glyph.height);
        }
        glyph.baked = true;
        return true;
    }

    bool BakeAll(Face& face, int bakeSize, const std::vector<std::u32string>& lines) {
        for (const std::u32string& line : lines) {
            for (char32_t c : line) {
                if (!Bake(face, bakeSize, c)) {
                    return false;
                }
            }
        }
        return true;
    }
};

Font::Font(Console& console, const FontRequest& request) : impl_(std::make_unique<Impl>(console)) {
    impl_->Load({FindFontCandidates(request, false), FindFontCandidates(request, true)},
                request.families);
}

Font::Font(Console& console, const std::filesystem::path& regular,
           const std::filesystem::path& bold)
    : impl_(std::make_unique<Impl>(console)) {
    const auto only = [](const std::filesystem::path& file) {
        FontCandidate candidate;
        candidate.file = file;
        candidate.preferred = true;
        return std::vector<FontCandidate>{candidate};
    };
    impl_->Load({only(regular), only(bold)}, {});
}

Font::~Font() = default;

bool Font::IsLoaded() const {
    return impl_->Pick(false) != nullptr;
}

glm::vec2 Font::Measure(std::string_view utf8, float pixelHeight, bool bold) const {
    const Impl::Face* face = impl_->Pick(bold);
    if (face == nullptr || !(pixelHeight > 0.0f) || utf8.empty()) {
        return {0.0f, 0.0f};
    }
    const Impl::LineMetrics m = Impl::Metrics(*face, pixelHeight);
    const std::vector<std::u32string> lines = SplitLines(utf8);
    float width = 0.0f;
    for (const std::u32string& line : lines) {
        width = std::max(width, Impl::PenPositions(*face, line, m).back());
    }
    const float height = m.lineHeight + static_cast<float>(lines.size() - 1) * m.lineAdvance;
    return {width, height};
}

void Font::Layout(const Block& block, std::vector<Quad>& quads) {
    Impl::Face* face = impl_->Pick(block.bold);
    if (face == nullptr || !(block.pixelHeight > 0.0f) || block.utf8.empty()) {
        return;
    }
    const int bakeSize = BakeSize(block.pixelHeight);
    const std::vector<std::u32string> lines = SplitLines(block.utf8);
    // A full atlas is rebuilt from scratch with just what this text needs;
    // other texts bake their glyphs again when they are next drawn.
    if (!impl_->BakeAll(*face, bakeSize, lines)) {
        impl_->Reset();
        if (!impl_->BakeAll(*face, bakeSize, lines)) {
            return;
        }
    }

    const Impl::LineMetrics m = Impl::Metrics(*face, block.pixelHeight);
    // Snapping to whole pixels keeps unscaled text sharp; stretched text
    // moves smoothly instead.
    const bool snap = std::abs(m.ratio - 1.0f) < 1e-4f;
    const auto place = [snap](float v) { return snap ? std::round(v) : v; };
    const float blockHeight = m.lineHeight + static_cast<float>(lines.size() - 1) * m.lineAdvance;
    const float top = block.topLeft.y + (block.size.y - blockHeight) * 0.5f;
    const glm::vec2 atlasSize{static_cast<float>(kAtlasWidth),
                              static_cast<float>(impl_->atlasHeight)};

    for (std::size_t lineIndex = 0; lineIndex < lines.size(); ++lineIndex) {
        const std::u32string& line = lines[lineIndex];
        const std::vector<float> pens = Impl::PenPositions(*face, line, m);
        float left = block.topLeft.x;
        if (block.align == TextAlign::Center) {
            left += (block.size.x - pens.back()) * 0.5f;
        } else if (block.align == TextAlign::Right) {
            left += block.size.x - pens.back();
        }
        const float baseline =
            place(top + m.ascent + static_cast<float>(lineIndex) * m.lineAdvance);
        for (std::size_t i = 0; i < line.size(); ++i) {
            const Impl::Glyph& glyph = face->glyphs.at(GlyphKey(bakeSize, line[i]));
            if (glyph.width == 0 || glyph.height == 0) {
                continue;
            }
            const glm::vec2 origin{place(left + pens[i]) + static_cast<float>(glyph.x0) * m.ratio,
                                   baseline + static_cast<float>(glyph.y0) * m.ratio};
            const glm::vec2 extent{static_cast<float>(glyph.width),
                                   static_cast<float>(glyph.height)};
            const glm::vec2 atlasPos{static_cast<float>(glyph.atlasX),
                                     static_cast<float>(glyph.atlasY)};
            quads.push_back({origin, origin + extent * m.ratio, atlasPos / atlasSize,
                             (atlasPos + extent) / atlasSize});
        }
    }
}

glm::ivec2 Font::AtlasSize() const {
    return {kAtlasWidth, impl_->atlasHeight};
}

const std::vector<std::uint8_t>& Font::AtlasPixels() const {
    return impl_->pixels;
}

std::uint64_t Font::AtlasGeneration() const {
    return impl_->generation;
}

std::pair<int, int> Font::AtlasDirtyRows() const {
    return {impl_->dirtyFirst, impl_->dirtyLast};
}

void Font::MarkAtlasUploaded() {
    impl_->dirtyFirst = 0;
    impl_->dirtyLast = 0;
}

std::u32string Font::DecodeUtf8(std::string_view utf8) {
    std::u32string out;
    out.reserve(utf8.size());
    for (std::size_t i = 0; i < utf8.size();) {
        const TextCodec::Decoded next = TextCodec::DecodeUtf8(utf8, i);
        // Each byte of a broken sequence shows as one replacement glyph.
        out.push_back(next.wellFormed ? next.codePoint : kReplacement);
        i += next.wellFormed ? next.length : 1;
    }
    return out;
}

}  // namespace pz
