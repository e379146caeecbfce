// The text `kelpa --append` hands to the running kelpa: as written, as an
// open task, with the time of day before it; nothing for a blank text.
#include "gtk/append_command.hpp"

#include <regex>

#include <gtest/gtest.h>

namespace kelpa::gtk {
namespace {

TEST(AppendText, ShapesTheTextAsAsked) {
  struct Case {
    const char* text;
    bool task;
    bool time;
    const char* pattern;  // a regular expression for the block
  };
  const Case cases[] = {
      {"Call the bank", false, false, "Call the bank"},
      {"Call the bank", true, false, "- \\[ \\] Call the bank"},
      {"line one\nline two\n", false, false, "line one\nline two"},
      {"Call the bank", false, true, "[0-2][0-9]:[0-5][0-9] Call the bank"},
      {"\n\nCall\nthe bank\n", true, true, "- \\[ \\] [0-2][0-9]:[0-5][0-9] Call\n  the bank"},
      {"", false, false, ""},
      {" \n \n", true, true, ""},
  };
  for (const Case& c : cases) {
    const std::string block = append_text(c.text, c.task, c.time);
    EXPECT_TRUE(std::regex_match(block, std::regex(c.pattern))) << c.text << " gave " << block;
  }
}

}  // namespace
}  // namespace kelpa::gtk
