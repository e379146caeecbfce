#include "base/os_error.hpp"

#include <cstring>

namespace kelpa {

std::string os_error_description(int errnum) {
  char buffer[256];
  // GNU strerror_r may return a static string instead of filling the buffer.
  const char* text = strerror_r(errnum, buffer, sizeof buffer);
  return std::string(text) + " (os error " + std::to_string(errnum) + ")";
}

Error os_error(std::string_view prefix, int errnum) {
  return fail(std::string(prefix) + os_error_description(errnum));
}

Error os_error(std::string_view prefix, const std::error_code& code) {
  if (code.category() == std::system_category() || code.category() == std::generic_category()) {
    return os_error(prefix, code.value());
  }
  return fail(std::string(prefix) + code.message());
}

}  // namespace kelpa
