/*
 * Routes each event by the state of its name: listened to means deliver, stopped means drop, and
 * in neither set means queue. listen and unlisten move a name between the two sets, so it is never
 * in both.
 */
#include "webview/event_relay.hpp"

#include <algorithm>

namespace kelpa::webview {

std::vector<PageEvent> EventRelay::emit(std::string name, std::string payload_json) {
  PageEvent event{std::move(name), std::move(payload_json)};
  if (listening_.contains(event.name)) return {std::move(event)};
  if (stopped_.contains(event.name)) return {};
  // The oldest event gives way whatever its name.
  if (waiting_.size() == kMaxWaiting) waiting_.erase(waiting_.begin());
  waiting_.push_back(std::move(event));
  return {};
}

std::vector<PageEvent> EventRelay::listen(std::string_view name) {
  listening_.emplace(name);
  if (auto it = stopped_.find(name); it != stopped_.end()) stopped_.erase(it);
  std::vector<PageEvent> due;
  // The partition must be stable so that both the events handed over and those still waiting keep
  // their sending order.
  auto keep = std::stable_partition(waiting_.begin(), waiting_.end(),
                                    [&](const PageEvent& event) { return event.name != name; });
  std::move(keep, waiting_.end(), std::back_inserter(due));
  waiting_.erase(keep, waiting_.end());
  return due;
}

void EventRelay::unlisten(std::string_view name) {
  if (auto it = listening_.find(name); it != listening_.end()) listening_.erase(it);
  stopped_.emplace(name);
}

void EventRelay::page_replaced() {
  // Events in waiting_ survive, so the new document's first listener still gets them.
  listening_.clear();
  stopped_.clear();
}

}  // namespace kelpa::webview
