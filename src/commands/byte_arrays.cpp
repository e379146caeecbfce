#include "commands/byte_arrays.hpp"

#include <cstring>
#include <optional>

namespace kelpa::commands {

namespace {

bool is_json_space(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }
bool is_digit(char c) { return c >= '0' && c <= '9'; }

// Walks the byte array that starts at `open` ("["). With `out` null it only
// checks the array and counts its elements; with `out` it stores them.
// Gives the offset just after "]", or none when this is not a byte array.
std::optional<std::size_t> walk_byte_array(const std::string& text, std::size_t open, std::size_t* count,
                                           std::uint8_t* out) {
  std::size_t i = open + 1;
  const std::size_t n = text.size();
  std::size_t elements = 0;
  while (i < n && is_json_space(text[i])) ++i;
  if (i < n && text[i] == ']') return std::nullopt;  // empty: nothing to gain
  for (;;) {
    // One integer in JSON form: "0" or no leading zero, at most 255.
    if (i >= n || !is_digit(text[i])) return std::nullopt;
    unsigned value = 0;
    const std::size_t start = i;
    while (i < n && is_digit(text[i]) && i - start < 4) value = value * 10 + unsigned(text[i++] - '0');
    if (i - start > 3 || value > 255 || (text[start] == '0' && i - start > 1)) return std::nullopt;
    if (out) out[elements] = static_cast<std::uint8_t>(value);
    ++elements;
    while (i < n && is_json_space(text[i])) ++i;
    if (i >= n) return std::nullopt;
    if (text[i] == ']') break;
    if (text[i] != ',') return std::nullopt;
    ++i;
    while (i < n && is_json_space(text[i])) ++i;
  }
  if (count) *count = elements;
  return i + 1;
}

// Offset just after the string that starts at `quote`, or the end of the
// text when it is never closed.
std::size_t skip_string(const std::string& text, std::size_t quote) {
  std::size_t i = quote + 1;
  while (i < text.size()) {
    if (text[i] == '\\') {
      i += 2;
    } else if (text[i] == '"') {
      return i + 1;
    } else {
      ++i;
    }
  }
  return text.size();
}

}  // namespace

LiftedByteArrays lift_byte_arrays(std::string& text) {
  LiftedByteArrays lifted;
  std::size_t read = 0;
  std::size_t write = 0;
  auto copy = [&](std::size_t end) {
    if (write != read) std::memmove(&text[write], &text[read], end - read);
    write += end - read;
    read = end;
  };
  while (read < text.size()) {
    const char c = text[read];
    if (c == '"') {
      copy(skip_string(text, read));
      continue;
    }
    if (c != '[') {
      copy(read + 1);
      continue;
    }
    std::size_t count = 0;
    const auto end = walk_byte_array(text, read, &count, nullptr);
    if (!end) {
      copy(read + 1);
      continue;
    }
    std::vector<std::uint8_t> bytes(count);
    walk_byte_array(text, read, nullptr, bytes.data());
    lifted.emplace(write, std::move(bytes));
    text[write] = '[';
    text[write + 1] = ']';
    write += 2;
    read = *end;
  }
  text.resize(write);
  return lifted;
}

}  // namespace kelpa::commands
