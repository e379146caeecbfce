#pragma once
// The decoded argument object of one command request. A request arrives
// either as JSON text (the bridge, kelpa-invoke) or already split into values
// (a large byte argument over the command route); both end up here, and the command
// table reads its typed arguments from this one form.

#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "base/result.hpp"

namespace kelpa::commands {

// A JSON value that is none of the argument types (a number, an object, an
// array that is not a byte array); kept only to name it in a rejection.
struct OtherJson {
  std::string kind;  // "a number", "an object", "an array"
};

using ArgValue = std::variant<std::nullptr_t, std::string, bool, std::vector<std::uint8_t>, OtherJson>;

using CommandArgs = std::map<std::string, ArgValue, std::less<>>;

// Decodes one JSON object. Arrays whose elements are all integers 0..255
// become byte buffers without building a node per element. The text is taken
// by value because the parser needs padding after it.
Result<CommandArgs> decode_json_args(std::string json_text);

// "a string", "a boolean", "null", "a byte array" or the OtherJson kind.
std::string describe_arg(const ArgValue& value);

}  // namespace kelpa::commands
