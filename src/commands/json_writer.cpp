/*
 * Builds JSON text by appending to one string, with a single flag telling whether the next item
 * needs a comma. Names and string values go through append_json_string, which checks the UTF-8
 * before escaping; numbers, booleans and null need neither. Nothing checks the nesting, so callers
 * must pair begins with ends and give each key one value.
 */
#include "commands/json_writer.hpp"

#include <charconv>

#include "base/utf8.hpp"

namespace kelpa::commands {

// Runs before a key or value and marks the next one as needing a comma. Openers and key() clear
// the mark, so key a, number 1, key b, number 2 in an object gives {"a":1,"b":2}.
void JsonWriter::separate() {
  if (need_comma_) out_ += ',';
  need_comma_ = true;
}

JsonWriter& JsonWriter::begin_object() {
  separate();
  out_ += '{';
  need_comma_ = false;
  return *this;
}

JsonWriter& JsonWriter::end_object() {
  out_ += '}';
  need_comma_ = true;
  return *this;
}

JsonWriter& JsonWriter::begin_array() {
  separate();
  out_ += '[';
  need_comma_ = false;
  return *this;
}

JsonWriter& JsonWriter::end_array() {
  out_ += ']';
  need_comma_ = true;
  return *this;
}

JsonWriter& JsonWriter::key(std::string_view name) {
  separate();
  append_json_string(out_, name);
  out_ += ':';
  need_comma_ = false;
  return *this;
}

JsonWriter& JsonWriter::string(std::string_view text) {
  separate();
  append_json_string(out_, text);
  return *this;
}

JsonWriter& JsonWriter::number(std::uint64_t value) {
  separate();
  // The largest 64-bit value has 20 digits, so the buffer always suffices and the error code needs
  // no check. to_chars writes no terminator, hence the end pointer.
  char digits[24];
  const auto written = std::to_chars(digits, digits + sizeof digits, value);
  out_.append(digits, written.ptr);
  return *this;
}

JsonWriter& JsonWriter::boolean(bool value) {
  separate();
  out_ += value ? "true" : "false";
  return *this;
}

JsonWriter& JsonWriter::null() {
  separate();
  out_ += "null";
  return *this;
}

namespace {

// Bytes that need more than copying: quotes, backslashes, control
// characters, and the first byte of U+2028 and U+2029.
constexpr bool needs_care(unsigned char c) { return c < 0x20 || c == '"' || c == '\\' || c == 0xE2; }

void append_escaped(std::string& out, std::string_view text) {
  static constexpr char kHex[] = "0123456789abcdef";
  std::size_t i = 0;
  while (i < text.size()) {
    // Plain runs are copied whole: most names and paths are nothing else.
    std::size_t run = i;
    while (run < text.size() && !needs_care(static_cast<unsigned char>(text[run]))) ++run;
    out.append(text.data() + i, run - i);
    i = run;
    // The run reached the end, so text[i] would be out of range.
    if (i == text.size()) break;
    const unsigned char c = static_cast<unsigned char>(text[i]);
    switch (c) {
      case '"':
        out += "\\\"";
        break;
      case '\\':
        out += "\\\\";
        break;
      case '\n':
        out += "\\n";
        break;
      case '\r':
        out += "\\r";
        break;
      case '\t':
        out += "\\t";
        break;
      case '\b':
        out += "\\b";
        break;
      case '\f':
        out += "\\f";
        break;
      default:
        if (c < 0x20) {
          out += "\\u00";
          out += kHex[c >> 4];
          out += kHex[c & 0xF];
        } else if (i + 2 < text.size() && static_cast<unsigned char>(text[i + 1]) == 0x80 &&
                   (static_cast<unsigned char>(text[i + 2]) == 0xA8 ||
                    static_cast<unsigned char>(text[i + 2]) == 0xA9)) {
          // U+2028 and U+2029 are valid JSON but end a line in older script
          // engines; escaping them keeps answers safe to embed in a script.
          out += static_cast<unsigned char>(text[i + 2]) == 0xA8 ? "\\u2028" : "\\u2029";
          // With the ++i below, this passes all three bytes.
          i += 2;
        } else {
          // Another character led by 0xE2, such as the euro sign (E2 82 AC): the later bytes go
          // with the next run.
          out += static_cast<char>(c);
        }
    }
    ++i;
  }
}

}  // namespace

void append_json_string(std::string& out, std::string_view raw) {
  out += '"';
  if (is_valid_utf8(raw)) {
    append_escaped(out, raw);
  } else {
    append_escaped(out, valid_utf8_or_replaced(raw));
  }
  out += '"';
}

std::string json_quote(std::string_view raw) {
  std::string out;
  out.reserve(raw.size() + 2);
  append_json_string(out, raw);
  return out;
}

}  // namespace kelpa::commands
