/*
 * Answers WebKit's requests on the page's scheme. Each one enters through on_request and is split
 * by serve into path and query, then goes one of two ways: a command route to the shared
 * CommandRunner, anything else to a lookup in the compiled-in resources. Refusals and files are
 * answered before serve returns, while a command's answer waits for its reply, so the request is
 * kept referenced until then.
 */
#include "gtk/webview/page_scheme.hpp"

#include <libsoup/soup.h>

#include <string>

#include "webview/command_route.hpp"
#include "webview/content_types.hpp"
#include "gtk/webview/request_body.hpp"
#include "gtk/webview/scheme_response.hpp"
#include "commands/json_writer.hpp"
#include "webview/navigation_rules.hpp"
#include "webview/percent_decoding.hpp"

extern "C" GResource* kelpa_page_get_resource(void);

namespace kelpa::gtk {
namespace {

constexpr std::string_view kTextType = "text/plain; charset=utf-8";
constexpr std::string_view kJsonType = "application/json";

std::string method_of(WebKitURISchemeRequest* request) {
  const char* method = webkit_uri_scheme_request_get_http_method(request);
  return method != nullptr ? method : "GET";
}

// True when the request comes from the page itself: the web view shows the
// page (it never leaves it, and no frame of another origin is ever loaded),
// and an Origin header, when the engine sends one, names the page's origin.
bool from_page_origin(WebKitURISchemeRequest* request, WebKitWebView* view) {
  // The first two checks carry the decision, since a request without an Origin header is accepted
  // on their strength alone. A header that is present must match exactly.
  if (webkit_uri_scheme_request_get_web_view(request) != view) return false;
  const char* view_uri = webkit_web_view_get_uri(view);
  if (view_uri == nullptr || !webview::is_page_address(view_uri)) return false;
  SoupMessageHeaders* headers = webkit_uri_scheme_request_get_http_headers(request);
  const char* origin = headers != nullptr ? soup_message_headers_get_one(headers, "Origin") : nullptr;
  return origin == nullptr || std::string_view(origin) == webview::kPageOrigin;
}

// Takes the reply whole: its body, megabytes for a large listing, goes to the
// web view without a copy.
void finish_command(WebKitURISchemeRequest* request, commands::Reply reply) {
  if (reply.ok) {
    finish_with_text(request, 200, kJsonType, std::move(reply.body));
    return;
  }
  using Stage = commands::Reply::Stage;
  // The page can tell the failures apart by status: 404 for an unknown command, 400 for bad
  // arguments, 422 for a failure at any other stage. The body is then plain text instead of JSON.
  const int status = reply.stage == Stage::unknown_command     ? 404
                     : reply.stage == Stage::invalid_arguments ? 400
                                                               : 422;
  finish_with_text(request, status, kTextType, std::move(reply.body));
}

}  // namespace

void PageScheme::register_on(WebKitWebContext* context) {
  // WebKit keeps `this` as a bare pointer with no destroy callback, so this object must outlive
  // the requests made on the context.
  webkit_web_context_register_uri_scheme(context, std::string(webview::kPageScheme).c_str(), &PageScheme::on_request, this,
                                         nullptr);
}

void PageScheme::on_request(WebKitURISchemeRequest* request, gpointer self) {
  static_cast<PageScheme*>(self)->serve(request);
}

void PageScheme::serve(WebKitURISchemeRequest* request) {
  AddressParts parts;
  if (!split_address(webkit_uri_scheme_request_get_uri(request), webview::kPageOrigin, parts)) {
    finish_with_text(request, 404, kTextType, "Not found");
    return;
  }
  const std::string method = method_of(request);
  // Command routes are picked out before the method check below, which would otherwise refuse
  // their POST.
  if (webview::is_command_route(parts.path)) {
    if (method != "POST") {
      finish_with_text(request, 405, kTextType, "Method not allowed");
      return;
    }
    serve_command(request, parts.path, parts.query);
    return;
  }
  if (method != "GET" && method != "HEAD") {
    // Read what was sent so the page's request completes normally.
    (void)read_request_body(request);
    finish_with_text(request, 405, kTextType, "Method not allowed");
    return;
  }
  serve_page_file(request, parts.path);
}

void PageScheme::serve_page_file(WebKitURISchemeRequest* request, const std::string& path) {
  auto decoded = webview::percent_decode(path);
  // The check runs on the decoded path, so "/%2e%2e/x" is seen as "/../x" and gets a 404, as does
  // a path that does not decode.
  if (!decoded || decoded->find("/..") != std::string::npos) {
    finish_with_text(request, 404, kTextType, "Not found");
    return;
  }
  // Only the bare root maps to the index; the content type is then chosen from "/index.html", not
  // from "/".
  const std::string file = *decoded == "/" ? "/index.html" : *decoded;
  GBytes* bytes = g_resource_lookup_data(kelpa_page_get_resource(), ("/kelpa/page" + file).c_str(),
                                         G_RESOURCE_LOOKUP_FLAGS_NONE, nullptr);
  if (bytes == nullptr) {
    finish_with_text(request, 404, kTextType, "Not found");
    return;
  }
  finish_with_bytes(request, 200, webview::content_type_for(file), bytes);
  // The lookup gave us a reference of our own; the response stream holds another for as long as it
  // reads.
  g_bytes_unref(bytes);
}

void PageScheme::serve_command(WebKitURISchemeRequest* request, const std::string& path, const std::string& query) {
  if (!from_page_origin(request, view_)) {
    finish_with_text(request, 403, kTextType, "kelpa only answers its own page.");
    return;
  }
  // Runs after the origin check but before parsing, so malformed calls from the page are counted
  // and refused ones are not.
  if (observe_) observe_();
  auto routed = webview::parse_command_route(path, query);
  if (!routed.ok()) {
    finish_with_text(request, 400, kTextType, routed.error());
    return;
  }
  auto body = read_request_body(request);
  if (!body.ok()) {
    finish_with_text(request, 400, kTextType, body.error());
    return;
  }
  // The answer may come later, from the worker: hold the request until then.
  g_object_ref(request);
  // Drops the reference taken above, so it must run exactly once for each command.
  auto finish = [request](commands::Reply reply) {
    finish_command(request, std::move(reply));
    g_object_unref(request);
  };
  if (routed->body_is_arguments()) {
    std::string args(body->begin(), body->end());
    // An empty body stands for a call without arguments and becomes "{}", so the command still
    // receives a JSON object.
    commands_.run(std::move(routed->command), args.empty() ? std::string("{}") : std::move(args), std::move(finish));
    return;
  }
  // Here the body is raw data, so the JSON arguments come from the route instead, along with the
  // key that goes with the bytes.
  commands_.run_with_bytes(std::move(routed->command), std::move(routed->args_json), std::move(routed->bytes_key),
                           std::move(body).value(), std::move(finish));
}

}  // namespace kelpa::gtk
