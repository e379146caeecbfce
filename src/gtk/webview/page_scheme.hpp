#pragma once
// The page's own scheme, kelpa://localhost/: serves the built page from the
// resource bundle inside the executable, and takes the page's commands on
// the command route (see webview/command_route.hpp).

#include <webkit2/webkit2.h>

#include <functional>

#include "commands/command_runner.hpp"

namespace kelpa::gtk {

class PageScheme {
 public:
  // `view` is the only web view whose requests are answered; `observe`, when
  // set, is told of every command call the page makes.
  PageScheme(commands::CommandRunner& commands, WebKitWebView* view, std::function<void()> observe = {})
      : commands_(commands), view_(view), observe_(std::move(observe)) {}

  void register_on(WebKitWebContext* context);

 private:
  static void on_request(WebKitURISchemeRequest* request, gpointer self);
  void serve(WebKitURISchemeRequest* request);
  void serve_page_file(WebKitURISchemeRequest* request, const std::string& path);
  void serve_command(WebKitURISchemeRequest* request, const std::string& path, const std::string& query);

  commands::CommandRunner& commands_;
  WebKitWebView* view_;
  std::function<void()> observe_;
};

}  // namespace kelpa::gtk
