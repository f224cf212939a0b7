#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>

namespace pz {

class Localization;

// A reference to one entry of a string table, e.g. a button's label: it
// keeps the key and reads the text in whatever language the table has now.
class LocalizedString {
  public:
    LocalizedString() = default;
    // `table` is not owned and must outlive the string.
    explicit LocalizedString(const Localization& table, std::string key = {});

    void SetTable(const Localization& table) { table_ = &table; }
    void SetKey(std::string key) { key_ = std::move(key); }
    const std::string& Key() const { return key_; }
    bool IsEmpty() const { return key_.empty(); }

    // The text in the table's current language; the key itself without a table.
    const std::string& GetLocalizedString() const;
    // The text with {0}, {1}... filled in.
    std::string GetFormatted(std::initializer_list<std::string_view> args) const;
    // `n` grouped as the table's language writes numbers; plain digits without a table.
    std::string FormatNumber(std::int64_t n) const;
    // The form for the count `n`, {0} the grouped number; the key without a table.
    std::string GetCounted(std::int64_t n) const;

  private:
    const Localization* table_ = nullptr;
    std::string key_;
};

}  // namespace pz
