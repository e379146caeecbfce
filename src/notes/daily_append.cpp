#include "notes/atomic_write.hpp"
#include "notes/date_key.hpp"
#include "notes/note_append.hpp"
#include "notes/notebook.hpp"
#include "notes/paths.hpp"

namespace kelpa::notes {

namespace {
// Another program (a sync) rewriting the day between our read and our write
// makes us read it again; one that never stops is not waited on for ever.
constexpr int kAppendTries = 8;
}  // namespace

Result<NoteDocument> append_daily_note(const std::string& folder_path, const std::optional<std::string>& date_key,
                                       const std::string& text, bool task) {
  const std::string block = capture_block(text, task);
  if (block.empty()) return fail("There is nothing to add: the text is empty.");
  const std::string day = date_key.value_or(today_date_key());

  for (int attempt = 0; attempt < kAppendTries; ++attempt) {
    auto note = open_daily_note(folder_path, day);
    if (!note) return note;
    std::string written_text = append_block(note->content, block);
    auto written = atomic_write_checked(note->file_path, written_text, note->version);
    if (!written) return std::move(written).take_error();
    if (!written->replaced) continue;
    note->content = std::move(written_text);
    note->version = written->version;
    note->updated_at_ms = updated_at_ms(note->file_path);
    return note;
  }
  return fail("kelpa couldn't add to the day's note: another program kept changing it.");
}

}  // namespace kelpa::notes
