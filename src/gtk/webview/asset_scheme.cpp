/*
 * Answers asset requests from the web view with the contents of a local file. on_asset_request
 * splits the address, lets resolve_asset choose the file and status, opens it and gives WebKit a
 * stream to read. Every failing step goes through refuse() and returns, so a request is finished
 * only once.
 */
#include "gtk/webview/asset_scheme.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gio/gunixinputstream.h>

#include <string>

#include "webview/asset_address.hpp"
#include "webview/content_types.hpp"
#include "gtk/webview/scheme_response.hpp"

namespace kelpa::gtk {
namespace {

constexpr std::string_view kAssetOrigin = "kelpa-asset://localhost";
constexpr std::string_view kTextType = "text/plain; charset=utf-8";

// A status other than 403 or 400 gets the text "Not found".
void refuse(WebKitURISchemeRequest* request, int status) {
  finish_with_text(request, status, kTextType, status == 403 ? "Forbidden" : status == 400 ? "Bad request" : "Not found");
}

void on_asset_request(WebKitURISchemeRequest* request, gpointer) {
  AddressParts parts;
  if (!split_address(webkit_uri_scheme_request_get_uri(request), kAssetOrigin, parts)) {
    refuse(request, 404);
    return;
  }
  const webview::AssetLookup lookup = webview::resolve_asset(parts.path, g_get_home_dir());
  if (lookup.status != 200) {
    refuse(request, lookup.status);
    return;
  }
  // The canonical path has no symbolic links left; refuse one that appears
  // in its place between the check and the open.
  const int fd = open(lookup.file.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
  // fstat asks about the descriptor already open, so the type and size belong to the very file
  // that is streamed, whatever happens to the path.
  struct stat info {};
  if (fd < 0 || fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
    if (fd >= 0) close(fd);
    refuse(request, 404);
    return;
  }
  // TRUE makes the stream own `fd` and close it, so there is no close() on this path.
  GInputStream* stream = g_unix_input_stream_new(fd, TRUE);
  WebKitURISchemeResponse* response = webkit_uri_scheme_response_new(stream, info.st_size);
  webkit_uri_scheme_response_set_status(response, 200, nullptr);
  webkit_uri_scheme_response_set_content_type(response, std::string(webview::content_type_for(lookup.file.string())).c_str());
  webkit_uri_scheme_request_finish_with_response(request, response);
  g_object_unref(response);
  g_object_unref(stream);
}

}  // namespace

void register_asset_scheme(WebKitWebContext* context) {
  webkit_web_context_register_uri_scheme(context, std::string(webview::kAssetScheme).c_str(), on_asset_request, nullptr, nullptr);
}

}  // namespace kelpa::gtk
