#pragma once
// Unicode rules of the notebook, from ICU: White_Space and full upper-case
// mapping.

#include <string>
#include <string_view>
#include <vector>

namespace kelpa {

bool is_white_space(char32_t c);

// The text without Unicode White_Space at either end.
std::string trim_white_space(std::string_view text);

// True when the text is empty or only Unicode White_Space.
bool is_blank(std::string_view text);

// Pieces of the text between runs of Unicode White_Space, empty pieces dropped.
std::vector<std::string> split_white_space(std::string_view text);

// The piece with its first character replaced by its full upper-case mapping
// ("ß" -> "SS").
std::string upper_first(std::string_view piece);

}  // namespace kelpa
