#include "base/unicode.hpp"

#include <unicode/uchar.h>
#include <unicode/ustring.h>
#include <unicode/utf16.h>

#include <cstdint>

#include "base/utf8.hpp"

namespace kelpa {

namespace {

// An invalid sequence never counts as white space.
bool is_space_at(std::string_view text, std::size_t i, std::size_t* length) {
  const DecodedChar d = decode_utf8_at(text, i);
  *length = d.length;
  return d.code_point >= 0 && is_white_space(static_cast<char32_t>(d.code_point));
}

// Byte offset where the trailing white space begins.
std::size_t end_of_content(std::string_view text, std::size_t from) {
  std::size_t end = from;
  for (std::size_t i = from; i < text.size();) {
    std::size_t n = 0;
    const bool space = is_space_at(text, i, &n);
    i += n;
    if (!space) end = i;
  }
  return end;
}

}  // namespace

bool is_white_space(char32_t c) { return u_isUWhiteSpace(static_cast<UChar32>(c)) != 0; }

std::string trim_white_space(std::string_view text) {
  std::size_t begin = 0;
  while (begin < text.size()) {
    std::size_t n = 0;
    if (!is_space_at(text, begin, &n)) break;
    begin += n;
  }
  return std::string(text.substr(begin, end_of_content(text, begin) - begin));
}

bool is_blank(std::string_view text) {
  for (std::size_t i = 0; i < text.size();) {
    std::size_t n = 0;
    if (!is_space_at(text, i, &n)) return false;
    i += n;
  }
  return true;
}

std::vector<std::string> split_white_space(std::string_view text) {
  std::vector<std::string> pieces;
  std::size_t piece_start = 0;
  for (std::size_t i = 0; i < text.size();) {
    std::size_t n = 0;
    if (is_space_at(text, i, &n)) {
      if (i > piece_start) pieces.emplace_back(text.substr(piece_start, i - piece_start));
      piece_start = i + n;
    }
    i += n;
  }
  if (text.size() > piece_start) pieces.emplace_back(text.substr(piece_start));
  return pieces;
}

std::string upper_first(std::string_view piece) {
  if (piece.empty()) return {};
  // Most titles start with an ASCII letter, whose capital is plain; this
  // skips the full case mapping for every note of a long listing.
  if (static_cast<unsigned char>(piece[0]) < 0x80) {
    std::string out(piece);
    if (out[0] >= 'a' && out[0] <= 'z') out[0] = static_cast<char>(out[0] - 'a' + 'A');
    return out;
  }
  const DecodedChar first = decode_utf8_at(piece, 0);
  if (first.code_point < 0) return std::string(piece);

  UChar source[2];
  int32_t source_length = 0;
  U16_APPEND_UNSAFE(source, source_length, first.code_point);

  // The full mapping of one character is at most three characters long
  // ("ŉ" -> "ʼN", "ΐ" -> three); leave room for surrogate pairs.
  UChar upper[16];
  UErrorCode status = U_ZERO_ERROR;
  const int32_t upper_length = u_strToUpper(upper, 16, source, source_length, "", &status);
  if (U_FAILURE(status)) return std::string(piece);

  char utf8[64];
  int32_t utf8_length = 0;
  status = U_ZERO_ERROR;
  u_strToUTF8(utf8, sizeof utf8, &utf8_length, upper, upper_length, &status);
  if (U_FAILURE(status)) return std::string(piece);

  std::string out(utf8, static_cast<std::size_t>(utf8_length));
  out.append(piece.substr(first.length));
  return out;
}

}  // namespace kelpa
