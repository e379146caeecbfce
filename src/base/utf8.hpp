#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace kelpa {

// One character read at a byte offset: its code point, or a negative value
// for an invalid sequence, and how many bytes it takes (at least one).
struct DecodedChar {
  int32_t code_point;
  std::size_t length;
};
DecodedChar decode_utf8_at(std::string_view text, std::size_t i);

bool is_valid_utf8(std::string_view text);

// The text unchanged when it is valid UTF-8; otherwise each invalid sequence
// replaced by U+FFFD.
std::string valid_utf8_or_replaced(std::string_view text);

}  // namespace kelpa
