#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace pz {

struct FontRequest;

// One face file worth trying for a cut of the interface typeface.
struct FontCandidate {
    std::filesystem::path file;
    int index = 0;           // the face within a font collection
    std::string family;      // as the font configuration names it; empty for a fixed file
    bool preferred = false;  // one of the families asked for by name
};

// The files to try for the regular or the bold cut of `request`, best first:
// the font configuration's faces of the preferred families, its choice for
// the fallback family, then the request's fixed file. Files the font
// configuration names are not checked here; the font reads them.
std::vector<FontCandidate> FindFontCandidates(const FontRequest& request, bool bold);

}  // namespace pz
