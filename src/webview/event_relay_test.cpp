/*
 * Drives EventRelay through the life of a page: events before any listener, a listener that
 * leaves, a replaced document and an overfull queue. The returned vectors stand for the
 * deliveries, so no web view is needed.
 */
#include "webview/event_relay.hpp"

#include <gtest/gtest.h>

namespace kelpa::webview {
namespace {

const std::string kOpened = "kelpa://panel-opened";

TEST(EventRelay, EventsSentBeforeTheFirstListenerWaitForItInOrder) {
  EventRelay relay;
  EXPECT_TRUE(relay.emit(kOpened, "null").empty());
  EXPECT_TRUE(relay.emit("other", "1").empty());
  EXPECT_TRUE(relay.emit(kOpened, "2").empty());

  EXPECT_EQ(relay.listen(kOpened), (std::vector<PageEvent>{{kOpened, "null"}, {kOpened, "2"}}));
  // Only the "other" event is left; listening to one name must not release another's.
  EXPECT_EQ(relay.waiting(), 1u);
  EXPECT_EQ(relay.emit(kOpened, "3"), (std::vector<PageEvent>{{kOpened, "3"}}));
  EXPECT_EQ(relay.listen("other"), (std::vector<PageEvent>{{"other", "1"}}));
}

TEST(EventRelay, AfterUnlistenEventsAreDroppedUntilTheNextListen) {
  EventRelay relay;
  relay.listen(kOpened);
  relay.unlisten(kOpened);
  EXPECT_TRUE(relay.emit(kOpened, "null").empty());
  // Zero shows that the event was dropped rather than queued, which is why the next listen returns
  // nothing.
  EXPECT_EQ(relay.waiting(), 0u);
  EXPECT_TRUE(relay.listen(kOpened).empty());
  EXPECT_EQ(relay.emit(kOpened, "null").size(), 1u);
}

TEST(EventRelay, ANewPageWaitsForItsOwnFirstListener) {
  EventRelay relay;
  relay.listen(kOpened);
  relay.page_replaced();
  // The earlier listener belonged to the old document, so this event has to wait again.
  EXPECT_TRUE(relay.emit(kOpened, "null").empty());
  EXPECT_EQ(relay.listen(kOpened).size(), 1u);
}

TEST(EventRelay, TheWaitingQueueKeepsOnlyTheNewestEvents) {
  EventRelay relay;
  // 69 events numbered 0 to 68 go in; the queue holds 64, so 0 to 4 fall out and "5" is the oldest
  // left.
  for (std::size_t i = 0; i < EventRelay::kMaxWaiting + 5; ++i) (void)relay.emit(kOpened, std::to_string(i));
  auto due = relay.listen(kOpened);
  ASSERT_EQ(due.size(), EventRelay::kMaxWaiting);
  EXPECT_EQ(due.front().payload_json, "5");
  EXPECT_EQ(due.back().payload_json, std::to_string(EventRelay::kMaxWaiting + 4));
}

}  // namespace
}  // namespace kelpa::webview
