// Encodes header texts (subject, display names, file names) so that any character survives.
#include "mail/header_encoding.h"

#include <array>
#include <cstdint>

namespace mail {
namespace {

// Makes header text pure ASCII: encodeHeaderWord passes plain text through and cuts the rest into
// base64 encoded words, and mailbox builds on it to join a display name to an address.
constexpr std::string_view kAlphabet =
    "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

std::string base64(std::string_view bytes) {
    std::string out;
    out.reserve((bytes.size() + 2) / 3 * 4);
    for (std::size_t i = 0; i < bytes.size(); i += 3) {
        // Three bytes become four characters; "M" alone gives "TQ==". The casts to unsigned keep a
        // byte above 0x7f from being sign-extended over the rest of the block.
        std::uint32_t block = static_cast<std::uint8_t>(bytes[i]) << 16;
        if (i + 1 < bytes.size())
            block |= static_cast<std::uint8_t>(bytes[i + 1]) << 8;
        if (i + 2 < bytes.size())
            block |= static_cast<std::uint8_t>(bytes[i + 2]);
        out += kAlphabet[(block >> 18) & 63];
        out += kAlphabet[(block >> 12) & 63];
        out += i + 1 < bytes.size() ? kAlphabet[(block >> 6) & 63] : '=';
        out += i + 2 < bytes.size() ? kAlphabet[block & 63] : '=';
    }
    return out;
}

bool plainAscii(std::string_view text) {
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        // Control characters, line breaks and tabs included, also force encoding.
        if (byte < 0x20 || byte > 0x7e)
            return false;
    }
    // "=?" would be read as the start of an encoded word.
    return text.find("=?") == std::string_view::npos;
}

// Length of the UTF-8 sequence a lead byte starts (1 for a stray byte, kept as it is).
std::size_t sequenceLength(unsigned char lead) {
    // The tests must run from the highest value down, since 0xf0 is also above 0xe0 and 0xc0. "ç"
    // starts with 0xc3 and gives 2.
    if (lead >= 0xf0)
        return 4;
    if (lead >= 0xe0)
        return 3;
    if (lead >= 0xc0)
        return 2;
    return 1;
}

}  // namespace

std::string encodeHeaderWord(std::string_view text) {
    if (plainAscii(text)) {
        return std::string(text);
    }
    // 75 characters a word: "=?UTF-8?B?" + "?=" leave 63, i.e. 45 bytes of text.
    constexpr std::size_t kBytesPerWord = 45;
    std::string out;
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = start;
        // Grows the word by whole characters: after 44 ASCII bytes a two-byte "ç" would reach 46,
        // so it opens the next word.
        while (end < text.size()) {
            const std::size_t length = sequenceLength(static_cast<unsigned char>(text[end]));
            if (end + length - start > kBytesPerWord)
                break;
            end += length;
        }
        if (end == start)
            end = std::min(text.size(), start + kBytesPerWord);
        // Folds the header between words; readers drop the white space between adjacent encoded
        // words, so the text joins up again.
        if (!out.empty())
            out += "\r\n ";
        out += "=?UTF-8?B?" + base64(text.substr(start, end - start)) + "?=";
        start = end;
    }
    return out;
}

std::string mailbox(std::string_view displayName, std::string_view address) {
    if (displayName.empty()) {
        return "<" + std::string(address) + ">";
    }
    std::string name = encodeHeaderWord(displayName);
    // Unchanged means plain ASCII, which goes in quotes with '"' and '\' escaped: A "B" becomes "A
    // \"B\"". Encoded words stay unquoted.
    if (name == displayName) {
        std::string quoted = "\"";
        for (const char c : displayName) {
            if (c == '"' || c == '\\')
                quoted += '\\';
            quoted += c;
        }
        name = quoted + "\"";
    }
    return name + " <" + std::string(address) + ">";
}

}  // namespace mail
