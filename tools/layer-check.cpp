// Checks that every #include "..." under a source folder goes only where the
// layer table allows. The table is the one in docs/ARCHITECTURE.md, between
// the markers <!-- layers:begin --> and <!-- layers:end -->: each row names a
// folder and the folders it may include, so the document and the check can
// never disagree.
//
//   plazora-layer-check ARCHITECTURE.md SOURCE_ROOT
//
// Prints one line per include that breaks the table (file:line: what and
// why) and exits 1 if there was any; 0 when everything conforms; 2 when the
// table cannot be read.

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

struct Layer {
    std::string folder;
    std::set<std::string> mayInclude;
};

std::string Trim(const std::string& text) {
    const auto begin = text.find_first_not_of(" \t`");
    if (begin == std::string::npos)
        return {};
    const auto end = text.find_last_not_of(" \t`");
    return text.substr(begin, end - begin + 1);
}

std::vector<std::string> SplitList(const std::string& cell) {
    std::vector<std::string> items;
    std::stringstream stream(cell);
    std::string item;
    while (std::getline(stream, item, ',')) {
        item = Trim(item);
        if (!item.empty() && item != "-" && item != "—")
            items.push_back(item);
    }
    return items;
}

// Rows look like: | `platform/scene` | `platform/base` | what it holds |
std::optional<std::vector<Layer>> ReadTable(const fs::path& document) {
    std::ifstream in(document);
    if (!in)
        return std::nullopt;
    std::vector<Layer> layers;
    bool inside = false;
    std::string line;
    while (std::getline(in, line)) {
        if (line.find("<!-- layers:begin -->") != std::string::npos) {
            inside = true;
        } else if (line.find("<!-- layers:end -->") != std::string::npos) {
            inside = false;
        } else if (inside && line.starts_with("|")) {
            std::vector<std::string> cells;
            std::stringstream row(line.substr(1));
            std::string cell;
            while (std::getline(row, cell, '|'))
                cells.push_back(Trim(cell));
            if (cells.size() < 2 || cells[0].empty() || cells[0] == "folder" ||
                cells[0].find_first_not_of("-: ") == std::string::npos) {
                continue;  // header or rule
            }
            Layer layer{cells[0], {}};
            for (const std::string& target : SplitList(cells[1]))
                layer.mayInclude.insert(target);
            layers.push_back(std::move(layer));
        }
    }
    if (layers.empty())
        return std::nullopt;
    return layers;
}

// The most specific folder of the table that holds `path` (relative to the
// source root), or nullptr.
const Layer* LayerOf(const std::vector<Layer>& layers, const std::string& path) {
    const Layer* best = nullptr;
    for (const Layer& layer : layers) {
        const bool holds = path.starts_with(layer.folder + "/");
        if (holds && (best == nullptr || layer.folder.size() > best->folder.size()))
            best = &layer;
    }
    return best;
}

// The path of a quoted include on this line, or nothing. (A hand-written
// scan: std::regex trips a false warning of GCC 12 in sanitized builds.)
std::optional<std::string> QuotedInclude(const std::string& line) {
    std::size_t at = line.find_first_not_of(" \t");
    if (at == std::string::npos || line[at] != '#')
        return std::nullopt;
    at = line.find_first_not_of(" \t", at + 1);
    if (at == std::string::npos || line.compare(at, 7, "include") != 0)
        return std::nullopt;
    at = line.find_first_not_of(" \t", at + 7);
    if (at == std::string::npos || line[at] != '"')
        return std::nullopt;
    const std::size_t end = line.find('"', at + 1);
    if (end == std::string::npos)
        return std::nullopt;
    return line.substr(at + 1, end - at - 1);
}

bool IsSource(const fs::path& path) {
    const std::string ext = path.extension().string();
    return ext == ".h" || ext == ".cpp" || ext == ".glsl" || ext == ".inc";
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::cerr << "usage: plazora-layer-check ARCHITECTURE.md SOURCE_ROOT\n";
        return 2;
    }
    const auto layers = ReadTable(argv[1]);
    if (!layers) {
        std::cerr << argv[1]
                  << ": no layer table between <!-- layers:begin --> and <!-- layers:end -->\n";
        return 2;
    }
    const fs::path root = argv[2];
    std::vector<fs::path> files;
    for (const auto& entry : fs::recursive_directory_iterator(root)) {
        if (entry.is_regular_file() && IsSource(entry.path()))
            files.push_back(entry.path());
    }
    std::sort(files.begin(), files.end());
    int broken = 0;
    for (const fs::path& file : files) {
        const std::string relative = fs::relative(file, root).generic_string();
        const Layer* from = LayerOf(*layers, relative);
        std::ifstream in(file);
        std::string line;
        for (int number = 1; std::getline(in, line); ++number) {
            const std::optional<std::string> included = QuotedInclude(line);
            if (!included)
                continue;
            const std::string& target = *included;
            if (from == nullptr) {
                std::cerr << file.string() << ":" << number << ": " << relative
                          << " lies in no folder of the layer table\n";
                ++broken;
                break;
            }
            const Layer* to = LayerOf(*layers, target);
            if (to == nullptr) {
                if (target.find('/') == std::string::npos)
                    continue;  // a file beside it
                std::cerr << file.string() << ":" << number << ": includes \"" << target
                          << "\", which lies in no folder of the layer table\n";
                ++broken;
                continue;
            }
            if (to == from || from->mayInclude.count(to->folder) != 0)
                continue;
            std::cerr << file.string() << ":" << number << ": " << from->folder
                      << " may not include " << to->folder << " (\"" << target << "\")\n";
            ++broken;
        }
    }
    if (broken != 0) {
        std::cerr << broken << " include(s) break the layer table in " << argv[1] << "\n";
        return 1;
    }
    std::cout << files.size() << " files follow the layer table\n";
    return 0;
}
