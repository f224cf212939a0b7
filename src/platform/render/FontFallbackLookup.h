#pragma once

#include <memory>
#include <optional>
#include <string>

#include "platform/render/FontLookup.h"

namespace pz {

// Finds the system's faces for characters the interface typeface lacks
// (Japanese, Devanagari, ...): the font configuration's faces for `family`,
// sorted best first, the first whose character set has the character. The
// configuration is loaded at the first question only, so a text the
// typeface covers costs nothing, and kept for the next ones until the
// lookup is destroyed.
class FontFallbackLookup {
  public:
    explicit FontFallbackLookup(std::string family);
    ~FontFallbackLookup();
    FontFallbackLookup(const FontFallbackLookup&) = delete;
    FontFallbackLookup& operator=(const FontFallbackLookup&) = delete;

    // A face that has `codePoint`, or nothing when the system has none.
    std::optional<FontCandidate> FaceFor(char32_t codePoint);

  private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace pz
