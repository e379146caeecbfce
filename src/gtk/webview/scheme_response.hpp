#pragma once
// Answers to requests on kelpa's own URI schemes.

#include <webkit2/webkit2.h>

#include <string>
#include <string_view>

namespace kelpa::gtk {

// Finishes `request` with `status`, a Content-Type and a body held in memory.
void finish_with_bytes(WebKitURISchemeRequest* request, int status, std::string_view content_type, GBytes* body);
void finish_with_text(WebKitURISchemeRequest* request, int status, std::string_view content_type, std::string body);

// The address split into its path and query, both still encoded; the
// fragment is dropped. Nothing when the address is not under `origin`.
struct AddressParts {
  std::string path;
  std::string query;
};
bool split_address(std::string_view uri, std::string_view origin, AddressParts& parts);

}  // namespace kelpa::gtk
