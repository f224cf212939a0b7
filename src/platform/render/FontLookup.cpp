#include "platform/render/FontLookup.h"

#include <algorithm>
#include <cctype>
#include <memory>
#include <optional>

#include "platform/render/Font.h"
#include "platform/render/FontConfigHandles.h"

namespace pz {

namespace {

using fontconfig::Config;
using fontconfig::FontSet;
using fontconfig::Pattern;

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
    if (!pattern || config == nullptr) {
        return std::nullopt;
    }
    FcPatternAddString(pattern.get(), FC_FAMILY, reinterpret_cast<const FcChar8*>(family.c_str()));
    FcPatternAddInteger(pattern.get(), FC_WEIGHT, bold ? FC_WEIGHT_BOLD : FC_WEIGHT_REGULAR);
    FcPatternAddInteger(pattern.get(), FC_SLANT, FC_SLANT_ROMAN);
    const FontSet sorted = fontconfig::Sort(config, *pattern, true);
    for (int i = 0; sorted && i < sorted->nfont; ++i) {
        const FcPattern& face = *sorted->fonts[i];
        // The first face the font can read stands for the family: a
        // configuration whose best choice is in another format still leads
        // to a face that draws.
        std::optional<FontCandidate> candidate = fontconfig::CandidateOf(face);
        if (!candidate) {
            continue;
        }
        int weight = FC_WEIGHT_REGULAR;
        FcPatternGetInteger(&face, FC_WEIGHT, 0, &weight);
        if (exact && (!HasFamily(face, family) || (bold && weight < FC_WEIGHT_DEMIBOLD))) {
            return std::nullopt;
        }
        candidate->preferred = exact;
        return candidate;
    }
    return std::nullopt;
}

}  // namespace

namespace fontconfig {

bool IsReadableFormat(const FcPattern& face) {
    FcChar8* format = nullptr;
    if (FcPatternGetString(&face, FC_FONTFORMAT, 0, &format) != FcResultMatch) {
        return true;  // an older configuration that does not say: let the font try
    }
    const std::string_view name = reinterpret_cast<const char*>(format);
    return name == "TrueType" || name == "CFF";
}

std::optional<FontCandidate> CandidateOf(const FcPattern& face) {
    FcChar8* file = nullptr;
    FcBool outline = FcTrue;
    FcPatternGetBool(&face, FC_OUTLINE, 0, &outline);
    if (FcPatternGetString(&face, FC_FILE, 0, &file) != FcResultMatch || outline == FcFalse ||
        !IsReadableFormat(face)) {
        return std::nullopt;
    }
    FontCandidate candidate;
    candidate.file = reinterpret_cast<const char*>(file);
    FcPatternGetInteger(&face, FC_INDEX, 0, &candidate.index);
    FcChar8* name = nullptr;
    if (FcPatternGetString(&face, FC_FAMILY, 0, &name) == FcResultMatch) {
        candidate.family = reinterpret_cast<const char*>(name);
    }
    return candidate;
}

FontSet Sort(FcConfig* config, FcPattern& pattern, bool trim) {
    if (config == nullptr || FcConfigSubstitute(config, &pattern, FcMatchPattern) == FcFalse) {
        return nullptr;
    }
    FcDefaultSubstitute(&pattern);
    FcResult result = FcResultNoMatch;
    return FontSet(FcFontSort(config, &pattern, trim ? FcTrue : FcFalse, nullptr, &result));
}

}  // namespace fontconfig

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
