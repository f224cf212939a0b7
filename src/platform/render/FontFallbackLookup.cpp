/*
 * Answers per-character questions by walking one sorted list of faces from the front. FaceFor
 * triggers Load on the first call; later calls reuse the list kept in Impl, so the order fixed by
 * that single sort decides which face wins for every character.
 */
#include "platform/render/FontFallbackLookup.h"

#include "platform/render/FontConfigHandles.h"

namespace pz {

struct FontFallbackLookup::Impl {
    std::string family;
    bool loaded = false;
    fontconfig::Config config;
    fontconfig::FontSet sorted;  // every face of the configuration, best for `family` first

    void Load() {
        // Set before anything can fail, so a failed load is not repeated: `sorted` stays null and
        // later questions find nothing.
        loaded = true;
        config.reset(FcInitLoadConfigAndFonts());
        fontconfig::Pattern pattern(FcPatternCreate());
        if (!config || !pattern) {
            return;
        }
        FcPatternAddString(pattern.get(), FC_FAMILY,
                           reinterpret_cast<const FcChar8*>(family.c_str()));
        FcPatternAddInteger(pattern.get(), FC_WEIGHT, FC_WEIGHT_REGULAR);
        FcPatternAddInteger(pattern.get(), FC_SLANT, FC_SLANT_ROMAN);
        // Untrimmed: a face that only adds characters the better ones
        // already have is still the one for a character they lack.
        sorted = fontconfig::Sort(config.get(), *pattern, false);
    }
};

FontFallbackLookup::FontFallbackLookup(std::string family) : impl_(std::make_unique<Impl>()) {
    impl_->family = family.empty() ? "sans-serif" : std::move(family);
}

FontFallbackLookup::~FontFallbackLookup() = default;

std::optional<FontCandidate> FontFallbackLookup::FaceFor(char32_t codePoint) {
    if (!impl_->loaded) {
        impl_->Load();
    }
    const FcFontSet* sorted = impl_->sorted.get();
    for (int i = 0; sorted != nullptr && i < sorted->nfont; ++i) {
        const FcPattern& face = *sorted->fonts[i];
        FcCharSet* charset = nullptr;
        // A face that records no character set is passed over like one without the character.
        if (FcPatternGetCharSet(&face, FC_CHARSET, 0, &charset) != FcResultMatch ||
            FcCharSetHasChar(charset, static_cast<FcChar32>(codePoint)) == FcFalse) {
            continue;
        }
        // CandidateOf can refuse a face that has the character, a bitmap face for example, so the
        // search goes on.
        if (std::optional<FontCandidate> candidate = fontconfig::CandidateOf(face)) {
            return candidate;
        }
    }
    return std::nullopt;
}

}  // namespace pz
