// The glyph colour from the tray's advertised colours, read from a tray
// manager played by the test on a private Xvfb.
#include "gtk/tray/icon_colors.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "testing/gtk_display.hpp"
#include "gtk/x11/xlib.hpp"

#include <X11/Xatom.h>

namespace kelpa::gtk {
namespace {

TEST(TrayForeground, ReadsTheFirstThreeOfTheSixteenBitChannels) {
  const struct {
    std::vector<unsigned long> colors;
    std::optional<GlyphColor> expected;
  } cases[] = {
      {{65535, 65535, 65535, 65535, 0, 0, 65535, 32385, 0, 0, 65535, 0}, GlyphColor{1, 1, 1}},
      {{0, 0, 0}, GlyphColor{0, 0, 0}},
      {{65535, 0, 0, 9, 9, 9}, GlyphColor{1, 0, 0}},
      // Out-of-range channels are taken as full.
      {{70000, 0, 0}, GlyphColor{1, 0, 0}},
      {{65535, 0}, std::nullopt},
      {{}, std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.colors.size());
    EXPECT_EQ(tray_foreground(c.colors), c.expected);
  }
}

TEST(GlyphColor, TellsLightFromDark) {
  EXPECT_TRUE((GlyphColor{1, 1, 1}.is_light()));
  EXPECT_TRUE((GlyphColor{0.93, 0.93, 0.93}.is_light()));
  EXPECT_FALSE((GlyphColor{0, 0, 0}.is_light()));
  EXPECT_FALSE((GlyphColor{0.18, 0.2, 0.21}.is_light()));
  // Pure blue is dark to the eye, pure green light.
  EXPECT_FALSE((GlyphColor{0, 0, 1}.is_light()));
  EXPECT_TRUE((GlyphColor{0, 1, 0}.is_light()));
}

// A window that owns the tray selection, as a panel's tray would.
class FakeTrayManager {
 public:
  explicit FakeTrayManager(Display* display) : display_(display) {
    window_ = XCreateSimpleWindow(display_, DefaultRootWindow(display_), 0, 0, 1, 1, 0, 0, 0);
    XSetSelectionOwner(display_, XInternAtom(display_, "_NET_SYSTEM_TRAY_S0", False), window_, CurrentTime);
    XSync(display_, False);
  }
  ~FakeTrayManager() {
    XDestroyWindow(display_, window_);
    XSync(display_, False);
  }
  FakeTrayManager(const FakeTrayManager&) = delete;
  FakeTrayManager& operator=(const FakeTrayManager&) = delete;

  void advertise(std::vector<long> colors) {
    XChangeProperty(display_, window_, XInternAtom(display_, "_NET_SYSTEM_TRAY_COLORS", False), XA_CARDINAL, 32,
                    PropModeReplace, reinterpret_cast<unsigned char*>(colors.data()), static_cast<int>(colors.size()));
    XSync(display_, False);
  }

 private:
  Display* display_;
  Window window_;
};

TEST(TrayGlyphStyle, FollowsTheTrayAndOtherwiseTheThemeWithAHalo) {
  std::string failure;
  if (!testing::gtk_on_private_display(failure)) GTEST_SKIP() << failure;
  GdkDisplay* display = gdk_display_get_default();
  Display* x = GDK_DISPLAY_XDISPLAY(display);

  // No tray at all, then a tray that names no colour: the theme's text
  // colour, edged in the other shade.
  EXPECT_EQ(tray_foreground(display, 0), std::nullopt);
  for (int round = 0; round < 2; ++round) {
    std::optional<FakeTrayManager> manager;
    if (round == 1) manager.emplace(x);
    const GlyphStyle style = current_glyph_style(display, 0);
    ASSERT_TRUE(style.halo.has_value());
    EXPECT_NE(style.glyph.is_light(), style.halo->is_light());
  }

  // A tray that names its icons' colour: that colour, with no halo.
  FakeTrayManager manager(x);
  manager.advertise({60652, 59624, 61680, 65535, 0, 0, 65535, 32385, 0, 0, 65535, 0});
  const GlyphStyle style = current_glyph_style(display, 0);
  EXPECT_EQ(style.glyph, (GlyphColor{60652 / 65535.0, 59624 / 65535.0, 61680 / 65535.0}));
  EXPECT_EQ(style.halo, std::nullopt);
}

}  // namespace
}  // namespace kelpa::gtk
