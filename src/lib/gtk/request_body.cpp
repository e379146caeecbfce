/*
 * Reads the whole body of a page's request into memory, in chunks of up to 1 MiB; a request
 * without a body gives an empty vector.
 */
#include "lib/gtk/request_body.hpp"

#include <libsoup/soup.h>

#include <string>

namespace kelpa::gtk {

Result<std::vector<std::uint8_t>> read_request_body(WebKitURISchemeRequest* request) {
  std::vector<std::uint8_t> bytes;
  GInputStream* body = webkit_uri_scheme_request_get_http_body(request);
  if (body == nullptr) return bytes;

  if (SoupMessageHeaders* headers = webkit_uri_scheme_request_get_http_headers(request)) {
    // The stated length only sizes the reservation; the loop ends when a read returns 0.
    const goffset length = soup_message_headers_get_content_length(headers);
    if (length > 0) bytes.reserve(static_cast<std::size_t>(length));
  }
  constexpr std::size_t kChunk = 1 << 20;
  std::size_t used = 0;
  GError* error = nullptr;
  for (;;) {
    // Makes room for a full chunk after the bytes read so far: if the first read gives 300 bytes,
    // the next starts at 300.
    bytes.resize(used + kChunk);
    const gssize n = g_input_stream_read(body, bytes.data() + used, kChunk, nullptr, &error);
    if (n < 0) {
      std::string message = "kelpa could not read the data from the page: ";
      message += error != nullptr ? error->message : "unknown error";
      g_clear_error(&error);
      g_object_unref(body);
      return fail(std::move(message));
    }
    if (n == 0) break;
    used += static_cast<std::size_t>(n);
  }
  bytes.resize(used);
  g_object_unref(body);
  return bytes;
}

}  // namespace kelpa::gtk
