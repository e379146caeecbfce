// The tray menu as a StatusNotifierItem host reads and clicks it, over a
// private peer-to-peer D-Bus connection (no bus daemon): each method of the
// dbusmenu interface, with the items it knows and ids it does not.
#include "gtk/tray/dbus_menu.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/socket.h>

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace kelpa::gtk {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

// Turns the default main context until `done` holds or five seconds pass.
bool pump_until(const std::function<bool()>& done) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  while (!done()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    // Runs whatever is ready without blocking, then sleeps a millisecond, because answers come in
    // through GDBus's worker thread and may not be queued yet.
    while (g_main_context_iteration(nullptr, FALSE)) {
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return true;
}

// A method's answer, or the D-Bus error it failed with.
struct Answer {
  // Owned: the finished call hands over a full reference, which the destructor drops. Stays null
  // when the call fails, and error is filled instead.
  GVariant* value = nullptr;
  std::string error;
  ~Answer() {
    if (value != nullptr) g_variant_unref(value);
  }
};

// Both ends of the connection live in this one process, and the menu's handlers and the replies
// are delivered through the default main context. A blocking call from a test would stop the very
// loop that has to answer it, so calls go out asynchronously and pump_until turns the loop.
class DbusMenuTest : public ::testing::Test {
 protected:
  void SetUp() override {
    int fds[2];
    ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM, 0, fds), 0);
    // Each GSocket takes over its descriptor, so nothing here closes fds by hand.
    GSocket* menu_end = g_socket_new_from_fd(fds[0], nullptr);
    GSocket* host_end = g_socket_new_from_fd(fds[1], nullptr);
    ASSERT_NE(menu_end, nullptr);
    ASSERT_NE(host_end, nullptr);
    GSocketConnection* menu_stream = g_socket_connection_factory_create_connection(menu_end);
    GSocketConnection* host_stream = g_socket_connection_factory_create_connection(host_end);
    g_object_unref(menu_end);
    g_object_unref(host_end);

    // The menu's side authenticates on a worker thread while the host's
    // side blocks this one.
    gchar* guid = g_dbus_generate_guid();
    // The callback runs only when the default main context is turned, so menu_bus_ stays null
    // until the pump_until below.
    g_dbus_connection_new(
        G_IO_STREAM(menu_stream), guid, G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_SERVER, nullptr, nullptr,
        [](GObject*, GAsyncResult* result, gpointer self) {
          static_cast<DbusMenuTest*>(self)->menu_bus_ = g_dbus_connection_new_finish(result, nullptr);
        },
        this);
    GError* error = nullptr;
    host_bus_ = g_dbus_connection_new_sync(G_IO_STREAM(host_stream), nullptr,
                                           G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT, nullptr, nullptr, &error);
    g_free(guid);
    g_object_unref(menu_stream);
    g_object_unref(host_stream);
    ASSERT_NE(host_bus_, nullptr) << (error != nullptr ? error->message : "");
    ASSERT_TRUE(pump_until([this] { return menu_bus_ != nullptr; }));

    menu_ = DbusMenu::export_on(menu_bus_, [this](std::string_view item_id) { clicked_.emplace_back(item_id); });
    ASSERT_NE(menu_, nullptr);
  }

  void TearDown() override {
    // The menu goes first, while menu_bus_ is still referenced. The null checks below matter
    // because TearDown also runs after an assertion in SetUp has failed.
    menu_.reset();
    if (host_bus_ != nullptr) g_object_unref(host_bus_);
    if (menu_bus_ != nullptr) g_object_unref(menu_bus_);
  }

  // Calls `method` of the menu as a host does, and waits for its answer.
  void call(const char* interface, const char* method, GVariant* parameters, Answer& answer) {
    bool done = false;
    struct Waiting {
      Answer* answer;
      bool* done;
    };
    // A peer-to-peer connection has no bus names, hence the null destination. The null reply type
    // accepts any answer, which leaves checking its shape to the tests.
    g_dbus_connection_call(
        host_bus_, nullptr, DbusMenu::kPath, interface, method, parameters, nullptr, G_DBUS_CALL_FLAGS_NONE, 5000,
        nullptr,
        [](GObject* source, GAsyncResult* result, gpointer data) {
          auto waiting = std::unique_ptr<Waiting>(static_cast<Waiting*>(data));
          GError* error = nullptr;
          waiting->answer->value = g_dbus_connection_call_finish(G_DBUS_CONNECTION(source), result, &error);
          if (error != nullptr) {
            // Gives the D-Bus name, such as kInvalidArgs, for an error sent by the other end; a
            // local failure such as a timeout has none, so its message is kept.
            gchar* name = g_dbus_error_get_remote_error(error);
            waiting->answer->error = name != nullptr ? name : error->message;
            g_free(name);
            g_error_free(error);
          }
          *waiting->done = true;
        },
        new Waiting{&answer, &done});
    ASSERT_TRUE(pump_until([&done] { return done; })) << method;
  }

  void call_menu(const char* method, GVariant* parameters, Answer& answer) {
    call("com.canonical.dbusmenu", method, parameters, answer);
  }

  GDBusConnection* menu_bus_ = nullptr;
  GDBusConnection* host_bus_ = nullptr;
  std::unique_ptr<DbusMenu> menu_;
  std::vector<std::string> clicked_;
};

// Leaves out type annotations at the top level, though GVariant still adds them inside a variant.
// So an empty child list prints as [] for the requested item but as @av [] for a child, which the
// layout wraps in a variant.
std::string printed(GVariant* value) {
  gchar* text = g_variant_print(value, FALSE);
  std::string result = text;
  g_free(text);
  return result;
}

constexpr const char* kInvalidArgs = "org.freedesktop.DBus.Error.InvalidArgs";

TEST_F(DbusMenuTest, TheLayoutHoldsShowThenQuitUnderTheRoot) {
  Answer whole;
  // The arguments are the parent id, the depth (-1 for all levels) and the wanted property names,
  // where an empty list yields them all. The answer starts with the layout revision, 1, followed
  // by id, properties and children.
  call_menu("GetLayout", g_variant_new("(ii@as)", 0, -1, g_variant_new_strv(nullptr, 0)), whole);
  ASSERT_EQ(whole.error, "");
  EXPECT_EQ(printed(whole.value),
            "(1, (0, {'children-display': <'submenu'>}, "
            "[<(1, {'label': <'Show kelpa'>, 'enabled': <true>, 'visible': <true>}, @av [])>, "
            "<(2, {'label': <'Quit kelpa'>, 'enabled': <true>, 'visible': <true>}, @av [])>]))");

  // Depth 0 is the item alone; an item has no children; an unknown id fails.
  Answer root;
  call_menu("GetLayout", g_variant_new("(ii@as)", 0, 0, g_variant_new_strv(nullptr, 0)), root);
  EXPECT_EQ(printed(root.value), "(1, (0, {'children-display': <'submenu'>}, []))");
  Answer item;
  call_menu("GetLayout", g_variant_new("(ii@as)", 2, -1, g_variant_new_strv(nullptr, 0)), item);
  EXPECT_EQ(printed(item.value), "(1, (2, {'label': <'Quit kelpa'>, 'enabled': <true>, 'visible': <true>}, []))");
  Answer unknown;
  call_menu("GetLayout", g_variant_new("(ii@as)", 7, -1, g_variant_new_strv(nullptr, 0)), unknown);
  EXPECT_EQ(unknown.value, nullptr);
  EXPECT_EQ(unknown.error, kInvalidArgs);
}

TEST_F(DbusMenuTest, PropertiesOfKnownItemsOnly) {
  // 9 is unknown and sits between two known ids: the answer must skip it without failing and keep
  // the requested order, 2 before 1.
  const gint32 ids[] = {2, 9, 1};
  Answer group;
  call_menu("GetGroupProperties",
            g_variant_new("(@ai@as)", g_variant_new_fixed_array(G_VARIANT_TYPE_INT32, ids, 3, sizeof(gint32)),
                          g_variant_new_strv(nullptr, 0)),
            group);
  ASSERT_EQ(group.error, "");
  EXPECT_EQ(printed(group.value),
            "([(2, {'label': <'Quit kelpa'>, 'enabled': <true>, 'visible': <true>}), "
            "(1, {'label': <'Show kelpa'>, 'enabled': <true>, 'visible': <true>})],)");

  struct Case {
    gint32 id;
    const char* property;
    const char* value;  // null: the call fails with InvalidArgs
  };
  // The last two fail for different reasons, a known item without that property and an unknown id,
  // yet give the same error.
  const Case cases[] = {
      {1, "label", "(<'Show kelpa'>,)"},
      {2, "enabled", "(<true>,)"},
      {0, "children-display", "(<'submenu'>,)"},
      {1, "icon-name", nullptr},
      {8, "label", nullptr},
  };
  for (const Case& c : cases) {
    Answer answer;
    call_menu("GetProperty", g_variant_new("(is)", c.id, c.property), answer);
    if (c.value != nullptr) {
      EXPECT_EQ(printed(answer.value), c.value) << c.id << " " << c.property;
    } else {
      EXPECT_EQ(answer.error, kInvalidArgs) << c.id << " " << c.property;
    }
  }
}

TEST_F(DbusMenuTest, OnlyAClickOnAnItemReportsIt) {
  struct Case {
    gint32 id;
    const char* event;
    std::vector<std::string> clicked;
  };
  // A hover, an event on the root and a click on the unknown id 5 are answered without error but
  // report nothing.
  const Case cases[] = {
      {1, "clicked", {"show"}},
      {2, "clicked", {"quit"}},
      {2, "hovered", {}},
      {0, "opened", {}},
      {5, "clicked", {}},
  };
  for (const Case& c : cases) {
    // The fixture lives through all the cases, so without this the second would see show as well
    // as quit.
    clicked_.clear();
    Answer answer;
    call_menu("Event", g_variant_new("(isvu)", c.id, c.event, g_variant_new_string(""), 0u), answer);
    EXPECT_EQ(answer.error, "") << c.id << " " << c.event;
    EXPECT_EQ(clicked_, c.clicked) << c.id << " " << c.event;
  }
}

TEST_F(DbusMenuTest, AnEventGroupNamesTheUnknownIdsAndReportsTheClicks) {
  GVariantBuilder events;
  g_variant_builder_init(&events, G_VARIANT_TYPE("a(isvu)"));
  g_variant_builder_add(&events, "(isvu)", 2, "hovered", g_variant_new_string(""), 0u);
  g_variant_builder_add(&events, "(isvu)", 9, "clicked", g_variant_new_string(""), 0u);
  g_variant_builder_add(&events, "(isvu)", 1, "clicked", g_variant_new_int32(0), 0u);
  Answer answer;
  // g_variant_new ends the builder and takes its contents, so events needs no clearing.
  call_menu("EventGroup", g_variant_new("(a(isvu))", &events), answer);
  ASSERT_EQ(answer.error, "");
  // The group succeeds despite the unknown 9 and lists it; the hover is on a known item, so it is
  // neither listed nor reported.
  EXPECT_EQ(printed(answer.value), "([9],)");
  EXPECT_THAT(clicked_, ElementsAre("show"));
}

TEST_F(DbusMenuTest, TheMenuNeverAsksForAnUpdateBeforeItShows) {
  Answer one;
  call_menu("AboutToShow", g_variant_new("(i)", 1), one);
  EXPECT_EQ(printed(one.value), "(false,)");
  const gint32 ids[] = {0, 1, 2};
  Answer group;
  call_menu("AboutToShowGroup",
            g_variant_new("(@ai)", g_variant_new_fixed_array(G_VARIANT_TYPE_INT32, ids, 3, sizeof(gint32))), group);
  // The two lists are the ids needing an update and the ids not found; 0, 1 and 2 are all known,
  // so both are empty.
  EXPECT_EQ(printed(group.value), "([], [])");
  EXPECT_THAT(clicked_, IsEmpty());
}

TEST_F(DbusMenuTest, InterfacePropertiesAndUnknownMethods) {
  Answer all;
  call("org.freedesktop.DBus.Properties", "GetAll", g_variant_new("(s)", "com.canonical.dbusmenu"), all);
  ASSERT_EQ(all.error, "");
  const std::string properties = printed(all.value);
  // Searched one by one, so the test does not depend on the order of the dictionary entries.
  for (const char* expected :
       {"'Version': <uint32 3>", "'TextDirection': <'ltr'>", "'Status': <'normal'>", "'IconThemePath': <@as []>"}) {
    EXPECT_NE(properties.find(expected), std::string::npos) << expected << " in " << properties;
  }
  Answer unknown;
  call_menu("Reorder", g_variant_new("()"), unknown);
  EXPECT_EQ(unknown.error, "org.freedesktop.DBus.Error.UnknownMethod");
}

}  // namespace
}  // namespace kelpa::gtk
