/*
 * Lays out UTF-8 text as textured quads over a glyph atlas that is filled on demand. Text is
 * decoded and split into lines, shrunk or broken to fit its box, and then each character is
 * resolved to a face and glyph, rasterised into the atlas and placed along a pen line. Measuring,
 * fitting and drawing share the same pen positions, so their widths agree. Public calls pick a cut
 * first and return early when none is loaded. The atlas state (shelves, pixels, generation, dirty
 * rows) is shared by both cuts and the fallback faces, and glyph pointers or texture coordinates
 * taken before a rebuild no longer hold after it.
 */
#include "platform/render/Font.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <fstream>
#include <iterator>
#include <optional>
#include <unordered_map>

#include <stb_truetype.h>

#include "platform/base/Console.h"
#include "platform/base/FileBytes.h"
#include "platform/base/TextCodec.h"
#include "platform/render/FontFallbackLookup.h"
#include "platform/render/FontLookup.h"

namespace pz {

namespace {

// Doubling from 256 gives 512, 1024, 2048 and 4096, so growth lands exactly on kMaxAtlasHeight.
// Another starting value could step past the limit.
constexpr int kInitialAtlasHeight = 256;
constexpr int kGlyphPadding = 1;
// Text outside 4 to 256 pixels is still drawn, by stretching the glyphs baked at the nearer limit.
constexpr int kMinBakeSize = 4;
constexpr int kMaxBakeSize = 256;
constexpr char32_t kReplacement = 0xFFFD;

// Whole pixel sizes keep the cache small while texts animate their scale;
// the in-between sizes are drawn by stretching the nearest one a little.
int BakeSize(float pixelHeight) {
    // 23.6 bakes at 24, and 300 is held at 256; Layout makes up the difference with its ratio.
    return std::clamp(static_cast<int>(std::lround(pixelHeight)), kMinBakeSize, kMaxBakeSize);
}

// Size in the high 32 bits, character in the low 32, so no two pairs collide: size 24 and 'A'
// (0x41) give 0x1800000041.
std::uint64_t GlyphKey(int bakeSize, char32_t codepoint) {
    return (static_cast<std::uint64_t>(bakeSize) << 32) | static_cast<std::uint64_t>(codepoint);
}

// Starts with one line and adds one per '\n', so the result is never empty: "" gives one empty
// line and "a\n" gives two. Extent relies on this when it subtracts one from the line count.
std::vector<std::u32string> SplitLines(std::string_view utf8) {
    std::vector<std::u32string> lines(1);
    for (char32_t c : Font::DecodeUtf8(utf8)) {
        if (c == U'\n') {
            lines.emplace_back();
        } else if (c == U'\t') {
            // A tab becomes four plain spaces, so no glyph for it is ever looked up.
            lines.back().append(4, U' ');
        } else if (c >= 0x20 && c != 0x7F) {
            // Other control characters, '\r' included, are dropped here, so "\r\n" breaks a line
            // just once.
            lines.back().push_back(c);
        }
    }
    return lines;
}

// Where a line may break: after a space or a hyphen, and on both sides of a
// CJK character (those scripts put no spaces between words).
bool IsCjk(char32_t c) {
    return (c >= 0x2E80 && c <= 0x9FFF) || (c >= 0xAC00 && c <= 0xD7AF) ||
           (c >= 0xF900 && c <= 0xFAFF) || (c >= 0xFF00 && c <= 0xFFEF) ||
           (c >= 0x20000 && c <= 0x2FFFF);
}

bool BreaksAfter(char32_t c, char32_t next) {
    return c == U' ' || c == U'-' || c == U'/' || IsCjk(c) ||
           (IsCjk(next) && next != 0x3001 && next != 0x3002 && next != 0xFF0C);
}

// The line split into pieces that stay together.
std::vector<std::u32string> Segments(const std::u32string& line) {
    // Joined together, the pieces give back the line exactly. An empty line yields one empty
    // piece, which lets Wrap keep blank lines.
    std::vector<std::u32string> pieces(1);
    for (std::size_t i = 0; i < line.size(); ++i) {
        pieces.back().push_back(line[i]);
        const char32_t next = i + 1 < line.size() ? line[i + 1] : U'\0';
        // No break is made before a space, so a run of spaces stays with the word in front of it:
        // "a  b" splits into "a  " and "b".
        if (next != U'\0' && next != U' ' && BreaksAfter(line[i], next)) {
            pieces.emplace_back();
        }
    }
    return pieces;
}

void TrimSpaces(std::u32string& line) {
    const std::size_t first = line.find_first_not_of(U' ');
    const std::size_t last = line.find_last_not_of(U' ');
    // A line of nothing but spaces has no first non-space and becomes empty; without that case the
    // subtraction would work on npos.
    line = first == std::u32string::npos ? std::u32string() : line.substr(first, last - first + 1);
}

}  // namespace

// Holds the faces, the fallback cache and the atlas. Its methods take a loaded primary face as a
// precondition; the Font methods get one from Pick and handle null themselves.
struct Font::Impl {
    struct Glyph {
        int index = 0;
        int x0 = 0;  // bitmap box relative to the pen on the baseline
        int y0 = 0;
        int width = 0;
        int height = 0;
        int atlasX = 0;
        int atlasY = 0;
        // Set last in Bake, once the box and any atlas place are valid. Blank glyphs such as a
        // space are baked too, with zero size and no place in the atlas.
        bool baked = false;
    };

    struct Face {
        // `info` points into these bytes, so they must stay unchanged for as long as the face is
        // used.
        std::vector<std::uint8_t> data;
        stbtt_fontinfo info{};
        bool loaded = false;
        int ascent = 0;  // font units
        // Counted downwards from the baseline and normally negative, which is why the line height
        // is ascent minus descent.
        int descent = 0;
        int lineGap = 0;
        // Font units to pixels for text one pixel high: the typeface's cuts
        // fill their line height, fallback faces match the typeface's em.
        float unitScale = 0.0f;
        // Keyed by GlyphKey. Pointers to the elements survive insertions and rehashing, which
        // BakeAll relies on.
        std::unordered_map<std::uint64_t, Glyph> glyphs;
    };

    // A character as drawn: the face that has it and its glyph there.
    struct Resolved {
        Face* face = nullptr;
        int index = 0;
    };

    // One row of glyphs in the atlas: `y` is its top, `height` includes the padding and `x` is the
    // next free column.
    struct Shelf {
        int y = 0;
        int height = 0;
        int x = 0;
    };

    struct LineMetrics {
        float ascent = 0.0f;
        float lineHeight = 0.0f;   // ascent to descent, output pixels
        float lineAdvance = 0.0f;  // baseline to baseline, output pixels
    };

    explicit Impl(Console& console) : console(console) {}

    Console& console;
    // Either one may have failed to load, so go through Pick instead of indexing.
    std::array<Face, 2> faces;  // regular, bold
    std::unique_ptr<FontFallbackLookup> lookup;
    // Loaded as characters need them; every character asked for once, with
    // the fallback that has it (-1 for none).
    std::vector<std::unique_ptr<Face>> fallbacks;
    // Misses are stored too, so the system lookup runs at most once per character.
    std::unordered_map<char32_t, int> fallbackOf;
    std::vector<FontCandidate> fallbackFiles;  // parallel to `fallbacks`
    int atlasHeight = kInitialAtlasHeight;
    std::vector<std::uint8_t> pixels =
        std::vector<std::uint8_t>(static_cast<std::size_t>(kAtlasWidth) * kInitialAtlasHeight, 0);
    std::vector<Shelf> shelves;
    // Sum of the shelf heights, and so the row where the next shelf begins.
    int usedHeight = 0;
    std::uint64_t generation = 1;
    // Rows [dirtyFirst, dirtyLast) wait for upload; equal values mean none do.
    int dirtyFirst = 0;
    int dirtyLast = 0;

    // On failure `problem` says why and the bytes are released, so Load can try the next candidate
    // on the same Face.
    bool LoadFace(Face& face, const FontCandidate& candidate, std::string& problem) {
        const std::filesystem::path& path = candidate.file;
        std::optional<std::vector<std::uint8_t>> bytes = ReadFileBytes(path);
        if (!bytes) {
            problem = "the file is missing or unreadable";
            return false;
        }
        // The bytes go into the face before stb_truetype sees them, because the font info keeps a
        // pointer to this buffer.
        face.data = std::move(*bytes);
        // The index selects a face inside a font collection. A negative offset means there is no
        // such face, and an empty file is given one without being parsed.
        const int offset =
            face.data.empty() ? -1 : stbtt_GetFontOffsetForIndex(face.data.data(), candidate.index);
        if (offset < 0 || stbtt_InitFont(&face.info, face.data.data(), offset) == 0) {
            problem = "not a TrueType font";
            face.data.clear();
            return false;
        }
        stbtt_GetFontVMetrics(&face.info, &face.ascent, &face.descent, &face.lineGap);
        // The next step divides by this height, so a font without one is refused.
        if (face.ascent - face.descent <= 0) {
            problem = "the font has no line height";
            face.data.clear();
            return false;
        }
        // With ascent 950 and descent -250 this is 1/1200, so text 24 pixels high uses 0.02 pixels
        // per font unit. LoadFallback replaces the value for fallback faces.
        face.unitScale = 1.0f / static_cast<float>(face.ascent - face.descent);
        face.loaded = true;
        return true;
    }

    // Each cut takes the first of its candidates that reads. One error line
    // for the cuts that found nothing, however many files that involves, and
    // a warning for a cut that had to fall back, naming the face it uses.
    void Load(const std::array<std::vector<FontCandidate>, 2>& candidates,
              const std::vector<std::string>& families) {
        // These point into `candidates`, which outlives the call.
        std::array<const FontCandidate*, 2> chosen{nullptr, nullptr};
        std::array<std::string, 2> failures;
        for (std::size_t i = 0; i < 2; ++i) {
            for (const FontCandidate& candidate : candidates[i]) {
                std::string problem;
                if (LoadFace(faces[i], candidate, problem)) {
                    chosen[i] = &candidate;
                    break;
                }
                // Failures are kept even when a later candidate loads, because the warning below
                // quotes them.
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
            // Reached only when at least one cut is missing, so the last case means the bold one
            // alone.
            const char* consequence = !regular && !boldCut ? "texts will not be drawn"
                                      : !regular           ? "all texts use the bold cut"
                                                           : "bold texts use the regular cut";
            console.Error("Cannot load the font " + missing + "; " + consequence);
        }
        for (std::size_t i = 0; i < 2; ++i) {
            // A cut that found nothing has been reported as an error above and gets no warning. A
            // preferred face still gets one when a candidate before it could not be read.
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
        // Two cases: the wanted families were not found, or the preferred face was used only after
        // other files failed.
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

    // Falls back to the other cut, so a result is null only when neither loaded.
    const Face* Pick(bool bold) const {
        const Face& wanted = faces[bold ? 1 : 0];
        const Face& other = faces[bold ? 0 : 1];
        if (wanted.loaded) {
            return &wanted;
        }
        return other.loaded ? &other : nullptr;
    }
    // The cast is sound because this overload runs on a non-const Impl, so the face it returns was
    // never const.
    Face* Pick(bool bold) { return const_cast<Face*>(std::as_const(*this).Pick(bold)); }

    // For ascent 950, descent -250, line gap 100 and 24 pixels, the unit is 0.02: the ascent is
    // 19, the line height 24 and the advance 26.
    static LineMetrics Metrics(const Face& face, float pixelHeight) {
        LineMetrics m;
        const float unit = face.unitScale * pixelHeight;
        m.ascent = static_cast<float>(face.ascent) * unit;
        m.lineHeight = static_cast<float>(face.ascent - face.descent) * unit;
        m.lineAdvance = static_cast<float>(face.ascent - face.descent + face.lineGap) * unit;
        return m;
    }

    // The em of the cut as a share of its line height.
    float EmRatio(bool bold) const {
        const Face* face = Pick(bold);
        // Without a face this is zero, which also keeps the next line from dereferencing null.
        const float perEm = face == nullptr ? 0.0f  // one over the units per em
                                            : stbtt_ScaleForMappingEmToPixels(&face->info, 1.0f);
        // Equals units per em over line height: 1000 units against 1200 give about 0.83, so 24
        // pixel text has a 20 pixel em. Returns 1 when there is no face.
        return perEm > 0.0f ? face->unitScale / perEm : 1.0f;
    }

    // The first fallback face that has `c`, loading one when none loaded
    // has it; -1 when the system has none.
    int FallbackFor(char32_t c) {
        if (const auto known = fallbackOf.find(c); known != fallbackOf.end()) {
            return known->second;
        }
        int slot = -1;
        // Faces loaded earlier are searched first, in load order, so a new file is opened only
        // when none of them has the character.
        for (std::size_t i = 0; i < fallbacks.size() && slot < 0; ++i) {
            if (stbtt_FindGlyphIndex(&fallbacks[i]->info, static_cast<int>(c)) != 0) {
                slot = static_cast<int>(i);
            }
        }
        if (slot < 0 && lookup) {
            slot = LoadFallback(c);
        }
        fallbackOf.emplace(c, slot);
        return slot;
    }

    // Returns the slot of the newly loaded face, or -1 when there is no candidate, it is loaded
    // already or it cannot be read. The caller stores the answer.
    int LoadFallback(char32_t c) {
        const std::optional<FontCandidate> candidate = lookup->FaceFor(c);
        if (!candidate) {
            return -1;
        }
        for (std::size_t i = 0; i < fallbackFiles.size(); ++i) {
            if (fallbackFiles[i].file == candidate->file &&
                fallbackFiles[i].index == candidate->index) {
                return -1;  // loaded already, and it lacks the glyph after all
            }
        }
        auto face = std::make_unique<Face>();
        std::string problem;
        if (!LoadFace(*face, *candidate, problem)) {
            console.Warning("Cannot load the fallback font " + candidate->file.string() + " (" +
                            problem + ")");
            return -1;
        }
        // The same em as the typeface, whatever the fallback's line height.
        const Face* primary = Pick(false);
        // Both cuts share the fallback faces, so these are scaled once, to the em of the regular
        // cut or of whichever cut stands in for it. With a ratio of 0.8, a fallback's em measures
        // 19.2 pixels in text 24 pixels high.
        const float emRatio = EmRatio(false);
        face->unitScale = primary == nullptr
                              ? face->unitScale
                              : emRatio * stbtt_ScaleForMappingEmToPixels(&face->info, 1.0f);
        // The two vectors must grow together, since a slot indexes both. The faces sit behind
        // unique_ptr because Resolved keeps raw Face pointers that must survive this push.
        fallbacks.push_back(std::move(face));
        fallbackFiles.push_back(*candidate);
        return static_cast<int>(fallbacks.size() - 1);
    }

    // Tries the primary face, then the fallbacks, then the primary's U+FFFD and '?', and last its
    // glyph 0. The face returned is never null, so callers use it unchecked.
    Resolved Resolve(Face& primary, char32_t codepoint) {
        if (const int index = stbtt_FindGlyphIndex(&primary.info, static_cast<int>(codepoint));
            index != 0) {
            return {&primary, index};
        }
        if (const int slot = FallbackFor(codepoint); slot >= 0) {
            Face& face = *fallbacks[static_cast<std::size_t>(slot)];
            return {&face, stbtt_FindGlyphIndex(&face.info, static_cast<int>(codepoint))};
        }
        for (char32_t candidate : {kReplacement, U'?'}) {
            if (const int index = stbtt_FindGlyphIndex(&primary.info, static_cast<int>(candidate));
                index != 0) {
                return {&primary, index};
            }
        }
        return {&primary, 0};
    }

    // Advances along one line in output pixels, kerning within a face
    // included; the same sums place the glyphs, so measuring and drawing
    // always agree.
    std::vector<float> PenPositions(Face& primary, const std::u32string& line, float pixelHeight) {
        // One entry more than there are characters: the last is the pen after the final one, which
        // is the width of the line.
        std::vector<float> pens(line.size() + 1, 0.0f);
        Resolved previous;
        float pen = 0.0f;
        for (std::size_t i = 0; i < line.size(); ++i) {
            const Resolved glyph = Resolve(primary, line[i]);
            const float unit = glyph.face->unitScale * pixelHeight;
            // Glyph indices mean something only within their own face, so a pair that spans two
            // faces is not kerned. The first character has no previous face and skips this as
            // well.
            if (previous.face == glyph.face && previous.index != 0) {
                pen += static_cast<float>(stbtt_GetGlyphKernAdvance(&glyph.face->info,
                                                                    previous.index, glyph.index)) *
                       unit;
            }
            // Recorded after kerning and before the advance: with a 10 pixel first glyph and -0.8
            // of kerning, the second pen is 9.2.
            pens[i] = pen;
            int advance = 0;
            int bearing = 0;
            stbtt_GetGlyphHMetrics(&glyph.face->info, glyph.index, &advance, &bearing);
            pen += static_cast<float>(advance) * unit;
            previous = glyph;
        }
        pens[line.size()] = pen;
        return pens;
    }

    float LineWidth(Face& primary, const std::u32string& line, float pixelHeight) {
        return PenPositions(primary, line, pixelHeight).back();
    }

    glm::vec2 Extent(Face& primary, const std::vector<std::u32string>& lines, float pixelHeight) {
        const LineMetrics m = Metrics(primary, pixelHeight);
        float width = 0.0f;
        for (const std::u32string& line : lines) {
            width = std::max(width, LineWidth(primary, line, pixelHeight));
        }
        // `lines` must not be empty, or the unsigned subtraction wraps. Three lines of height 24
        // and advance 26 come to 24 + 2 * 26 = 76.
        return {width, m.lineHeight + static_cast<float>(lines.size() - 1) * m.lineAdvance};
    }

    // Greedy breaking: each line takes the pieces that fit; a piece wider
    // than the box alone is broken between characters.
    std::vector<std::u32string> Wrap(Face& primary, const std::vector<std::u32string>& given,
                                     float pixelHeight, float width) {
        std::vector<std::u32string> out;
        const auto fits = [&](const std::u32string& text) {
            // Spaces at a break are dropped from the output, so they must not count here;
            // otherwise a word would be pushed down only because of the space after it.
            std::u32string trimmed = text;
            TrimSpaces(trimmed);
            return LineWidth(primary, trimmed, pixelHeight) <= width;
        };
        for (const std::u32string& line : given) {
            std::u32string current;
            for (const std::u32string& piece : Segments(line)) {
                if (fits(current + piece)) {
                    current += piece;
                    continue;
                }
                if (!current.empty()) {
                    TrimSpaces(current);
                    out.push_back(current);
                    current.clear();
                }
                // Starts a fresh line with the piece and splits it only where it overflows, so a
                // piece that fits by itself is simply copied. The first character is taken
                // whatever its width, so each line gets at least one even in a very narrow box.
                for (char32_t c : piece) {
                    if (!current.empty() && !fits(current + c)) {
                        out.push_back(current);
                        current.clear();
                    }
                    current.push_back(c);
                }
            }
            TrimSpaces(current);
            // Pushed even when empty, so each given line yields at least one and blank lines keep
            // their height.
            out.push_back(current);
        }
        return out;
    }

    static bool Within(const glm::vec2& size, const glm::vec2& box) {
        constexpr float kSlack = 0.01f;  // rounding, not a visible overflow
        return size.x <= box.x + kSlack && size.y <= box.y + kSlack;
    }

    // Sets the text at full size if it fits, next slightly smaller with its own lines, and then
    // broken at ever smaller sizes down to a floor. If even the floor fails, it returns that
    // setting with `fits` false.
    Fitted FitText(Face& primary, const Block& block) {
        Fitted result;
        result.lines = SplitLines(block.utf8);
        const float emRatio = EmRatio(block.bold);
        // Converts the minimum em to a line height and rounds up to whole pixels: an em of 12 at
        // ratio 0.8 gives 15. The small subtraction keeps a result like 15.0001 from becoming 16.
        const float minimum =
            block.minEmPixels > 0.0f ? std::ceil(block.minEmPixels / emRatio - 1e-3f) : 0.0f;
        float height = std::max(block.pixelHeight, minimum);
        result.size = Extent(primary, result.lines, height);
        result.pixelHeight = height;
        // The negated comparisons also catch NaN. A box without a positive width and height cannot
        // limit the text, so it is returned unshrunk.
        if (!block.fitToBox || !(block.size.x > 0.0f) || !(block.size.y > 0.0f) ||
            Within(result.size, block.size)) {
            result.emPixels = height * emRatio;
            return result;
        }
        // Shrinking a little keeps a label on one line; sizes are whole
        // pixels where they can be, so the glyphs stay sharp.
        const float floorHeight = minimum > 0.0f ? std::min(height, minimum) : height * 0.5f;
        // Rounds down to whole pixels but never below the floor, which may itself be fractional.
        const auto whole = [&](float h) { return std::max(floorHeight, std::floor(h)); };
        const float shrunk =
            whole(height * std::min(block.size.x / result.size.x, block.size.y / result.size.y));
        // Copied because accept replaces result.lines, while each wrap must start from the
        // unbroken text.
        const std::vector<std::u32string> given = result.lines;
        // Changes `result` only on success, so a failed attempt leaves nothing behind.
        const auto accept = [&](float h, std::vector<std::u32string> lines) {
            const glm::vec2 size = Extent(primary, lines, h);
            if (!Within(size, block.size)) {
                return false;
            }
            result.lines = std::move(lines);
            result.pixelHeight = h;
            result.size = size;
            return true;
        };
        constexpr float kShrinkBeforeBreaking = 0.85f;
        constexpr float kStep = 0.94f;
        // For a height of 40 the limit is 34: a label that needs 36 shrinks and keeps its lines,
        // while one that needs 20 goes on to be broken, starting again from 40.
        bool done = shrunk >= height * kShrinkBeforeBreaking && accept(shrunk, given);
        // From 40 the sizes run 40, 37, 34, 31 and so on. Rounding down makes every step smaller
        // until the floor is reached; the floor itself is tried once, and the break then ends the
        // loop.
        for (float h = height; !done; h = whole(h * kStep)) {
            done = accept(h, Wrap(primary, given, h, block.size.x));
            if (h <= floorHeight) {
                break;
            }
        }
        if (!done) {
            // Nothing fits: the smallest size, broken, and said so.
            result.pixelHeight = floorHeight;
            result.lines = Wrap(primary, given, floorHeight, block.size.x);
            result.size = Extent(primary, result.lines, floorHeight);
            result.fits = false;
        }
        result.emPixels = result.pixelHeight * emRatio;
        return result;
    }

    // Keeps a single range that covers all changes: rows [10, 20) and then [50, 60) become [10,
    // 60).
    void MarkDirty(int first, int last) {
        if (dirtyFirst == dirtyLast) {
            dirtyFirst = first;
            dirtyLast = last;
        } else {
            dirtyFirst = std::min(dirtyFirst, first);
            dirtyLast = std::max(dirtyLast, last);
        }
    }

    // Empties the atlas but keeps its height, the loaded fonts and the fallback choices. Every
    // Glyph pointer taken earlier dangles afterwards, so callers must bake again.
    void Reset() {
        for (Face& face : faces) {
            face.glyphs.clear();
        }
        for (const std::unique_ptr<Face>& face : fallbacks) {
            face->glyphs.clear();
        }
        shelves.clear();
        usedHeight = 0;
        std::fill(pixels.begin(), pixels.end(), 0);
        ++generation;
        MarkDirty(0, atlasHeight);
    }

    // Doubles until the need is met: 600 rows turn 256 into 1024. Returns false with nothing
    // changed when the maximum is still too small.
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
        // Texture coordinates divide by the height, so those computed for the old size are stale
        // even though no glyph has moved.
        ++generation;
        MarkDirty(0, atlasHeight);
        return true;
    }

    // Shelf packing: reuses a row of similar height or opens a new one below. `x` and `y` are
    // written only on success, and space is never returned one glyph at a time, only by Reset.
    bool Allocate(int width, int height, int& x, int& y) {
        // Padding goes on the right and bottom only, which is enough to keep neighbouring glyphs
        // apart.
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

    // The glyph of `codepoint` at `bakeSize` in the face that draws it,
    // baked into the atlas; null when the atlas is full.
    const Glyph* Bake(Face& primary, int bakeSize, char32_t codepoint) {
        const Resolved resolved = Resolve(primary, codepoint);
        Face& face = *resolved.face;
        const std::uint64_t key = GlyphKey(bakeSize, codepoint);
        // Creates the entry if it is absent. The reference stays valid through Allocate, which
        // never touches the glyph maps.
        Glyph& glyph = face.glyphs[key];
        if (glyph.baked) {
            return &glyph;
        }
        const float scale = face.unitScale * static_cast<float>(bakeSize);
        glyph.index = resolved.index;
        int x0 = 0;
        int y0 = 0;
        int x1 = 0;
        int y1 = 0;
        // The box is relative to the pen with y pointing down, so y0 is negative for ink above the
        // baseline.
        stbtt_GetGlyphBitmapBox(&face.info, glyph.index, scale, scale, &x0, &y0, &x1, &y1);
        glyph.x0 = x0;
        glyph.y0 = y0;
        glyph.width = std::max(0, x1 - x0);
        glyph.height = std::max(0, y1 - y0);
        if (glyph.width > 0 && glyph.height > 0) {
            if (!Allocate(glyph.width, glyph.height, glyph.atlasX, glyph.atlasY)) {
                // Removes the entry just created, so the map holds baked glyphs only.
                face.glyphs.erase(key);
                return nullptr;
            }
            // Computed after Allocate, because growing the atlas may move the pixel buffer.
            unsigned char* target = pixels.data() +
                                    static_cast<std::size_t>(glyph.atlasY) * kAtlasWidth +
                                    static_cast<std::size_t>(glyph.atlasX);
            stbtt_MakeGlyphBitmap(&face.info, target, glyph.width, glyph.height, kAtlasWidth, scale,
                                  scale, glyph.index);
            MarkDirty(glyph.atlasY, glyph.atlasY + glyph.height);
        }
        glyph.baked = true;
        return &glyph;
    }

    // The glyphs of `lines` in order, all in the atlas, or nothing when they
    // do not fit in it together.
    std::optional<std::vector<const Glyph*>> BakeAll(Face& primary, int bakeSize,
                                                     const std::vector<std::u32string>& lines) {
        std::vector<const Glyph*> baked;
        for (const std::u32string& line : lines) {
            // Blanks are included, so the result has exactly one entry per character; Layout steps
            // through both in parallel. On failure, the glyphs already baked stay in the atlas.
            for (char32_t c : line) {
                const Glyph* glyph = Bake(primary, bakeSize, c);
                if (glyph == nullptr) {
                    return std::nullopt;
                }
                baked.push_back(glyph);
            }
        }
        return baked;
    }
};

Font::Font(Console& console, const FontRequest& request) : impl_(std::make_unique<Impl>(console)) {
    impl_->lookup = std::make_unique<FontFallbackLookup>(request.fallbackFamily);
    impl_->Load({FindFontCandidates(request, false), FindFontCandidates(request, true)},
                request.families);
}

Font::Font(Console& console, const std::filesystem::path& regular,
           const std::filesystem::path& bold)
    : impl_(std::make_unique<Impl>(console)) {
    // Explicit files count as preferred, so using them gives no fallback warning.
    const auto only = [](const std::filesystem::path& file) {
        FontCandidate candidate;
        candidate.file = file;
        candidate.preferred = true;
        return std::vector<FontCandidate>{candidate};
    };
    impl_->lookup = std::make_unique<FontFallbackLookup>("sans-serif");
    impl_->Load({only(regular), only(bold)}, {});
}

// Defined here because destroying the unique_ptr needs the complete Impl.
Font::~Font() = default;

// True with either cut, since Pick substitutes the other one.
bool Font::IsLoaded() const {
    return impl_->Pick(false) != nullptr;
}

Font::Block Font::BlockFor(const UiTextDraw& item) {
    // The scale works about the item's centre: a left edge at 100, width 50 and scale 2 give a
    // centre of 125 and a block from 75 to 175. The block only views the text, which must outlive
    // it.
    const glm::vec2 center = item.topLeft + item.size * 0.5f;
    Block block;
    block.utf8 = item.utf8;
    block.size = item.size * item.scale;
    block.topLeft = center - block.size * 0.5f;
    block.pixelHeight = item.pixelHeight * item.scale;
    block.align = item.align;
    block.bold = item.bold;
    block.fitToBox = true;
    block.minEmPixels = item.minEmPixels * item.scale;
    return block;
}

// Const for the caller, yet a new character may load a fallback face and fill the cache inside
// Impl. This holds for Fit and MissingCharacters too.
glm::vec2 Font::Measure(std::string_view utf8, float pixelHeight, bool bold) const {
    Impl::Face* face = impl_->Pick(bold);
    if (face == nullptr || !(pixelHeight > 0.0f) || utf8.empty()) {
        return {0.0f, 0.0f};
    }
    return impl_->Extent(*face, SplitLines(utf8), pixelHeight);
}

Font::Fitted Font::Fit(const Block& block) const {
    Impl::Face* face = impl_->Pick(block.bold);
    if (face == nullptr || !(block.pixelHeight > 0.0f) || block.utf8.empty()) {
        // With nothing to set, the result has no lines and zero size, and `fits` stays true.
        return {};
    }
    return impl_->FitText(*face, block);
}

float Font::EmPixels(float pixelHeight, bool bold) const {
    return pixelHeight * impl_->EmRatio(bold);
}

float Font::PixelHeightForEm(float emPixels, bool bold) const {
    return emPixels / impl_->EmRatio(bold);
}

// Lists each character once, in order of first appearance. With no face loaded, every character
// counts as missing.
std::u32string Font::MissingCharacters(std::string_view utf8, bool bold) const {
    std::u32string missing;
    Impl::Face* face = impl_->Pick(bold);
    for (const std::u32string& line : SplitLines(utf8)) {
        for (char32_t c : line) {
            const bool covered =
                face != nullptr && (stbtt_FindGlyphIndex(&face->info, static_cast<int>(c)) != 0 ||
                                    impl_->FallbackFor(c) >= 0);
            if (!covered && missing.find(c) == std::u32string::npos) {
                missing.push_back(c);
            }
        }
    }
    return missing;
}

void Font::Layout(const Block& block, std::vector<Quad>& quads) {
    Impl::Face* face = impl_->Pick(block.bold);
    if (face == nullptr || !(block.pixelHeight > 0.0f) || block.utf8.empty()) {
        return;
    }
    const Fitted fitted = impl_->FitText(*face, block);
    const std::vector<std::u32string>& lines = fitted.lines;
    // Taken from the fitted height, not the requested one, so shrunken text is baked at the size
    // it is shown.
    const int bakeSize = BakeSize(fitted.pixelHeight);
    // A full atlas is rebuilt from scratch with just what this text needs;
    // other texts bake their glyphs again when they are next drawn.
    std::optional<std::vector<const Impl::Glyph*>> glyphs = impl_->BakeAll(*face, bakeSize, lines);
    // The second attempt starts from an empty atlas. If it fails too, the text cannot be held at
    // this size and no quads are added.
    if (!glyphs) {
        impl_->Reset();
        glyphs = impl_->BakeAll(*face, bakeSize, lines);
        if (!glyphs) {
            return;
        }
    }

    // Uses the fitted height rather than the bake size, so rounding the bake size does not alter
    // the layout.
    const Impl::LineMetrics m = Impl::Metrics(*face, fitted.pixelHeight);
    // Fitted 23.5 baked at 24 gives about 0.98; fitted 512 baked at 256 gives 2.
    const float ratio = fitted.pixelHeight / static_cast<float>(bakeSize);
    // Snapping to whole pixels keeps unscaled text sharp; stretched text
    // moves smoothly instead.
    const bool snap = std::abs(ratio - 1.0f) < 1e-4f;
    const auto place = [snap](float v) { return snap ? std::round(v) : v; };
    // Text taller than its box gives a negative offset and sticks out equally above and below.
    const float top = block.topLeft.y + (block.size.y - fitted.size.y) * 0.5f;
    // Read only after baking, which may have grown the atlas; an earlier height would give wrong
    // texture coordinates.
    const glm::vec2 atlasSize{static_cast<float>(kAtlasWidth),
                              static_cast<float>(impl_->atlasHeight)};

    // Index of the current line's first glyph in the flat list, until the drawing loop below moves
    // it on.
    std::size_t next = 0;
    for (std::size_t lineIndex = 0; lineIndex < lines.size(); ++lineIndex) {
        const std::u32string& line = lines[lineIndex];
        const std::vector<float> pens = impl_->PenPositions(*face, line, fitted.pixelHeight);
        // A last letter's ink may reach past its advance (a bold k, an
        // italic f): right-aligned text lines up its ink with the box's edge.
        float width = pens.back();
        // Walks back over trailing blanks to the last glyph with ink. The decrement inside the
        // condition lets the unsigned index stop cleanly, even for an empty line.
        for (std::size_t i = line.size(); i-- > 0;) {
            const Impl::Glyph& glyph = *(*glyphs)[next + i];
            if (glyph.width != 0) {
                // The extra pixel leaves room for snapping, which can move a glyph by up to half a
                // pixel.
                width = std::max(
                    width, pens[i] + static_cast<float>(glyph.x0 + glyph.width) * ratio + 1.0f);
                break;
            }
        }
        float left = block.topLeft.x;
        if (block.align == TextAlign::Center) {
            // Centring uses the plain pen width, so the ink allowance does not push the text off
            // centre.
            left += (block.size.x - pens.back()) * 0.5f;
        } else if (block.align == TextAlign::Right) {
            left += block.size.x - width;
        }
        const float baseline =
            place(top + m.ascent + static_cast<float>(lineIndex) * m.lineAdvance);
        for (std::size_t i = 0; i < line.size(); ++i) {
            // Advances for blanks too, before the skip below; otherwise later characters would get
            // the wrong glyphs.
            const Impl::Glyph& glyph = *(*glyphs)[next++];
            if (glyph.width == 0 || glyph.height == 0) {
                continue;
            }
            // Only the pen and the baseline are snapped. At ratio 1 the glyph offsets are whole
            // pixels already, so texels land exactly on pixels.
            const glm::vec2 origin{place(left + pens[i]) + static_cast<float>(glyph.x0) * ratio,
                                   baseline + static_cast<float>(glyph.y0) * ratio};
            const glm::vec2 extent{static_cast<float>(glyph.width),
                                   static_cast<float>(glyph.height)};
            const glm::vec2 atlasPos{static_cast<float>(glyph.atlasX),
                                     static_cast<float>(glyph.atlasY)};
            quads.push_back({origin, origin + extent * ratio, atlasPos / atlasSize,
                             (atlasPos + extent) / atlasSize});
        }
    }
}

glm::ivec2 Font::AtlasSize() const {
    return {kAtlasWidth, impl_->atlasHeight};
}

// The reference stays valid for the Font's lifetime, but Layout may grow the buffer, so do not
// keep its data pointer across that call.
const std::vector<std::uint8_t>& Font::AtlasPixels() const {
    return impl_->pixels;
}

std::uint64_t Font::AtlasGeneration() const {
    return impl_->generation;
}

std::pair<int, int> Font::AtlasDirtyRows() const {
    return {impl_->dirtyFirst, impl_->dirtyLast};
}

// Call this after uploading the dirty rows; until then later changes keep widening the same range.
void Font::MarkAtlasUploaded() {
    impl_->dirtyFirst = 0;
    impl_->dirtyLast = 0;
}

std::u32string Font::DecodeUtf8(std::string_view utf8) {
    std::u32string out;
    // A code point takes at least one byte, so the byte count is an upper bound and the string
    // does not reallocate.
    out.reserve(utf8.size());
    for (std::size_t i = 0; i < utf8.size();) {
        const TextCodec::Decoded next = TextCodec::DecodeUtf8(utf8, i);
        // Each byte of a broken sequence shows as one replacement glyph.
        out.push_back(next.wellFormed ? next.codePoint : kReplacement);
        // A bad sequence advances by one byte only, so decoding picks up again at the next valid
        // character instead of swallowing it.
        i += next.wellFormed ? next.length : 1;
    }
    return out;
}

}  // namespace pz
