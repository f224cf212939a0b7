#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace pz {

// How much of the picture a frame pays for. `High` is the full picture;
// `Low` is what a software renderer draws at 60 frames a second in motion.
enum class QualityLevel { Low, Medium, High };

// What the player asked for: a level, or `Auto` to let the renderer choose.
enum class QualityPreference { Auto, Low, Medium, High };

// What one level draws. The interface is always drawn at the window's own
// resolution; only the world is scaled.
struct RenderQuality {
    int msaaSamples = 4;      // asked of the offscreen target; 0: none
    bool smoothPass = false;  // the edge-smoothing pass over the world, where no MSAA smooths
    float worldScale = 1.0f;  // of the window's size, for the world's own target
    int shadowTaps = 4;       // comparison lookups per shaded sample: 4 or 1

    static RenderQuality For(QualityLevel level);
    // The same level without multisampling (the driver granted more
    // samples than asked, which would cost as much as `High`): smoothed by
    // the pass instead.
    RenderQuality WithoutMsaa() const;

    bool operator==(const RenderQuality&) const = default;
};

std::string_view QualityName(QualityLevel level);
std::string_view QualityName(QualityPreference preference);
// "auto", "low", "medium", "high"; nullopt for anything else.
std::optional<QualityPreference> ParseQualityPreference(std::string_view text);
// The fixed level of a pinned preference, nullopt for `Auto`.
std::optional<QualityLevel> PinnedLevel(QualityPreference preference);
QualityLevel StepDown(QualityLevel level);
QualityLevel StepUp(QualityLevel level);
// Whether the GL_RENDERER string names a renderer that rasterises on the
// CPU (those start at `Low`).
bool IsSoftwareRenderer(std::string_view glRenderer);

}  // namespace pz
