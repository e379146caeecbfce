#pragma once
// Adding a capture to the end of a note: the rules for how the new text sits
// beside what is already written. Plain functions over text, no disk.

#include <string>
#include <string_view>

namespace kelpa::notes {

// The Markdown block a capture adds: the text as written, with its line
// endings made "\n" and blank lines around it dropped, or, as a task, an
// open task item ("- [ ] ") whose further lines continue the item. Empty
// when the text holds nothing but white space.
std::string capture_block(std::string_view text, bool task);

// `note` with `block` added at its end as a block of its own: after a blank
// line unless the note is blank (then the block replaces it), or directly
// under a task item when the block is a task too, so that tasks captured one
// after another form one list. The note's line endings ("\r\n" or "\n") and
// whether it ends in a line break are kept.
std::string append_block(std::string_view note, std::string_view block);

}  // namespace kelpa::notes
