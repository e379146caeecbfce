#pragma once
// Where the panel's web view may go. It shows one page for the life of the
// process: it never navigates away and never opens a second window. Web,
// mail and telephone addresses that the user follows go to the desktop's
// default handler instead.

#include <string_view>

namespace kelpa::webview {

inline constexpr std::string_view kPageScheme = "kelpa";
inline constexpr std::string_view kPageOrigin = "kelpa://localhost";
inline constexpr std::string_view kPageAddress = "kelpa://localhost/index.html";

// True for an address on the page's own origin.
bool is_page_address(std::string_view uri);

// True for "http:", "https:", "mailto:" and "tel:" addresses (scheme in any
// letter case).
bool is_external_link(std::string_view uri);

enum class NavigationVerdict { kAllow, kOpenExternally, kRefuse };

struct NavigationRequest {
  std::string_view uri;
  bool user_gesture = false;  // a click or key press started it
  bool new_window = false;    // window.open or a link targeting another window
};

NavigationVerdict decide_navigation(const NavigationRequest& request);

}  // namespace kelpa::webview
