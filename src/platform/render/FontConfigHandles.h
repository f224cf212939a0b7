#pragma once

#include <fontconfig/fontconfig.h>

#include <memory>
#include <optional>

#include "platform/render/FontLookup.h"

namespace pz::fontconfig {

struct PatternDeleter {
    void operator()(FcPattern* pattern) const { FcPatternDestroy(pattern); }
};
using Pattern = std::unique_ptr<FcPattern, PatternDeleter>;

struct FontSetDeleter {
    void operator()(FcFontSet* set) const { FcFontSetDestroy(set); }
};
using FontSet = std::unique_ptr<FcFontSet, FontSetDeleter>;

// A font configuration of our own, destroyed after use: the library's shared
// default configuration would stay allocated until exit (reported as a leak
// by every leak checker).
struct ConfigDeleter {
    void operator()(FcConfig* config) const { FcConfigDestroy(config); }
};
using Config = std::unique_ptr<FcConfig, ConfigDeleter>;

// The font reads TrueType and OpenType outlines; an outline face of another
// format (Type 1, say) would load as nothing and leave every text blank.
bool IsReadableFormat(const FcPattern& face);

// `face` as a file to try, or nothing when the configuration names no file.
std::optional<FontCandidate> CandidateOf(const FcPattern& face);

// The configuration's faces for `pattern` (substituted here), best first;
// `trim` leaves out faces that add no character to the better ones.
FontSet Sort(FcConfig* config, FcPattern& pattern, bool trim);

}  // namespace pz::fontconfig
