#pragma once
// Every message that carries an operating-system cause is built here:
// "<prefix><description> (os error <n>)", e.g.
// "Couldn't read the note: Permission denied (os error 13)".

#include <string>
#include <string_view>
#include <system_error>

#include "base/result.hpp"

namespace kelpa {

// The system's description of an errno value, in the standard form
// "<description> (os error <n>)".
std::string os_error_description(int errnum);

Error os_error(std::string_view prefix, int errnum);
Error os_error(std::string_view prefix, const std::error_code& code);

// The description used when a file's bytes are not valid UTF-8.
inline constexpr std::string_view kInvalidUtf8 = "stream did not contain valid UTF-8";

}  // namespace kelpa
