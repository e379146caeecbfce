#include "gtk/webview/web_context.hpp"

#include <string>

namespace kelpa::gtk {

namespace {
// The footprint above which the engine starts handing memory back (at the
// conservative share) and works at it harder (at the strict share).
constexpr guint kWebProcessMemoryLimitMiB = 256;
}  // namespace

WebKitWebContext* create_page_context(bool automation) {
  gchar* data_dir = g_build_filename(g_get_user_data_dir(), "kelpa", nullptr);
  gchar* cache_dir = g_build_filename(g_get_user_cache_dir(), "kelpa", nullptr);
  WebKitWebsiteDataManager* data = webkit_website_data_manager_new("base-data-directory", data_dir,
                                                                   "base-cache-directory", cache_dir, nullptr);
  g_free(data_dir);
  g_free(cache_dir);
  // kelpa stays in the tray for weeks: the web process is told to give
  // back what the engine keeps of pages and scripts once it holds more than
  // a panel of notes needs, not only when the whole machine runs short (the
  // engine's own limit is most of the machine's memory). Nothing is ever
  // killed for it.
  WebKitMemoryPressureSettings* pressure = webkit_memory_pressure_settings_new();
  webkit_memory_pressure_settings_set_memory_limit(pressure, kWebProcessMemoryLimitMiB);
  webkit_memory_pressure_settings_set_conservative_threshold(pressure, 0.4);
  webkit_memory_pressure_settings_set_strict_threshold(pressure, 0.6);
  webkit_memory_pressure_settings_set_kill_threshold(pressure, 0);
  webkit_memory_pressure_settings_set_poll_interval(pressure, 10);
  auto* context = WEBKIT_WEB_CONTEXT(g_object_new(WEBKIT_TYPE_WEB_CONTEXT, "website-data-manager", data,
                                                  "memory-pressure-settings", pressure, nullptr));
  webkit_memory_pressure_settings_free(pressure);
  g_object_unref(data);

  // The page is served from memory and reads files only through the
  // native side, so the web process needs no access to the user's files.
  webkit_web_context_set_sandbox_enabled(context, TRUE);
  webkit_web_context_set_cache_model(context, WEBKIT_CACHE_MODEL_DOCUMENT_VIEWER);
  if (automation) webkit_web_context_set_automation_allowed(context, TRUE);
  return context;
}

}  // namespace kelpa::gtk
