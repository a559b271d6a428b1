/*
 * Turns times into the record's fixed-width UTC text and reads a command-line time into that same
 * text. Both paths end in TextOf, which splits milliseconds since the epoch into a calendar date
 * and a time of day. SinceTimeText checks the date, then the optional time, fraction and Z, field
 * by field. It refuses anything else with an Error naming the text and the accepted forms, and it
 * rounds a finer fraction up and caps the result before formatting.
 */
#include "line/RecordTime.h"

#include <cstdio>
#include <string_view>

namespace kensa {

namespace {

using namespace std::chrono;

// Milliseconds since the epoch hold any year the text can write; system_clock's nanoseconds
// reach 1677 to 2262 only.
using Milliseconds = sys_time<milliseconds>;

// Appended by Refuse to every refusal, so each message shows what would have been accepted.
constexpr const char* kSinceForms = "YYYY-MM-DD or YYYY-MM-DDTHH:MM:SS[.fraction][Z], in UTC";

std::string TextOf(Milliseconds time) {
    // floor, not a cast, keeps the day at or before the time even before 1970, so time - day
    // always lies in 0 to 23:59:59.999. For example, -1 ms gives 1969-12-31 and a clock of
    // 23:59:59.999.
    const sys_days day = floor<days>(time);
    const year_month_day date{day};
    const hh_mm_ss clock{time - day};
    // A four-digit year gives 24 characters, well inside the buffer.
    char text[32];
    std::snprintf(text, sizeof text, "%04d-%02u-%02uT%02d:%02d:%02d.%03dZ", static_cast<int>(date.year()),
                  static_cast<unsigned>(date.month()), static_cast<unsigned>(date.day()),
                  static_cast<int>(clock.hours().count()), static_cast<int>(clock.minutes().count()),
                  static_cast<int>(clock.seconds().count()), static_cast<int>(clock.subseconds().count()));
    return text;
}

[[noreturn]] void Refuse(const std::string& text, const std::string& problem) {
    throw Error("cannot read the time \"" + text + "\": " + problem + " (expected " + kSinceForms + ")");
}

// Reads `count` digits of `text` from `at` as a number; false when they are not all digits.
bool Digits(std::string_view text, size_t at, size_t count, int& value) {
    // A field running past the end is refused here, so the callers never index beyond the text.
    if (at + count > text.size()) return false;
    value = 0;
    for (size_t i = at; i < at + count; ++i) {
        if (text[i] < '0' || text[i] > '9') return false;
        // Builds the number left to right: "07" gives 0, then 7.
        value = value * 10 + (text[i] - '0');
    }
    return true;
}

}  // namespace

std::string RecordTimeText(system_clock::time_point time) {
    // floor, not a cast: a time before 1970 goes to the millisecond below it too.
    return TextOf(floor<milliseconds>(time));
}

std::string SinceTimeText(const std::string& text) {
    const std::string_view view = text;
    int y = 0, mo = 0, d = 0;
    // The size test comes before view[4] and view[7] are read; Digits checks its own bounds.
    if (!Digits(view, 0, 4, y) || view.size() < 10 || view[4] != '-' || !Digits(view, 5, 2, mo) ||
        view[7] != '-' || !Digits(view, 8, 2, d))
        Refuse(text, "it does not start with a date YYYY-MM-DD");
    // The month is tested alone to give it its own message. date.ok() then catches a day the month
    // lacks, such as 2023-02-29, 04-31 or day 00.
    if (mo < 1 || mo > 12) Refuse(text, "the month must be 01 to 12");
    const year_month_day date{year{y}, month{static_cast<unsigned>(mo)}, day{static_cast<unsigned>(d)}};
    if (!date.ok()) Refuse(text, "that month has no day " + std::to_string(d));
    Milliseconds time{sys_days{date}};
    // A date alone is midnight: "2024-03-01" gives "2024-03-01T00:00:00.000Z".
    if (view.size() == 10) return TextOf(time);

    int h = 0, mi = 0, s = 0;
    // The size is above 10 here, so view[10] exists.
    if (view[10] != 'T') Refuse(text, "the date must be followed by nothing or by T and a time HH:MM:SS");
    if (!Digits(view, 11, 2, h) || view.size() < 19 || view[13] != ':' || !Digits(view, 14, 2, mi) ||
        view[16] != ':' || !Digits(view, 17, 2, s))
        Refuse(text, "the time after the T must be HH:MM:SS");
    if (h > 23) Refuse(text, "the hour must be 00 to 23");
    if (mi > 59) Refuse(text, "the minute must be 00 to 59");
    // A leap second 60 is refused.
    if (s > 59) Refuse(text, "the second must be 00 to 59");
    time += hours{h} + minutes{mi} + seconds{s};

    size_t at = 19;
    if (at < view.size() && view[at] == '.') {
        const size_t first = ++at;
        int millis = 0;
        bool finer = false;  // a nonzero digit beyond the milliseconds
        while (at < view.size() && view[at] >= '0' && view[at] <= '9') {
            // place counts digits after the point. The first three make the milliseconds; any
            // later digit only records whether it is nonzero.
            const size_t place = at - first;
            if (place < 3)
                millis = millis * 10 + (view[at] - '0');
            else if (view[at] != '0')
                finer = true;
            ++at;
        }
        if (at == first) Refuse(text, "the point must be followed by digits");
        // A short fraction is padded: ".5" reads as 5 and becomes 500 ms.
        for (size_t place = at - first; place < 3; ++place) millis *= 10;
        // A nonzero digit beyond the milliseconds rounds up, so the result is the first
        // millisecond at or after the given time. ".1234" gives 124 ms, while ".1230" stays at
        // 123.
        time += milliseconds{millis + (finer ? 1 : 0)};
    }
    // The Z is optional; the time is UTC either way.
    if (at < view.size() && view[at] == 'Z') ++at;
    if (at != view.size()) {
        const char next = view[at];
        // An offset gets its own message rather than the generic one below.
        if (next == '+' || next == '-')
            Refuse(text, "give the time in UTC, with Z or without an offset");
        Refuse(text, "unexpected \"" + std::string(view.substr(at)) + "\" after the time");
    }
    // Rounding up past 9999-12-31T23:59:59.999 keeps the text's length: no row is that late.
    const Milliseconds latest{sys_days{year{9999} / December / 31} + days{1} - milliseconds{1}};
    return TextOf(time > latest ? latest : time);
}

}  // namespace kensa
