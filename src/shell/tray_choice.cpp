/*
 * Picks the D-Bus item only if all three flags hold; a single false one gives XEmbed.
 */
#include "shell/tray_choice.hpp"

namespace kelpa::shell {

TrayProtocol choose_tray_protocol(const StatusNotifierState& state) {
  const bool drawn = state.watcher_running && state.host_registered && state.item_registered;
  return drawn ? TrayProtocol::status_notifier : TrayProtocol::xembed;
}

}  // namespace kelpa::shell
