#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace pz {

// A catalogue's plural rule, the C-like expression of its "Plural-Forms"
// header ("nplurals=3; plural=(n==1 ? 0 : n%10>=2 && n%10<=4 ? 1 : 2);"),
// so a new language brings its own rule without code.
class PluralRule {
  public:
    // English: one form for 1, the other for every other number.
    PluralRule();
    ~PluralRule();
    PluralRule(PluralRule&&) noexcept;
    PluralRule& operator=(PluralRule&&) noexcept;

    // The rule of a Plural-Forms value; nothing (and `error` says why) when
    // it cannot be read.
    static std::optional<PluralRule> Parse(std::string_view header, std::string* error = nullptr);

    int FormCount() const { return forms_; }
    // The form for `n`, always within [0, FormCount()).
    int FormFor(unsigned long n) const;

    struct Node;

  private:
    PluralRule(int forms, std::unique_ptr<Node> expression);

    int forms_ = 2;
    std::unique_ptr<Node> expression_;
};

}  // namespace pz
