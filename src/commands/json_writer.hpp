#pragma once
// A small JSON writer: the records are written with their keys in a fixed
// order, which a generic map-based serialiser would not keep.

#include <cstdint>
#include <string>
#include <string_view>

namespace kelpa::commands {

class JsonWriter {
 public:
  JsonWriter& begin_object();
  JsonWriter& end_object();
  JsonWriter& begin_array();
  JsonWriter& end_array();
  JsonWriter& key(std::string_view name);
  JsonWriter& string(std::string_view text);
  JsonWriter& number(std::uint64_t value);
  JsonWriter& boolean(bool value);
  JsonWriter& null();

  // Room for `bytes` more, so a long answer grows its buffer once.
  void reserve(std::size_t bytes) { out_.reserve(out_.size() + bytes); }
  const std::string& text() const { return out_; }
  std::string take() { return std::move(out_); }

 private:
  void separate();
  std::string out_;
  bool need_comma_ = false;
};

// The text as a JSON string literal, quotes included. Invalid UTF-8 is
// replaced by U+FFFD so the output is always valid JSON.
std::string json_quote(std::string_view text);
// The same, appended to `out`.
void append_json_string(std::string& out, std::string_view text);

}  // namespace kelpa::commands
