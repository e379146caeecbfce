#pragma once
// Events from the native side to the page. The page subscribes some time
// after it starts, and an event sent before that (the panel shown while the
// page is still loading) must not be lost: it waits for the first listener
// of its name. Once the page has stopped listening to a name, its events
// are dropped. A new page document starts over.

#include <cstddef>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace kelpa::webview {

struct PageEvent {
  std::string name;
  std::string payload_json;

  friend bool operator==(const PageEvent&, const PageEvent&) = default;
};

class EventRelay {
 public:
  // How many events may wait; the oldest are dropped beyond that, so a page
  // that never subscribes cannot grow the queue without end.
  static constexpr std::size_t kMaxWaiting = 64;

  // The deliveries to make now: the event itself when the page listens to
  // its name, nothing when it waits or is dropped.
  std::vector<PageEvent> emit(std::string name, std::string payload_json);

  // The page's first listener for `name`: returns the events that waited
  // for it, in the order they were sent.
  std::vector<PageEvent> listen(std::string_view name);

  // The page's last listener for `name` went away.
  void unlisten(std::string_view name);

  // A new document replaced the page: nothing listens any more.
  void page_replaced();

  std::size_t waiting() const { return waiting_.size(); }

 private:
  std::set<std::string, std::less<>> listening_;
  std::set<std::string, std::less<>> stopped_;
  std::vector<PageEvent> waiting_;
};

}  // namespace kelpa::webview
