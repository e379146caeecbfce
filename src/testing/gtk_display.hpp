#pragma once
// GTK on a private Xvfb, one for the whole test process: GTK can be set up
// only once, so every GUI test of the process shares it.

#include <string>

namespace kelpa::testing {

// True once GTK runs on the private display; otherwise false, with the
// reason in `failure`.
bool gtk_on_private_display(std::string& failure);

}  // namespace kelpa::testing
