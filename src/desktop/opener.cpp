// Handing a note to the desktop: its default application through xdg-open,
// and the file manager, which is asked over D-Bus to show the file selected
// and otherwise opens the note's folder.
#include <sys/stat.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include "base/file_status.hpp"
#include "desktop/child_process.hpp"
#include "desktop/file_uri.hpp"
#include "desktop/opener.hpp"
#include "base/os_error.hpp"

namespace kelpa::desktop {

namespace fs = std::filesystem;

namespace {

// How long to wait for xdg-open's verdict. With a desktop environment it
// hands the file over and ends within a moment, failures included; one
// still running after this has started the application itself and stays
// until that closes, which counts as opened.
constexpr std::chrono::milliseconds kOpenerPatience{2000};

bool handed_over(const ChildOutcome& outcome) { return outcome.succeeded || outcome.still_running; }

// Helpers get absolute paths only, so a note whose path begins with "-" is
// never read as an option.
fs::path absolute_form(const std::string& path) {
  std::error_code ignored;
  fs::path absolute = fs::absolute(fs::path(path), ignored);
  // "/notes/plan.md/" names the same thing as "/notes/plan.md".
  while (absolute.native().size() > 1 && absolute.native().back() == '/') {
    absolute = fs::path(absolute.native().substr(0, absolute.native().size() - 1));
  }
  return absolute;
}

// Asks the session's file manager to show the file selected in its folder.
bool file_manager_shows(const fs::path& absolute_file) {
  const ChildOutcome outcome = run_and_wait(
      "gdbus", {"call", "--session", "--timeout", "10", "--dest", "org.freedesktop.FileManager1", "--object-path",
                "/org/freedesktop/FileManager1", "--method", "org.freedesktop.FileManager1.ShowItems",
                "['" + file_uri(absolute_file) + "']", "''"});
  return outcome.start_error == 0 && outcome.succeeded;
}

}  // namespace

Status reveal_note_in_finder(const std::string& file_path) {
  // The system reads a path only up to a NUL: such a text names another file.
  if (file_path.find('\0') != std::string::npos) return fail("kelpa couldn't reveal that note.");
  const bool exists = exists_following_links(file_path);
  const fs::path absolute = file_path.empty() ? fs::path() : absolute_form(file_path);
  if (exists && file_manager_shows(absolute)) return ok_status();

  // No file manager answered, or the note is gone: open the folder that holds it.
  const fs::path folder = absolute.has_relative_path() ? absolute.parent_path() : fs::path();
  if (folder.empty()) return fail("kelpa couldn't reveal that note.");
  const ChildOutcome outcome = run_and_wait_up_to("xdg-open", {folder.native()}, kOpenerPatience);
  if (outcome.start_error != 0) return os_error("Couldn't open the file manager: ", outcome.start_error);
  if (!handed_over(outcome)) return fail("The file manager could not show that note.");
  return ok_status();
}

Status open_note_in_default_app(const std::string& file_path) {
  if (file_path.find('\0') != std::string::npos) return fail("That note does not exist yet.");
  if (!exists_following_links(file_path)) return fail("That note does not exist yet.");
  const ChildOutcome outcome = run_and_wait_up_to("xdg-open", {absolute_form(file_path).native()}, kOpenerPatience);
  if (outcome.start_error != 0) return os_error("Couldn't open the note: ", outcome.start_error);
  if (!handed_over(outcome)) return fail("kelpa couldn't open that note.");
  return ok_status();
}

}  // namespace kelpa::desktop
