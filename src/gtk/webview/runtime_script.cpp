#include "gtk/webview/runtime_script.hpp"

#include <gio/gio.h>

#include <string>

extern "C" GResource* kelpa_page_get_resource(void);

namespace kelpa::gtk {

// The script is written in TypeScript beside the page (ui/bridge) and built
// with it into the page's resource bundle, so both share one set of names.
std::string_view page_runtime_script() {
  static const std::string script = [] {
    GBytes* bytes = g_resource_lookup_data(kelpa_page_get_resource(), "/kelpa/page/runtime.js",
                                           G_RESOURCE_LOOKUP_FLAGS_NONE, nullptr);
    // The build always bundles it; without it the page could reach nothing.
    if (bytes == nullptr) g_error("kelpa's page bundle lacks runtime.js");
    gsize size = 0;
    const auto* data = static_cast<const char*>(g_bytes_get_data(bytes, &size));
    std::string text(data, size);
    g_bytes_unref(bytes);
    return text;
  }();
  return script;
}

}  // namespace kelpa::gtk
