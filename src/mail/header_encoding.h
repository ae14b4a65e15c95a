#pragma once

#include <string>
#include <string_view>

// Mail header words that may hold any character (RFC 2047) and the address forms built on them.
namespace mail {

// `text` (UTF-8) unchanged when it is plain printable ASCII, else one or more encoded words
// "=?UTF-8?B?...?=", each at most 75 characters, never splitting a character.
std::string encodeHeaderWord(std::string_view text);

// `"Name" <address>` with the name encoded as above; the bare address when the name is empty.
std::string mailbox(std::string_view displayName, std::string_view address);

}  // namespace mail
