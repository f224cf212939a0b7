#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace pz {

// Whole numbers written the way a language groups their digits: 3,250 in
// English, 3.250 in German, 3 250 in French (with a narrow no-break space,
// as French typography has it). The game's own table rather than the
// system's locales, which are often not installed for the language shown.
class NumberFormat {
  public:
    // The grouping of `language` ("de", "pt_BR", "sr@latin"): its own entry,
    // else its base language's, else English.
    explicit NumberFormat(std::string_view language = "en");

    std::string Format(std::int64_t value) const;
    const std::string& GroupSeparator() const { return group_; }

  private:
    std::string group_;
    std::string minus_ = "-";
};

}  // namespace pz
