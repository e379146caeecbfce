/*
 * Steps through UTF-8 text one sequence at a time with ICU's U8_NEXT. Checking and repairing share
 * the same step, so they agree on what is invalid, and both pass ASCII bytes without decoding.
 */
#include "base/utf8.hpp"

#include <unicode/utf8.h>

namespace kelpa {

// U8_NEXT reads the byte at the offset unchecked, so i must be below text.size().
DecodedChar decode_utf8_at(std::string_view text, std::size_t i) {
  int32_t offset = static_cast<int32_t>(i);
  UChar32 c = 0;
  U8_NEXT(reinterpret_cast<const uint8_t*>(text.data()), offset, static_cast<int32_t>(text.size()), c);
  return {c, static_cast<std::size_t>(offset) - i};
}

namespace {
// Length of the valid sequence at text[i], or 0 when it is invalid.
std::size_t valid_sequence_length(std::string_view text, std::size_t i) {
  const DecodedChar d = decode_utf8_at(text, i);
  return d.code_point < 0 ? 0 : d.length;
}
}  // namespace

bool is_valid_utf8(std::string_view text) {
  for (std::size_t i = 0; i < text.size();) {
    if (static_cast<unsigned char>(text[i]) < 0x80) {
      ++i;
      continue;
    }
    const std::size_t n = valid_sequence_length(text, i);
    if (n == 0) return false;
    i += n;
  }
  return true;
}

std::string valid_utf8_or_replaced(std::string_view text) {
  if (is_valid_utf8(text)) return std::string(text);
  std::string out;
  // A replaced byte grows the text by two, so eight spare bytes cover four replacements.
  out.reserve(text.size() + 8);
  for (std::size_t i = 0; i < text.size();) {
    if (static_cast<unsigned char>(text[i]) < 0x80) {
      out += text[i++];
      continue;
    }
    const std::size_t n = valid_sequence_length(text, i);
    if (n == 0) {
      // Moves on by one byte only, so a cut-off "\xE2\x82" gives two replacement characters.
      out += "\xEF\xBF\xBD";
      ++i;
    } else {
      out.append(text.substr(i, n));
      i += n;
    }
  }
  return out;
}

}  // namespace kelpa
