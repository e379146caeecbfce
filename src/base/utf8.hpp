#pragma once

#include <string>
#include <string_view>

namespace kelpa {

bool is_valid_utf8(std::string_view text);

// The text unchanged when it is valid UTF-8; otherwise each invalid sequence
// replaced by U+FFFD.
std::string valid_utf8_or_replaced(std::string_view text);

}  // namespace kelpa
