#include "shell/tray_choice.hpp"

#include <gtest/gtest.h>

namespace kelpa::shell {
namespace {

TEST(TrayChoice, TheDBusItemOnlyWhenAHostDrawsIt) {
  struct Case {
    bool watcher, host, item;
    TrayProtocol expected;
  };
  const Case cases[] = {
      {false, false, false, TrayProtocol::xembed},  // plain X11 tray or none
      {true, false, false, TrayProtocol::xembed},   // watcher without a host
      {true, false, true, TrayProtocol::xembed},    // registered, nobody draws it
      {true, true, false, TrayProtocol::xembed},    // registration refused or pending
      {false, true, true, TrayProtocol::xembed},    // the watcher just went away
      {true, true, true, TrayProtocol::status_notifier},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(choose_tray_protocol({c.watcher, c.host, c.item}), c.expected)
        << c.watcher << c.host << c.item;
  }
}

}  // namespace
}  // namespace kelpa::shell
