#pragma once
// Pasted images reach the bridge as JSON arrays of millions of integers.
// A general JSON parser indexes every comma and number of such an array,
// which costs several times the text's size in memory; this pass decodes
// those arrays first, straight into bytes, and leaves "[]" in their place so
// the parser sees only a small text.

#include <cstddef>
#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

namespace kelpa::commands {

// Byte buffers keyed by the offset of their "[" in the compacted text.
using LiftedByteArrays = std::unordered_map<std::size_t, std::vector<std::uint8_t>>;

// Replaces, outside strings, every non-empty array made only of JSON
// integers 0..255 by "[]" and gives their bytes. Anything else (other
// numbers, nested values, malformed text) is left for the JSON parser to
// judge, so a text is valid JSON after this exactly when it was before.
LiftedByteArrays lift_byte_arrays(std::string& json_text);

}  // namespace kelpa::commands
