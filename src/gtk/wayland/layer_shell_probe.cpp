/*
 * Asks the compositor for its layer-shell version over a short-lived connection: the registry
 * listener writes the announced version into a local variable during one round trip.
 */
#include "gtk/wayland/layer_shell_probe.hpp"

#include <wayland-client.h>

#include <cstring>

namespace kelpa::gtk {
namespace {

void on_global(void* data, wl_registry*, uint32_t, const char* interface, uint32_t version) {
  if (std::strcmp(interface, "zwlr_layer_shell_v1") == 0) *static_cast<unsigned*>(data) = version;
}

// libwayland aborts on an event whose listener entry is null, so removals need a handler too.
void on_global_remove(void*, wl_registry*, uint32_t) {}

const wl_registry_listener kRegistryListener = {on_global, on_global_remove};

}  // namespace

unsigned compositor_layer_shell_version() {
  wl_display* display = wl_display_connect(nullptr);
  if (display == nullptr) return 0;
  unsigned offered = 0;
  wl_registry* registry = wl_display_get_registry(display);
  if (registry != nullptr) {
    wl_registry_add_listener(registry, &kRegistryListener, &offered);
    // One round trip: the compositor announces every global before it
    // answers the sync.
    if (wl_display_roundtrip(display) < 0) offered = 0;
    // Proxies go before the connection they belong to.
    wl_registry_destroy(registry);
  }
  wl_display_disconnect(display);
  return offered;
}

}  // namespace kelpa::gtk
