/*
 * Looks the text up again on each call instead of storing it; while no table is set, the getters
 * fall back to the key or to plain digits.
 */
#include "platform/ui/LocalizedString.h"

#include "platform/ui/Localization.h"

namespace pz {

LocalizedString::LocalizedString(const Localization& table, std::string key)
    : table_(&table), key_(std::move(key)) {}

// Without a table the reference is to key_ itself, so a later SetKey changes the text behind it.
const std::string& LocalizedString::GetLocalizedString() const {
    return table_ != nullptr ? table_->Get(key_) : key_;
}

std::string LocalizedString::GetFormatted(std::initializer_list<std::string_view> args) const {
    return Localization::Format(GetLocalizedString(), args);
}

std::string LocalizedString::GetCounted(std::int64_t n) const {
    return table_ != nullptr ? table_->GetCounted(key_, n) : key_;
}

std::string LocalizedString::FormatNumber(std::int64_t n) const {
    return table_ != nullptr ? table_->FormatNumber(n) : std::to_string(n);
}

}  // namespace pz
