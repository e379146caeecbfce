/*
 * Builds the replies for custom-scheme requests and splits their addresses. Text replies are
 * wrapped as bytes without copying and take the same path as byte replies, so both get the same
 * headers.
 */
#include "gtk/webview/scheme_response.hpp"

namespace kelpa::gtk {

// The caller keeps its own reference to `body` and must still release it.
void finish_with_bytes(WebKitURISchemeRequest* request, int status, std::string_view content_type, GBytes* body) {
  GInputStream* stream = g_memory_input_stream_new_from_bytes(body);
  WebKitURISchemeResponse* response =
      webkit_uri_scheme_response_new(stream, static_cast<gint64>(g_bytes_get_size(body)));
  webkit_uri_scheme_response_set_status(response, static_cast<guint>(status), nullptr);
  const std::string type(content_type);
  webkit_uri_scheme_response_set_content_type(response, type.c_str());
  // Headers replace what set_content_type gave, so the type goes in again.
  // Answers are produced fresh for every request; nothing may be reused from
  // a cache after the notebook changed on disk.
  SoupMessageHeaders* headers = soup_message_headers_new(SOUP_MESSAGE_HEADERS_RESPONSE);
  soup_message_headers_append(headers, "Content-Type", type.c_str());
  soup_message_headers_append(headers, "Cache-Control", "no-store");
  webkit_uri_scheme_response_set_http_headers(response, headers);  // takes the headers
  webkit_uri_scheme_request_finish_with_response(request, response);
  g_object_unref(response);
  g_object_unref(stream);
}

void finish_with_text(WebKitURISchemeRequest* request, int status, std::string_view content_type, std::string body) {
  // The data pointer is taken only after the move to the heap, since a short string stores its
  // characters inside the object itself. The free function deletes that object once the last
  // reference to the bytes is gone.
  auto* heap = new std::string(std::move(body));
  GBytes* bytes = g_bytes_new_with_free_func(
      heap->data(), heap->size(), [](gpointer text) { delete static_cast<std::string*>(text); }, heap);
  finish_with_bytes(request, status, content_type, bytes);
  g_bytes_unref(bytes);
}

bool split_address(std::string_view uri, std::string_view origin, AddressParts& parts) {
  if (!uri.starts_with(origin)) return false;
  std::string_view rest = uri.substr(origin.size());
  if (!rest.empty() && rest[0] != '/' && rest[0] != '?' && rest[0] != '#') return false;
  // The fragment is cut first, so a '?' inside it starts no query: "/a?x=1#b?c" gives path "/a"
  // and query "x=1".
  if (const auto hash = rest.find('#'); hash != std::string_view::npos) rest = rest.substr(0, hash);
  const auto question = rest.find('?');
  parts.path = std::string(rest.substr(0, question));
  parts.query = question == std::string_view::npos ? std::string() : std::string(rest.substr(question + 1));
  if (parts.path.empty()) parts.path.push_back('/');
  return true;
}

}  // namespace kelpa::gtk
