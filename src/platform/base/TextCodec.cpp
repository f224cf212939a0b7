/*
 * Stateless helpers for UTF-8, Base64, escaping, integers and splitting. DecodeUtf8 takes one
 * character at a time and reports how many bytes it used, which EscapeControls relies on to walk a
 * text that may be malformed. The parsers report bad input in their result instead of throwing.
 */
#include "platform/base/TextCodec.h"

#include <limits>

namespace pz {

namespace {

constexpr char kBase64Alphabet[] =
    "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

bool IsContinuation(unsigned char byte) {
    return (byte & 0xC0) == 0x80;
}

}  // namespace

// `at` must be inside the text. The length returned is at least 1 even for malformed input, so a
// caller that steps by it always moves on.
TextCodec::Decoded TextCodec::DecodeUtf8(std::string_view utf8, std::size_t at) {
    const auto lead = static_cast<unsigned char>(utf8[at]);
    if (lead < 0x80) {
        return {lead, 1, true};
    }
    std::size_t length = 0;
    char32_t codePoint = 0;
    // The lowest code point that needs this many bytes. It catches overlong forms: C0 80 decodes
    // to 0, which is below 0x80 and so not well formed.
    char32_t smallest = 0;
    if ((lead & 0xE0) == 0xC0) {
        length = 2;
        codePoint = lead & 0x1F;
        smallest = 0x80;
    } else if ((lead & 0xF0) == 0xE0) {
        length = 3;
        codePoint = lead & 0x0F;
        smallest = 0x800;
    } else if ((lead & 0xF8) == 0xF0) {
        length = 4;
        codePoint = lead & 0x07;
        smallest = 0x10000;
    } else {
        // A stray continuation byte or a lead byte no encoder writes.
        return {lead, 1, false};
    }
    std::size_t taken = 1;
    // Stops before the first byte that doesn't continue the sequence, so a cut-off character
    // doesn't swallow the next one: E2 82 41 takes two bytes and leaves the "A" for the next call.
    while (taken < length && at + taken < utf8.size() &&
           IsContinuation(static_cast<unsigned char>(utf8[at + taken]))) {
        codePoint = codePoint << 6 | (static_cast<unsigned char>(utf8[at + taken]) & 0x3F);
        ++taken;
    }
    // Surrogates and values past the end of Unicode are refused even when their bytes are
    // complete.
    const bool wellFormed = taken == length && codePoint >= smallest && codePoint <= 0x10FFFF &&
                            !(codePoint >= 0xD800 && codePoint <= 0xDFFF);
    return {codePoint, taken, wellFormed};
}

std::string TextCodec::Base64Encode(std::string_view bytes) {
    std::string out;
    // Four characters for each group of three bytes, a started one included: 4 bytes give 6 / 3 *
    // 4 = 8.
    out.reserve((bytes.size() + 2) / 3 * 4);
    std::size_t i = 0;
    for (; i + 3 <= bytes.size(); i += 3) {
        // Three bytes make 24 bits, read as four 6-bit indexes: "Man" is 0x4D616E, giving 19, 22,
        // 5, 46 and so "TWFu".
        const std::uint32_t group = static_cast<unsigned char>(bytes[i]) << 16 |
                                    static_cast<unsigned char>(bytes[i + 1]) << 8 |
                                    static_cast<unsigned char>(bytes[i + 2]);
        out += kBase64Alphabet[(group >> 18) & 0x3F];
        out += kBase64Alphabet[(group >> 12) & 0x3F];
        out += kBase64Alphabet[(group >> 6) & 0x3F];
        out += kBase64Alphabet[group & 0x3F];
    }
    const std::size_t rest = bytes.size() - i;
    // One or two bytes are left over; the missing bits are zero and "=" fills the group. "M" alone
    // gives "TQ==".
    if (rest > 0) {
        std::uint32_t group = static_cast<unsigned char>(bytes[i]) << 16;
        if (rest == 2) {
            group |= static_cast<unsigned char>(bytes[i + 1]) << 8;
        }
        out += kBase64Alphabet[(group >> 18) & 0x3F];
        out += kBase64Alphabet[(group >> 12) & 0x3F];
        out += rest == 2 ? kBase64Alphabet[(group >> 6) & 0x3F] : '=';
        out += '=';
    }
    return out;
}

std::string TextCodec::EscapeControls(std::string_view text) {
    static constexpr char kHex[] = "0123456789abcdef";
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size();) {
        const Decoded next = DecodeUtf8(text, i);
        const bool control =
            next.codePoint < 0x20 || (next.codePoint >= 0x7F && next.codePoint <= 0x9F);
        // Malformed bytes and control characters are written byte by byte in hex, so U+0085,
        // stored as C2 85, becomes \xc2\x85. Everything else is copied as it is.
        if (next.wellFormed && !control) {
            out.append(text.substr(i, next.length));
        } else {
            for (std::size_t k = i; k < i + next.length; ++k) {
                const auto byte = static_cast<unsigned char>(text[k]);
                out += "\\x";
                out += kHex[byte >> 4];
                out += kHex[byte & 0x0F];
            }
        }
        i += next.length;
    }
    return out;
}

bool TextCodec::IsSpace(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
}

// Accepts one optional sign and decimal digits with spaces around them. Empty text, a lone sign or
// anything between the digits gives nullopt.
std::optional<std::int32_t> TextCodec::ParseInt32(std::string_view text) {
    std::size_t begin = 0;
    std::size_t end = text.size();
    while (begin < end && IsSpace(text[begin])) {
        ++begin;
    }
    while (end > begin && IsSpace(text[end - 1])) {
        --end;
    }
    bool negative = false;
    if (begin < end && (text[begin] == '+' || text[begin] == '-')) {
        negative = text[begin] == '-';
        ++begin;
    }
    if (begin == end) {
        return std::nullopt;
    }
    // The magnitude of the int32 minimum is one more than the maximum.
    constexpr std::int64_t kLimit =
        -static_cast<std::int64_t>(std::numeric_limits<std::int32_t>::min());
    std::int64_t magnitude = 0;
    for (std::size_t i = begin; i < end; ++i) {
        const char c = text[i];
        if (c < '0' || c > '9') {
            return std::nullopt;
        }
        magnitude = magnitude * 10 + (c - '0');
        // Checked after each digit, so the magnitude is at most 2147483648 before the next step
        // and the 64-bit product can't overflow, however long the text.
        if (magnitude > kLimit) {
            return std::nullopt;
        }
    }
    // 2147483648 fits only with a minus sign.
    if (!negative && magnitude == kLimit) {
        return std::nullopt;
    }
    return static_cast<std::int32_t>(negative ? -magnitude : magnitude);
}

// Empty fields are kept: "a,,b" gives "a", "" and "b", a separator at the end adds an empty field,
// and an empty text gives one empty field.
std::vector<std::string> TextCodec::Split(std::string_view text, char separator) {
    std::vector<std::string> fields;
    std::size_t start = 0;
    while (true) {
        const std::size_t at = text.find(separator, start);
        if (at == std::string_view::npos) {
            fields.emplace_back(text.substr(start));
            return fields;
        }
        fields.emplace_back(text.substr(start, at - start));
        start = at + 1;
    }
}

}  // namespace pz
