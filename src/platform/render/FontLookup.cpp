#include "platform/render/FontLookup.h"

#include <fontconfig/fontconfig.h>

#include <algorithm>
#include <cctype>
#include <memory>
#include <optional>

#include "platform/render/Font.h"

namespace pz {

namespace {

struct PatternDeleter {
    void operator()(FcPattern* pattern) const { FcPatternDestroy(pattern); }
};
using Pattern = std::unique_ptr<FcPattern, PatternDeleter>;

// A font configuration of our own for one lookup, destroyed after it: the
// library's shared default configuration would stay allocated until exit
// (reported as a leak by every leak checker), and the lookup runs once at
// start-up, where loading the configuration costs a few milliseconds.
struct ConfigDeleter {
    void operator()(FcConfig* config) const { FcConfigDestroy(config); }
};
using Config = std::unique_ptr<FcConfig, ConfigDeleter>;

bool SameFamily(std::string_view a, std::string_view b) {
    return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
        return std::tolower(static_cast<unsigned char>(x)) ==
               std::tolower(static_cast<unsigned char>(y));
    });
}

// Whether any of the names the face goes by is `family` (a face may carry
// several, one per language).
bool HasFamily(const FcPattern& face, std::string_view family) {
    FcChar8* name = nullptr;
    for (int i = 0; FcPatternGetString(&face, FC_FAMILY, i, &name) == FcResultMatch; ++i) {
        if (SameFamily(reinterpret_cast<const char*>(name), family)) {
            return true;
        }
    }
    return false;
}

// The font configuration's best outline face for `family` in the cut, or
// nothing when it has none at all. With `exact`, a face of another family
// (the configuration always offers one) or a regular face for the bold cut
// does not count.
std::optional<FontCandidate> Match(FcConfig* config, const std::string& family, bool bold,
                                   bool exact) {
    Pattern pattern(FcPatternCreate());
    if (!pattern) {
        return std::nullopt;
    }
    FcPatternAddString(pattern.get(), FC_FAMILY, reinterpret_cast<const FcChar8*>(family.c_str()));
    FcPatternAddInteger(pattern.get(), FC_WEIGHT, bold ? FC_WEIGHT_BOLD : FC_WEIGHT_REGULAR);
    FcPatternAddInteger(pattern.get(), FC_SLANT, FC_SLANT_ROMAN);
    FcPatternAddBool(pattern.get(), FC_OUTLINE, FcTrue);
    if (config == nullptr || FcConfigSubstitute(config, pattern.get(), FcMatchPattern) == FcFalse) {
        return std::nullopt;
    }
    FcDefaultSubstitute(pattern.get());
    FcResult result = FcResultNoMatch;
    const Pattern face(FcFontMatch(config, pattern.get(), &result));
    FcChar8* file = nullptr;
    if (!face || FcPatternGetString(face.get(), FC_FILE, 0, &file) != FcResultMatch) {
        return std::nullopt;
    }
    int weight = FC_WEIGHT_REGULAR;
    FcPatternGetInteger(face.get(), FC_WEIGHT, 0, &weight);
    if (exact && (!HasFamily(*face, family) || (bold && weight < FC_WEIGHT_DEMIBOLD))) {
        return std::nullopt;
    }
    FontCandidate candidate;
    candidate.file = reinterpret_cast<const char*>(file);
    FcPatternGetInteger(face.get(), FC_INDEX, 0, &candidate.index);
    FcChar8* name = nullptr;
    if (FcPatternGetString(face.get(), FC_FAMILY, 0, &name) == FcResultMatch) {
        candidate.family = reinterpret_cast<const char*>(name);
    }
    candidate.preferred = exact;
    return candidate;
}

}  // namespace

std::vector<FontCandidate> FindFontCandidates(const FontRequest& request, bool bold) {
    std::vector<FontCandidate> candidates;
    const auto add = [&candidates](std::optional<FontCandidate> candidate) {
        const bool known =
            candidate &&
            std::any_of(candidates.begin(), candidates.end(), [&candidate](const FontCandidate& c) {
                return c.file == candidate->file && c.index == candidate->index;
            });
        if (candidate && !known) {
            candidates.push_back(std::move(*candidate));
        }
    };
    const Config config(FcInitLoadConfigAndFonts());
    for (const std::string& family : request.families) {
        add(Match(config.get(), family, bold, true));
    }
    if (!request.fallbackFamily.empty()) {
        add(Match(config.get(), request.fallbackFamily, bold, false));
    }
    const std::filesystem::path& file = bold ? request.boldFile : request.regularFile;
    if (!file.empty()) {
        FontCandidate fixed;
        fixed.file = file;
        add(fixed);
    }
    return candidates;
}

}  // namespace pz
