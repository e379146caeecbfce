#pragma once
// The clipboard for the worker thread. A file-system command that stores the
// clipboard's image runs on the worker, but the clipboard belongs to the UI
// thread: the relay asks the UI thread to read it and waits for the answer,
// never longer than its bound. Quitting drains the worker from the UI thread,
// which then cannot answer; close() first makes every wait end at once.

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "shell/platform.hpp"

namespace kelpa::shell {

// The clipboard target to take among those offered: PNG first, then the
// other image types a note's image folder keeps under their own extension.
// Nothing when none is offered (a bitmap alone, say, is not taken).
std::optional<std::string> best_clipboard_image_type(const std::vector<std::string>& targets);

// How long a paste waits for the clipboard's owner to hand over its image;
// the page then falls back on the engine's own copy.
inline constexpr std::chrono::milliseconds kClipboardWait{5000};

class ClipboardRelay {
 public:
  // Runs a job on the UI thread, soon; callable from any thread.
  using PostToUi = std::function<void(std::function<void()>)>;
  // Reads the clipboard; called on the UI thread, answers there.
  using ReadOnUi = std::function<void(ClipboardImageDone)>;

  ClipboardRelay(ReadOnUi read, PostToUi post, std::chrono::milliseconds bound);
  ~ClipboardRelay();  // close()
  ClipboardRelay(const ClipboardRelay&) = delete;
  ClipboardRelay& operator=(const ClipboardRelay&) = delete;

  // The clipboard's image; call it from any thread but the UI thread.
  Result<ClipboardImage> read();

  // Ends every wait, now and later, with a failure. Call it on the UI thread
  // before waiting for the worker.
  void close();

 private:
  struct State;
  std::shared_ptr<State> state_;
  ReadOnUi read_;
  PostToUi post_;
  std::chrono::milliseconds bound_;
};

}  // namespace kelpa::shell
