#include "gtk/webview/request_body.hpp"

#include <libsoup/soup.h>

#include <string>

namespace kelpa::gtk {

Result<std::vector<std::uint8_t>> read_request_body(WebKitURISchemeRequest* request) {
  std::vector<std::uint8_t> bytes;
  GInputStream* body = webkit_uri_scheme_request_get_http_body(request);
  if (body == nullptr) return bytes;

  if (SoupMessageHeaders* headers = webkit_uri_scheme_request_get_http_headers(request)) {
    const goffset length = soup_message_headers_get_content_length(headers);
    if (length > 0) bytes.reserve(static_cast<std::size_t>(length));
  }
  // The engine's body stream hands out small pieces; read them into a
  // fixed buffer and append, so the vector grows geometrically and is never
  // zero-filled ahead of the data.
  std::vector<std::uint8_t> chunk(256 * 1024);
  GError* error = nullptr;
  for (;;) {
    const gssize n = g_input_stream_read(body, chunk.data(), chunk.size(), nullptr, &error);
    if (n < 0) {
      std::string message = "kelpa could not read the data from the page: ";
      message += error != nullptr ? error->message : "unknown error";
      g_clear_error(&error);
      g_object_unref(body);
      return fail(std::move(message));
    }
    if (n == 0) break;
    bytes.insert(bytes.end(), chunk.data(), chunk.data() + n);
  }
  g_object_unref(body);
  return bytes;
}

}  // namespace kelpa::gtk
