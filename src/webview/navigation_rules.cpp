#include "webview/navigation_rules.hpp"

#include <algorithm>
#include <array>
#include <cctype>

namespace kelpa::webview {
namespace {

bool starts_with_ignoring_case(std::string_view text, std::string_view prefix) {
  if (text.size() < prefix.size()) return false;
  return std::equal(prefix.begin(), prefix.end(), text.begin(), [](char a, char b) {
    return std::tolower(static_cast<unsigned char>(a)) == std::tolower(static_cast<unsigned char>(b));
  });
}

// Blank frames are part of ordinary page building (an editor may create
// one); they carry no content of their own.
bool is_blank_frame(std::string_view uri) { return uri == "about:blank" || uri == "about:srcdoc"; }

}  // namespace

bool is_page_address(std::string_view uri) {
  if (!uri.starts_with(kPageOrigin)) return false;
  const std::string_view rest = uri.substr(kPageOrigin.size());
  return rest.empty() || rest[0] == '/' || rest[0] == '?' || rest[0] == '#';
}

bool is_external_link(std::string_view uri) {
  static constexpr std::array<std::string_view, 4> kSchemes = {"http:", "https:", "mailto:", "tel:"};
  return std::any_of(kSchemes.begin(), kSchemes.end(),
                     [&](std::string_view scheme) { return starts_with_ignoring_case(uri, scheme); });
}

NavigationVerdict decide_navigation(const NavigationRequest& request) {
  if (!request.new_window && (is_page_address(request.uri) || is_blank_frame(request.uri))) {
    return NavigationVerdict::kAllow;
  }
  // Only what the user asked for is handed to another application; a page
  // that tries to leave on its own is simply stopped.
  if (is_external_link(request.uri) && request.user_gesture) return NavigationVerdict::kOpenExternally;
  return NavigationVerdict::kRefuse;
}

}  // namespace kelpa::webview
