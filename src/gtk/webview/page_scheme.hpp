#pragma once
// The page's own scheme, kelpa://localhost/: serves the built page from the
// resource bundle inside the executable, and takes command calls that carry
// one large byte argument as the raw body of a POST.

#include <webkit2/webkit2.h>

#include "gtk/webview/command_runner.hpp"

namespace kelpa::gtk {

class PageScheme {
 public:
  // `view` is the only web view whose requests are answered.
  PageScheme(CommandRunner& commands, WebKitWebView* view) : commands_(commands), view_(view) {}

  void register_on(WebKitWebContext* context);

 private:
  static void on_request(WebKitURISchemeRequest* request, gpointer self);
  void serve(WebKitURISchemeRequest* request);
  void serve_page_file(WebKitURISchemeRequest* request, const std::string& path);
  void serve_upload(WebKitURISchemeRequest* request, const std::string& path, const std::string& query);

  CommandRunner& commands_;
  WebKitWebView* view_;
};

}  // namespace kelpa::gtk
