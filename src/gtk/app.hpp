#pragma once
// The kelpa desktop app: one process per user session, living in the system
// tray. `run` starts it and returns the process's exit status when the user
// quits (0), or a non-zero status after writing why it could not start.

namespace kelpa::gtk {

int run(int argc, char** argv);

}  // namespace kelpa::gtk
