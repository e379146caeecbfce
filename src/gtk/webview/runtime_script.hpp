#pragma once
// The script injected into the page before any of its own scripts run (built
// from ui/bridge/runtimeScript.ts into the page bundle as runtime.js). It
// defines `window.__kelpa`, the page's one way to reach the native half, and
// the click handler that hands external links to the desktop.

#include <string_view>

namespace kelpa::gtk {

// The name of the script message handler the runtime posts to.
inline constexpr const char* kBridgeHandlerName = "kelpa";

std::string_view page_runtime_script();

}  // namespace kelpa::gtk
