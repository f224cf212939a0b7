#include "platform/ui/LocalizedString.h"

#include "platform/ui/Localization.h"

namespace pz {

LocalizedString::LocalizedString(const Localization& table, std::string key)
    : table_(&table), key_(std::move(key)) {}

const std::string& LocalizedString::GetLocalizedString() const {
    return table_ != nullptr ? table_->Get(key_) : key_;
}

}  // namespace pz
