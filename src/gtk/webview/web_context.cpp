#include "gtk/webview/web_context.hpp"

#include <string>

namespace kelpa::gtk {

WebKitWebContext* create_page_context(bool automation) {
  gchar* data_dir = g_build_filename(g_get_user_data_dir(), "kelpa", nullptr);
  gchar* cache_dir = g_build_filename(g_get_user_cache_dir(), "kelpa", nullptr);
  WebKitWebsiteDataManager* data = webkit_website_data_manager_new("base-data-directory", data_dir,
                                                                   "base-cache-directory", cache_dir, nullptr);
  g_free(data_dir);
  g_free(cache_dir);
  WebKitWebContext* context = webkit_web_context_new_with_website_data_manager(data);
  g_object_unref(data);

  // The page is served from memory and reads files only through the
  // native side, so the web process needs no access to the user's files.
  webkit_web_context_set_sandbox_enabled(context, TRUE);
  webkit_web_context_set_cache_model(context, WEBKIT_CACHE_MODEL_DOCUMENT_VIEWER);
  if (automation) webkit_web_context_set_automation_allowed(context, TRUE);
  return context;
}

}  // namespace kelpa::gtk
