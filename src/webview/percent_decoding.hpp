#pragma once
// Decoding of %XX escapes in addresses the page builds (asset addresses,
// the command route's query strings).

#include <optional>
#include <string>
#include <string_view>

namespace kelpa::webview {

// Every %XX replaced by its byte. Nothing when an escape is malformed or
// decodes to a NUL byte, which no file path or argument may hold.
std::optional<std::string> percent_decode(std::string_view text);

// Like percent_decode, but '+' also stands for a space, as in a query string.
std::optional<std::string> query_decode(std::string_view text);

}  // namespace kelpa::webview
