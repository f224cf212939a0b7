#include "platform/ui/NumberFormat.h"

#include <array>
#include <utility>

namespace pz {

namespace {

constexpr const char* kNarrowNoBreakSpace = "\u202f";
constexpr const char* kNoBreakSpace = "\u00a0";

// Languages whose thousands are not parted by a comma. The languages the
// game ships must be here (or use the comma); others are a courtesy for
// catalogues translators add.
constexpr std::array<std::pair<std::string_view, const char*>, 16> kGroups = {{
    {"de", "."},
    {"de_CH", "\u2019"},
    {"fr", kNarrowNoBreakSpace},
    {"fr_CH", kNarrowNoBreakSpace},
    {"es", "."},
    {"it", "."},
    {"nl", "."},
    {"pt", kNoBreakSpace},
    {"pt_BR", "."},
    {"da", "."},
    {"tr", "."},
    {"id", "."},
    {"ru", kNoBreakSpace},
    {"pl", kNoBreakSpace},
    {"cs", kNoBreakSpace},
    {"sv", kNoBreakSpace},
}};

const char* GroupOf(std::string_view language) {
    for (const auto& [code, group] : kGroups) {
        if (code == language) {
            return group;
        }
    }
    return nullptr;
}

}  // namespace

NumberFormat::NumberFormat(std::string_view language) {
    const std::string_view base = language.substr(0, language.find_first_of("_@."));
    const std::string_view territory = language.substr(0, language.find_first_of("@."));
    const char* group = GroupOf(territory);
    group_ = group != nullptr ? group : GroupOf(base) != nullptr ? GroupOf(base) : ",";
}

std::string NumberFormat::Format(std::int64_t value) const {
    // Through the unsigned value, so the most negative number has a magnitude.
    const bool negative = value < 0;
    std::uint64_t magnitude =
        negative ? ~static_cast<std::uint64_t>(value) + 1 : static_cast<std::uint64_t>(value);
    std::string digits = std::to_string(magnitude);
    std::string out = negative ? minus_ : "";
    for (std::size_t i = 0; i < digits.size(); ++i) {
        if (i > 0 && (digits.size() - i) % 3 == 0) {
            out += group_;
        }
        out += digits[i];
    }
    return out;
}

}  // namespace pz
