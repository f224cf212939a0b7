#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace pz {

// Small text conversions shared by the network code and the settings file.
class TextCodec {
public:
    TextCodec() = delete;

    // Standard Base64 alphabet with '=' padding (RFC 4648, section 4).
    static std::string Base64Encode(std::string_view bytes);

    // A decimal 32-bit integer with an optional '+' or '-' directly before the
    // digits and optional white space (space, tab, line feed, carriage return,
    // vertical tab, form feed) around it. Anything else, an empty text or a
    // value outside the int32 range gives nullopt.
    static std::optional<std::int32_t> ParseInt32(std::string_view text);

    // Splits at every separator. Empty fields are kept, so "a,,b" gives three
    // fields and "" gives one empty field.
    static std::vector<std::string> Split(std::string_view text, char separator);

    // True for the white space ParseInt32 skips.
    static bool IsSpace(char c);
};

}  // namespace pz
