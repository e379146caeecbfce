#pragma once
// The name of a daily note: a calendar day written "%Y-%m-%d".

#include <string>
#include <string_view>

namespace kelpa::notes {

// True when the text is a year, "-", a month, "-", a day and nothing else,
// and that day exists in the (proleptic Gregorian) calendar.
bool is_valid_date_key(std::string_view text);

// Today in local time, as a date key.
std::string today_date_key();

}  // namespace kelpa::notes
