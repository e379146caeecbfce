/*
 * Turns the JSON text of a command's arguments into a map of typed values with simdjson's
 * on-demand parser. decode_json_args lifts the byte arrays out of the text, pads the same string
 * and parses it, then hands the fields one by one to decode_value. That function recurses into
 * objects and pairs a "[]" with its lifted bytes by its offset in the buffer. Numbers and objects
 * are still read although only their kind is kept, because the on-demand parser reports errors as
 * it reaches them.
 */
#include "commands/command_args.hpp"

#include <simdjson.h>

#include "commands/byte_arrays.hpp"

namespace kelpa::commands {

namespace {

using namespace simdjson;

// Where the parser's buffer starts, and the byte arrays taken out of it.
struct Lifted {
  // Set once the padding is reserved, since reserving may move the text; offsets measured from an
  // older address would match nothing.
  const char* base;
  LiftedByteArrays arrays;
};

// With lifted_bytes null the parser sees the array as it was written: empty, or with an element
// that is not a byte. An empty one ends as an empty byte buffer, not as OtherJson.
Result<ArgValue> decode_array(ondemand::array array, std::vector<std::uint8_t>* lifted_bytes) {
  if (lifted_bytes) {
    // The text holds "[]" here; the bytes were decoded before parsing.
    for (auto element : array) {
      (void)element;
      return fail("malformed array");
    }
    return ArgValue{std::move(*lifted_bytes)};
  }
  std::vector<std::uint8_t> bytes;
  bool all_bytes = true;
  for (auto element : array) {
    std::uint64_t n = 0;
    if (all_bytes) {
      // A value that is not an unsigned integer (or is larger than 255) makes
      // this a plain array; the remaining elements are still consumed.
      if (element.get_uint64().get(n) != SUCCESS || n > 255) {
        all_bytes = false;
        bytes.clear();
        bytes.shrink_to_fit();
      } else {
        bytes.push_back(static_cast<std::uint8_t>(n));
      }
    }
    // Also runs for the element that broke the byte rule. In [1,256,3] the 1 is stored, 256 clears
    // the buffer, and 3 is only stepped over.
    if (!all_bytes) {
      ondemand::value skipped;
      if (element.get(skipped) != SUCCESS) return fail("malformed array");
    }
  }
  if (!all_bytes) return ArgValue{OtherJson{"an array that is not a byte array"}};
  return ArgValue{std::move(bytes)};
}

Result<ArgValue> decode_value(ondemand::value value, Lifted& lifted) {
  ondemand::json_type type;
  // The type is told from the first character alone, so a misspelt "nul" still lands in the null
  // case; that is why the cases read the value before they accept it.
  if (value.type().get(type) != SUCCESS) return fail("malformed value");
  switch (type) {
    case ondemand::json_type::null: {
      bool is_null = false;
      if (value.is_null().get(is_null) != SUCCESS || !is_null) return fail("malformed value");
      return ArgValue{nullptr};
    }
    case ondemand::json_type::boolean: {
      bool flag = false;
      if (value.get_bool().get(flag) != SUCCESS) return fail("malformed value");
      return ArgValue{flag};
    }
    case ondemand::json_type::string: {
      std::string_view text;
      if (value.get_string().get(text) != SUCCESS) return fail("malformed string");
      // Copied because the view points into the parser's own memory, which ends with
      // decode_json_args.
      return ArgValue{std::string(text)};
    }
    case ondemand::json_type::number: {
      double ignored = 0;
      if (value.get_double().get(ignored) != SUCCESS) {
        std::uint64_t big = 0;
        if (value.get_uint64().get(big) != SUCCESS) return fail("malformed number");
      }
      return ArgValue{OtherJson{"a number"}};
    }
    case ondemand::json_type::array: {
      // An array's token starts at its "[", so its distance from base is the key lift_byte_arrays
      // stored. For {"b":[1,2]} the parser sees {"b":[]} and the offset is 5.
      const auto offset = static_cast<std::size_t>(value.raw_json_token().data() - lifted.base);
      const auto found = lifted.arrays.find(offset);
      ondemand::array array;
      if (value.get_array().get(array) != SUCCESS) return fail("malformed array");
      return decode_array(array, found == lifted.arrays.end() ? nullptr : &found->second);
    }
    case ondemand::json_type::object: {
      ondemand::object object;
      if (value.get_object().get(object) != SUCCESS) return fail("malformed object");
      for (auto field : object) {
        ondemand::value inner;
        if (field.value().get(inner) != SUCCESS) return fail("malformed object");
        // The decoded value is dropped, but its failure is passed up, so a malformed field deep
        // inside rejects the whole text.
        auto skipped = decode_value(inner, lifted);
        if (!skipped.ok()) return skipped;
      }
      return ArgValue{OtherJson{"an object"}};
    }
  }
  return fail("malformed value");
}

}  // namespace

Result<CommandArgs> decode_json_args(std::string json_text) {
  // Lifting shortens the string in place, so it has to come before the length is taken.
  Lifted lifted{nullptr, lift_byte_arrays(json_text)};
  const std::size_t length = json_text.size();
  // simdjson may read past the end of the text; reserving gives it that room without changing the
  // size.
  json_text.reserve(length + SIMDJSON_PADDING);
  padded_string_view view(json_text.data(), length, json_text.capacity());
  lifted.base = json_text.data();

  ondemand::parser parser;
  ondemand::document document;
  if (parser.iterate(view).get(document) != SUCCESS) return fail("the arguments are not valid JSON");
  ondemand::object object;
  if (document.get_object().get(object) != SUCCESS) return fail("the arguments must be one JSON object");

  CommandArgs args;
  for (auto field : object) {
    std::string_view key;
    if (field.unescaped_key().get(key) != SUCCESS) return fail("the arguments are not valid JSON");
    std::string owned_key(key);
    ondemand::value value;
    if (field.value().get(value) != SUCCESS) return fail("the arguments are not valid JSON");
    auto decoded = decode_value(value, lifted);
    if (!decoded.ok()) return fail("the arguments are not valid JSON");
    // A repeated key keeps its last value.
    args.insert_or_assign(std::move(owned_key), std::move(decoded).value());
  }
  // Anything after the object (other than white space) is an error.
  if (document.current_location().error() != OUT_OF_BOUNDS) return fail("the arguments are not valid JSON");
  return args;
}

// A new ArgValue alternative needs its own overload here: a numeric one would otherwise convert to
// bool and be described as "a boolean".
std::string describe_arg(const ArgValue& value) {
  struct Describe {
    std::string operator()(std::nullptr_t) const { return "null"; }
    std::string operator()(const std::string&) const { return "a string"; }
    std::string operator()(bool) const { return "a boolean"; }
    std::string operator()(const std::vector<std::uint8_t>&) const { return "a byte array"; }
    std::string operator()(const OtherJson& other) const { return other.kind; }
  };
  return std::visit(Describe{}, value);
}

}  // namespace kelpa::commands
