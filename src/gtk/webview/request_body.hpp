#pragma once
// Reading the body of a request on one of kelpa's schemes.

#include <webkit2/webkit2.h>

#include <cstdint>
#include <vector>

#include "base/result.hpp"

namespace kelpa::gtk {

// The whole body; empty when the request has none.
Result<std::vector<std::uint8_t>> read_request_body(WebKitURISchemeRequest* request);

}  // namespace kelpa::gtk
