/*
 * Decodes %XX escapes in a single pass shared by both public functions, which differ only in how
 * they treat "+". Any malformed escape or NUL byte discards the whole result instead of returning
 * a part of it.
 */
#include "webview/percent_decoding.hpp"

namespace kelpa::webview {
namespace {

int hex_value(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

std::optional<std::string> decode(std::string_view text, bool plus_is_space) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (c == '%') {
      // Two characters must follow the "%": "%4" stops here, while "%41" goes on and gives "A".
      if (i + 2 >= text.size()) return std::nullopt;
      const int high = hex_value(text[i + 1]);
      const int low = hex_value(text[i + 2]);
      if (high < 0 || low < 0) return std::nullopt;
      const char byte = static_cast<char>(high * 16 + low);
      if (byte == '\0') return std::nullopt;
      out.push_back(byte);
      // Skipping both digits means decoded bytes are not examined again, so "%2541" yields "%41",
      // not "A".
      i += 2;
    } else if (c == '+' && plus_is_space) {
      out.push_back(' ');
    } else if (c == '\0') {
      return std::nullopt;
    } else {
      out.push_back(c);
    }
  }
  return out;
}

}  // namespace

std::optional<std::string> percent_decode(std::string_view text) { return decode(text, false); }
std::optional<std::string> query_decode(std::string_view text) { return decode(text, true); }

}  // namespace kelpa::webview
