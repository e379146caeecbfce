/*
 * Runs accelerator texts through parse_accelerator and portal_trigger and compares the resulting
 * trigger, then checks the refusals with accelerators built by hand. The first table therefore
 * depends on the parser's key codes as well as on the conversion.
 */
#include "shell/shortcut/portal_trigger.hpp"

#include <gtest/gtest.h>

namespace kelpa::shell {
namespace {

TEST(PortalTrigger, ConvertsTheAcceleratorsTheRecorderMakes) {
  struct Case {
    const char* accelerator;
    const char* trigger;
  };
  // "Ctrl+[" and "Ctrl+Up" use short spellings, while the conversion knows these keys only as
  // "BracketLeft" and "ArrowUp"; such rows pass only if the parser renames the key.
  const Case cases[] = {
      {"CmdOrControl+Shift+M", "CTRL+SHIFT+m"},
      {"Ctrl+Alt+Shift+Super+A", "CTRL+ALT+SHIFT+LOGO+a"},
      // The order of the modifiers follows the portal's, not the text's.
      {"Shift+Alt+Z", "ALT+SHIFT+z"},
      {"Command+Space", "LOGO+space"},
      {"F5", "F5"},
      {"Ctrl+F12", "CTRL+F12"},
      {"F24", "F24"},
      {"Alt+5", "ALT+5"},
      {"Ctrl+Numpad7", "CTRL+KP_7"},
      {"Ctrl+NumpadAdd", "CTRL+KP_Add"},
      {"Ctrl+Enter", "CTRL+Return"},
      {"Ctrl+Backspace", "CTRL+BackSpace"},
      {"Ctrl+PageDown", "CTRL+Page_Down"},
      {"Ctrl+Up", "CTRL+Up"},
      {"Ctrl+Backquote", "CTRL+grave"},
      {"Ctrl+[", "CTRL+bracketleft"},
      {"Ctrl+]", "CTRL+bracketright"},
      {"Ctrl+;", "CTRL+semicolon"},
      {"Ctrl+'", "CTRL+apostrophe"},
      {"Ctrl+,", "CTRL+comma"},
      {"Ctrl+.", "CTRL+period"},
      {"Ctrl+/", "CTRL+slash"},
      {"Ctrl+Minus", "CTRL+minus"},
      {"Ctrl+Equal", "CTRL+equal"},
      {"Ctrl+Backslash", "CTRL+backslash"},
  };
  for (const Case& c : cases) {
    const auto accelerator = parse_accelerator(c.accelerator);
    ASSERT_TRUE(accelerator.ok()) << c.accelerator << ": " << accelerator.error();
    const auto trigger = portal_trigger(accelerator.value());
    ASSERT_TRUE(trigger.ok()) << c.accelerator;
    EXPECT_EQ(trigger.value(), c.trigger) << c.accelerator;
  }
}

TEST(PortalTrigger, AKeyWithoutAnXkbNameIsRefusedLikeTheKeyGrabRefusesIt) {
  // Near misses of the key patterns: "KeyAB" and "Numpad10" are one character too long, "Digit"
  // lacks its digit, "F0" and "F25" lie outside 1 to 24, and "F05" has a leading zero.
  for (const char* code : {"KeyAB", "F0", "F25", "F05", "Digit", "Numpad10", "Hyper"}) {
    const auto trigger = portal_trigger(Accelerator{{}, code});
    ASSERT_FALSE(trigger.ok()) << code;
    EXPECT_EQ(trigger.error(), "Unable to register accelerator (unknown scancode for this key: " + std::string(code) +
                                   ").");
  }
}

}  // namespace
}  // namespace kelpa::shell
