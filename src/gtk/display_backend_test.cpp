/*
 * Runs a table of sessions, overrides and layer-shell versions through choose_display_backend,
 * with a callback that counts its calls, and checks the backend names as text.
 */
#include "gtk/display_backend.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <string_view>

namespace kelpa::gtk {
namespace {

TEST(DisplayBackendTest, NativeWaylandOnlyWhereTheLayerShellGivesTheKeyboardOnDemandOrTheUserAsks) {
  using shell::SessionKind;
  struct Case {
    const char* name;
    std::optional<std::string_view> override_value;
    SessionKind session;
    unsigned layer_shell;
    DisplayBackend expected;
    // True only where neither the session nor the override settles the choice.
    bool asks_compositor;
  };
  // Versions 3, 4 and 5 sit around the threshold of 4. The capital in "Wayland" shows that the
  // match is case-sensitive: the value is passed over, and version 0 then gives X11.
  const Case cases[] = {
      {"X11 session", std::nullopt, SessionKind::x11, 4, DisplayBackend::x11, false},
      {"X11 session, native asked for", "wayland", SessionKind::x11, 4, DisplayBackend::x11, false},
      {"sway-like compositor (layer shell 4)", std::nullopt, SessionKind::wayland, 4, DisplayBackend::wayland, true},
      {"a newer layer shell", std::nullopt, SessionKind::wayland, 5, DisplayBackend::wayland, true},
      {"KDE 5.27-like compositor (layer shell 3)", std::nullopt, SessionKind::wayland, 3, DisplayBackend::x11, true},
      {"GNOME-like compositor (none)", std::nullopt, SessionKind::wayland, 0, DisplayBackend::x11, true},
      {"user keeps XWayland", "x11", SessionKind::wayland, 4, DisplayBackend::x11, false},
      {"user asks for native", "wayland", SessionKind::wayland, 0, DisplayBackend::wayland, false},
      {"unknown value is ignored", "Wayland", SessionKind::wayland, 0, DisplayBackend::x11, true},
      {"empty value is ignored", "", SessionKind::wayland, 4, DisplayBackend::wayland, true},
  };
  for (const auto& c : cases) {
    // Fresh for each row, as the callback counts into it by reference; an exact count catches a
    // needless question and a repeated one.
    int asked = 0;
    const auto chosen = choose_display_backend(c.override_value, c.session, [&] {
      ++asked;
      return c.layer_shell;
    });
    EXPECT_EQ(chosen, c.expected) << c.name;
    EXPECT_EQ(asked, c.asks_compositor ? 1 : 0) << c.name;
  }
}

TEST(DisplayBackendTest, NamesAreTheOnesGdkKnows) {
  // Compares the characters; EXPECT_EQ would compare the pointers.
  EXPECT_STREQ(gdk_backend_name(DisplayBackend::x11), "x11");
  EXPECT_STREQ(gdk_backend_name(DisplayBackend::wayland), "wayland");
}

}  // namespace
}  // namespace kelpa::gtk
