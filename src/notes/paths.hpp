#pragma once
// The rules every storage command shares: the notebook layout, path checks,
// ids and titles, and the small file helpers.

#include <filesystem>
#include <string>
#include <string_view>

#include "notes/records.hpp"
#include "base/result.hpp"

namespace kelpa::notes {

namespace fs = std::filesystem;

inline constexpr std::string_view kDailyFolder = "daily";
inline constexpr std::string_view kNotesFolder = "notes";

// The canonical absolute notebook root, created with its parents if missing.
Result<fs::path> normalize_notebook_root(const std::string& folder_path);

// The folder and all missing parents exist afterwards.
Status ensure_dir(const fs::path& folder);

// Milliseconds since the epoch of the last modification (links followed);
// 0 when it can't be read. Never fails.
Millis updated_at_ms(const fs::path& path);

// The whole file as UTF-8 text.
Result<std::string> load_text(const fs::path& path);

// The display title of a note file ("my-note.md" -> "My Note").
std::string title_from_path(const fs::path& path);
// The same for a bare file name, quicker for the plain names most notes have.
std::string title_from_note_name(std::string_view file_name);

// A library text one level down: "name" below the top, else "prefix/name"
// (the form of every id, relative path and directory the listings give).
std::string join_library_text(std::string_view prefix, std::string_view name);

// Plain name components joined with "/" ("/a/./b/c.md" -> "a/b/c.md").
std::string normalize_path_string(const fs::path& path);

// "<folder>/<stem>.assets" beside the note (not created).
Result<fs::path> note_assets_directory(const fs::path& note_path);

Result<std::string> library_note_id(const fs::path& notes_folder, const fs::path& note_path);
Result<std::string> library_relative_path(const fs::path& notes_folder, const fs::path& note_path);
Result<std::string> library_folder_id(const fs::path& notes_folder, const fs::path& folder_path);

// Folder and note texts that arrive from the page, checked so they never
// leave the notes folder. They name exactly the folder or note a record gave
// out: a component keeps its white space (other programs make folders such as
// "projects "), and only components that are nothing but white space drop
// out, as empty ones do.
Result<fs::path> normalize_library_directory_relative_path(const std::string& text);
Result<fs::path> normalize_library_note_relative_path(const std::string& text);

// A folder text for something about to be created inside `notes_folder`:
// components that name an existing folder exactly are kept as they are,
// and every new one is trimmed, so a name typed with a stray space never
// makes a second folder beside the one the user meant.
Result<fs::path> creatable_library_directory(const fs::path& notes_folder, const std::string& text);

// True when the text holds a NUL character: the system reads a path only up
// to its first NUL, so such a text names another file than it says.
bool has_nul(std::string_view text);

// The library's folder inside a notebook root.
fs::path notes_folder_of(const fs::path& root);

// True when a file name's extension is exactly "md" (".md" alone has none):
// the one rule for what is a note.
bool is_note_file_name(std::string_view name);

// The same rule for the last name of a path.
bool has_md_extension(const fs::path& path);

// The path as UTF-8 text, invalid sequences replaced by U+FFFD.
std::string path_text(const fs::path& path);

}  // namespace kelpa::notes
