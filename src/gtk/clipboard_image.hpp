#pragma once
// The system clipboard's image, read the asynchronous way (a nested main
// loop would let the page run again in the middle of a command), and a way
// for the worker thread to get a job onto the main loop.

#include <functional>

#include "shell/platform.hpp"

namespace kelpa::gtk {

// Asks the CLIPBOARD selection for its targets, then for the best image one
// among them; `done` receives its bytes untouched, or nothing, on the main
// loop (at once when there is no display).
void read_clipboard_image(shell::ClipboardImageDone done);

// Runs `job` on the default main loop soon; callable from any thread.
void post_to_main_loop(std::function<void()> job);

}  // namespace kelpa::gtk
