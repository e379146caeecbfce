// Commands whose storage is still being built answer a clear rejection.
// Each definition moves to its own file when that command is built.
#include "notes/notebook.hpp"

namespace kelpa {
namespace {
Error not_available(const char* name) {
  return fail(std::string("The command \"") + name + "\" is not available yet in this build of kelpa.");
}
}  // namespace

Result<NoteDocument> open_daily_note(const std::string&, const std::string&) { return not_available("open_daily_note"); }
Result<SaveNoteResult> save_note(const std::string&, const std::string&) { return not_available("save_note"); }
Result<PastedImage> save_pasted_image(const std::string&, const std::vector<std::uint8_t>&, const std::optional<std::string>&) {
  return not_available("save_pasted_image");
}

}  // namespace kelpa
