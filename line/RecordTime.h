#pragma once
// Times as the record writes them: ISO 8601 in UTC with milliseconds,
// "2026-12-17T08:00:00.123Z". Every such text has the same length, so texts sort as the
// times do and a query compares them as text.
#include <chrono>
#include <string>

#include <kensa/Errors.h>

namespace kensa {

// `time` to the millisecond below it, as the record writes it.
std::string RecordTimeText(std::chrono::system_clock::time_point time);

// A time given on a command line (`--since`) as the record's text of the first millisecond
// from it on, so that `time >= SinceTimeText(text)` keeps the rows from that time on. Takes
//   YYYY-MM-DD                          (midnight)
//   YYYY-MM-DDTHH:MM:SS[.fraction][Z]   (any number of fraction digits)
// always as UTC, the record's own time, with or without the Z; a fraction finer than a
// millisecond rounds up to the next one. Throws Error naming the text and what is wrong with
// it for anything else (another offset, a space for the T, a 13th month, a 31st of April...).
std::string SinceTimeText(const std::string& text);

}  // namespace kensa
