// Which shortcut each session gets: on X11 a key grab (on a private Xvfb,
// pressed with xdotool as a user would), on Wayland the desktop's portal,
// whose absence the page is told how to work around.
#include "gtk/shortcut/desktop_shortcut.hpp"

#include <gtest/gtest.h>
#include <gtk/gtk.h>

#include <chrono>
#include <cstdlib>
#include <optional>
#include <thread>

#include "shell/shortcut/portal_messages.hpp"
#include "testing/gtk_display.hpp"
#include "testing/programs.hpp"

namespace kelpa::gtk {
namespace {

// Sets an environment variable for one test, and puts it back.
class ScopedEnv {
 public:
  ScopedEnv(const char* name, const char* value) : name_(name) {
    if (const char* old = std::getenv(name)) old_ = old;
    setenv(name, value, 1);
  }
  ~ScopedEnv() {
    if (old_) {
      setenv(name_, old_->c_str(), 1);
    } else {
      unsetenv(name_);
    }
  }
  ScopedEnv(const ScopedEnv&) = delete;
  ScopedEnv& operator=(const ScopedEnv&) = delete;

 private:
  const char* name_;
  std::optional<std::string> old_;
};

TEST(DesktopShortcut, OnAnX11SessionTheCombinationIsGrabbedAndEachPressToggles) {
  std::string failure;
  if (!testing::gtk_on_private_display(failure)) GTEST_SKIP() << failure;
  int presses = 0;
  int outcomes = 0;
  auto shortcut = create_desktop_shortcut(ShortcutSession{false, "XFCE"}, "dev.kelpa.Test",
                                          ShortcutHooks{[&] { ++presses; }, [&] { ++outcomes; }});
  const auto answer = shortcut->sync(" CmdOrControl+Alt+J ");
  ASSERT_TRUE(answer.ok()) << answer.error();
  EXPECT_EQ(answer.value(), "Active: Ctrl+Alt+J");

  const auto run = testing::run_program({"xdotool", "key", "ctrl+alt+j"});
  ASSERT_EQ(run.exit_code, 0) << run.err;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  while (presses == 0 && std::chrono::steady_clock::now() < deadline) {
    gdk_display_sync(gdk_display_get_default());
    while (g_main_context_iteration(nullptr, FALSE)) {
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  EXPECT_EQ(presses, 1);
  EXPECT_EQ(outcomes, 0);
}

TEST(DesktopShortcut, OnAWaylandSessionWithoutASessionBusEachRequestSaysHowToBindTheToggle) {
  ScopedEnv no_bus("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/kelpa-test-bus");
  auto shortcut = create_desktop_shortcut(ShortcutSession{true, "GNOME"}, "dev.kelpa.Test", ShortcutHooks{});
  for (const char* asked : {"CmdOrControl+Shift+M", "Alt+K"}) {
    const auto answer = shortcut->sync(asked);
    ASSERT_FALSE(answer.ok()) << asked;
    EXPECT_EQ(answer.error(), shell::portal_failure_message(shell::PortalFailure::no_portal, asked, "GNOME"));
    EXPECT_NE(answer.error().find("kelpa --toggle"), std::string::npos) << answer.error();
  }
}

}  // namespace
}  // namespace kelpa::gtk
