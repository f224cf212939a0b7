#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace pz {

// Small text conversions shared by the network code, the settings file and
// the messages that quote outside text.
class TextCodec {
  public:
    TextCodec() = delete;

    // Standard Base64 alphabet with '=' padding (RFC 4648, section 4).
    static std::string Base64Encode(std::string_view bytes);

    // One code point of UTF-8 text and the bytes it takes: the one decoder
    // of the game. A byte that starts no well-formed sequence (stray
    // continuation bytes, truncated or overlong sequences, surrogates, values
    // past U+10FFFF) is `wellFormed` false, with the bytes taken for it.
    struct Decoded {
        char32_t codePoint = 0;
        std::size_t length = 1;
        bool wellFormed = false;
    };
    // The sequence starting at `at`, which must lie inside `utf8`.
    static Decoded DecodeUtf8(std::string_view utf8, std::size_t at);

    // The text made safe to print on a terminal inside a message: control
    // characters (C0, DEL and C1, which could move the cursor, retitle the
    // window or start an escape sequence) and bytes that are not well-formed
    // UTF-8 each become \xNN (hex) per byte; everything else is kept as it is.
    static std::string EscapeControls(std::string_view text);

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
