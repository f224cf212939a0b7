#pragma once

#include <string>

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

  private:
    const Localization* table_ = nullptr;
    std::string key_;
};

}  // namespace pz
