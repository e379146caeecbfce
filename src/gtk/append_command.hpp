#pragma once
// `kelpa --append`: hands a text for today's note to the running kelpa
// (starting it hidden when none runs) and waits until kelpa says the text is
// on disk. Only the running kelpa knows the notebook folder: it lives in the
// page's settings.

#include <string>

#include "gtk/app_options.hpp"

namespace kelpa::gtk {

// The process's exit status: 0 once the text is on disk, 1 after writing
// why not on standard error.
int run_append(const AppOptions& options, const std::string& app_id);

// The text as it goes into the note: "HH:MM " before it when asked for the
// time (in local time), as an open task when asked for one. Empty when the
// text holds nothing to add.
std::string append_text(const std::string& text, bool task, bool with_time);

}  // namespace kelpa::gtk
