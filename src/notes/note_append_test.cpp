// Where a capture lands in a note: its own block after a blank line, tasks
// under tasks, and the note's own line endings and final line break kept.
#include "notes/note_append.hpp"

#include <gtest/gtest.h>

namespace kelpa::notes {
namespace {

TEST(CaptureBlock, WritesTheTextOrAnOpenTask) {
  struct Case {
    const char* text;
    bool task;
    const char* block;
  };
  const Case cases[] = {
      {"Call the bank", false, "Call the bank"},
      {"Call the bank", true, "- [ ] Call the bank"},
      // Standard input usually ends in a line break; blank lines around go.
      {"\n\nfirst line\nsecond line\n\n", false, "first line\nsecond line"},
      {"first\r\nsecond\r\n", false, "first\nsecond"},
      {"trailing spaces   \n", false, "trailing spaces"},
      // A task's further lines stay inside the item.
      {"buy milk\nthe oat one\n\nand bread", true, "- [ ] buy milk\n  the oat one\n\n  and bread"},
      {"  indented stays indented", false, "  indented stays indented"},
      {"", false, ""},
      {" \n\t\n", true, ""},
  };
  for (const Case& c : cases) EXPECT_EQ(capture_block(c.text, c.task), c.block) << c.text;
}

TEST(AppendBlock, AddsItsOwnBlockKeepingTheNotesStyle) {
  struct Case {
    const char* note;
    const char* block;
    const char* written;
  };
  const Case cases[] = {
      {"", "Hello", "Hello\n"},
      // A blank note takes the block in place of its blank lines.
      {"\n\n", "Hello", "Hello\n"},
      {"Earlier", "Hello", "Earlier\n\nHello"},
      {"Earlier\n", "Hello", "Earlier\n\nHello\n"},
      {"Earlier\n\n", "Hello", "Earlier\n\nHello\n"},
      {"Earlier\n\n\n", "Hello", "Earlier\n\n\nHello\n"},
      {"# Tuesday\r\n\r\nEarlier\r\n", "one\ntwo", "# Tuesday\r\n\r\nEarlier\r\n\r\none\r\ntwo\r\n"},
      {"Earlier\r\nline", "Hello", "Earlier\r\nline\r\n\r\nHello"},
      // A task joins the task list it follows ...
      {"- [ ] milk\n", "- [ ] bread", "- [ ] milk\n- [ ] bread\n"},
      {"1. [x] milk\n", "- [ ] bread", "1. [x] milk\n- [ ] bread\n"},
      // ... but not a plain list, a paragraph, or a list left behind a blank line.
      {"- milk\n", "- [ ] bread", "- milk\n\n- [ ] bread\n"},
      {"- [ ] milk\n\n", "- [ ] bread", "- [ ] milk\n\n- [ ] bread\n"},
      {"- [ ] milk\n", "Plain", "- [ ] milk\n\nPlain\n"},
      {"[ ] not a task\n", "- [ ] bread", "[ ] not a task\n\n- [ ] bread\n"},
  };
  for (const Case& c : cases) EXPECT_EQ(append_block(c.note, c.block), c.written) << c.note;
}

}  // namespace
}  // namespace kelpa::notes
