// Commands whose storage is still being built answer a clear rejection.
// Each definition moves to its own file when that command is built.
#include "notes/notebook.hpp"

namespace kelpa {
namespace {
Error not_available(const char* name) {
  return fail(std::string("The command \"") + name + "\" is not available yet in this build of kelpa.");
}
}  // namespace

Result<std::vector<NoteSummary>> list_library_notes(const std::string&) { return not_available("list_library_notes"); }
Result<std::vector<FolderSummary>> list_library_folders(const std::string&) { return not_available("list_library_folders"); }
Result<NoteDocument> open_library_note(const std::string&, const std::string&) { return not_available("open_library_note"); }
Result<NoteDocument> create_library_note(const std::string&, const std::string&, const std::optional<std::string>&) {
  return not_available("create_library_note");
}
Result<std::string> create_library_folder(const std::string&, const std::string&) { return not_available("create_library_folder"); }
Result<NoteDocument> rename_library_note(const std::string&, const std::string&, const std::string&) {
  return not_available("rename_library_note");
}
Status delete_library_folder(const std::string&, const std::string&) { return not_available("delete_library_folder"); }
Status delete_note(const std::string&) { return not_available("delete_note"); }

}  // namespace kelpa
