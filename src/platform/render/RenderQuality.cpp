/*
 * Maps quality levels to drawing settings and converts between levels, preferences and their
 * names, keeping no state. The names are spelled only in the QualityName overload for levels; the
 * overload for preferences reaches them through PinnedLevel, and ParseQualityPreference compares
 * with the result, so naming and parsing cannot drift apart.
 */
#include "platform/render/RenderQuality.h"

#include <algorithm>
#include <array>
#include <cctype>

namespace pz {

RenderQuality RenderQuality::For(QualityLevel level) {
    switch (level) {
        case QualityLevel::Low:
            // Positional, in the order of the struct's fields. A scale of 0.5 turns a 1280x720
            // window into a 640x360 world, a quarter of the pixels.
            return {0, true, 0.5f, 1};
        case QualityLevel::Medium:
            return {2, false, 0.75f, 1};
        case QualityLevel::High:
            // Leaves for the return below the switch, which also gives a value outside the enum
            // the full picture.
            break;
    }
    return {4, false, 1.0f, 4};
}

RenderQuality RenderQuality::WithoutMsaa() const {
    RenderQuality quality = *this;
    quality.msaaSamples = 0;
    // Something must still smooth the edges: Medium becomes {0, true, 0.75, 1}, keeping its scale
    // and shadow lookups.
    quality.smoothPass = true;
    return quality;
}

std::string_view QualityName(QualityLevel level) {
    switch (level) {
        case QualityLevel::Low:
            return "low";
        case QualityLevel::Medium:
            return "medium";
        case QualityLevel::High:
            break;
    }
    return "high";
}

std::string_view QualityName(QualityPreference preference) {
    const std::optional<QualityLevel> level = PinnedLevel(preference);
    return level ? QualityName(*level) : "auto";
}

std::optional<QualityPreference> ParseQualityPreference(std::string_view text) {
    constexpr std::array<QualityPreference, 4> kAll{QualityPreference::Auto, QualityPreference::Low,
                                                    QualityPreference::Medium,
                                                    QualityPreference::High};
    for (const QualityPreference preference : kAll) {
        // The match is exact and case-sensitive: "low" parses, "Low" does not.
        if (text == QualityName(preference)) {
            return preference;
        }
    }
    return std::nullopt;
}

std::optional<QualityLevel> PinnedLevel(QualityPreference preference) {
    switch (preference) {
        case QualityPreference::Low:
            return QualityLevel::Low;
        case QualityPreference::Medium:
            return QualityLevel::Medium;
        case QualityPreference::High:
            return QualityLevel::High;
        case QualityPreference::Auto:
            break;
    }
    return std::nullopt;
}

QualityLevel StepDown(QualityLevel level) {
    // Saturates at the bottom: Low stays Low.
    return level == QualityLevel::High ? QualityLevel::Medium : QualityLevel::Low;
}

QualityLevel StepUp(QualityLevel level) {
    return level == QualityLevel::Low ? QualityLevel::Medium : QualityLevel::High;
}

bool IsSoftwareRenderer(std::string_view glRenderer) {
    std::string lower(glRenderer);
    // The lambda takes unsigned char because std::tolower is undefined for negative values, which
    // a plain char may hold.
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    constexpr std::array<std::string_view, 4> kSoftware{"llvmpipe", "softpipe", "swrast",
                                                        "software"};
    return std::any_of(kSoftware.begin(), kSoftware.end(), [&](std::string_view name) {
        // A substring is enough, since the driver may put other text around the name.
        return lower.find(name) != std::string::npos;
    });
}

}  // namespace pz
