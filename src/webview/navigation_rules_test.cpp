/*
 * Checks decide_navigation with a table that varies the address, the user gesture and the
 * new-window flag. Together the rows show that the page may move within its own origin, that only
 * a user's gesture sends a link to the desktop, and that the rest is refused.
 */
#include "webview/navigation_rules.hpp"

#include <gtest/gtest.h>

namespace kelpa::webview {
namespace {

using V = NavigationVerdict;

TEST(DecideNavigation, StaysOnThePageAndHandsUserLinksToTheDesktop) {
  struct Case {
    const char* uri;
    bool user_gesture;
    bool new_window;
    V expected;
  };
  const Case cases[] = {
      {"kelpa://localhost/index.html", false, false, V::kAllow},
      {"kelpa://localhost/", false, false, V::kAllow},
      {"kelpa://localhost/index.html#top", true, false, V::kAllow},
      {"about:blank", false, false, V::kAllow},
      {"https://example.com/", true, false, V::kOpenExternally},
      {"HTTP://example.com/", true, false, V::kOpenExternally},
      {"mailto:ana@example.com", true, false, V::kOpenExternally},
      {"tel:+123", true, true, V::kOpenExternally},
      {"https://example.com/", true, true, V::kOpenExternally},
      // A page that tries to leave on its own goes nowhere.
      {"https://example.com/", false, false, V::kRefuse},
      {"https://example.com/", false, true, V::kRefuse},
      // Other schemes and look-alike origins are never followed.
      {"file:///etc/passwd", true, false, V::kRefuse},
      {"kelpa-asset://localhost/%2Fhome%2Fa.png", true, false, V::kRefuse},
      {"kelpa://localhost.evil/", true, false, V::kRefuse},
      {"kelpa://localhost:8080/", true, false, V::kRefuse},
      {"javascript:alert(1)", true, false, V::kRefuse},
      {"ftp://example.com/", true, false, V::kRefuse},
      // The page itself never opens in a second window.
      {"kelpa://localhost/index.html", true, true, V::kRefuse},
  };
  for (const auto& c : cases) {
    // The braces fill NavigationRequest by position, so the two flags must keep the order of its
    // fields; swapping them would still compile.
    EXPECT_EQ(decide_navigation({c.uri, c.user_gesture, c.new_window}), c.expected) << c.uri;
  }
}

}  // namespace
}  // namespace kelpa::webview
