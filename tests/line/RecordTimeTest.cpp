// The record's times: the text it writes, and the --since times it reads.
#include <gtest/gtest.h>

#include <chrono>

#include "line/RecordTime.h"

namespace kensa {
namespace {

using namespace std::chrono;

// Times are truncated toward earlier time, never rounded: 999999 µs gives .999, and one
// microsecond before the epoch gives the previous second's .999, not .000.
TEST(RecordTime, WritesUtcToTheMillisecondBelow) {
    const sys_days day = year{2026} / December / 17;
    const struct {
        system_clock::time_point time;
        const char* text;
    } cases[] = {
        {day + hours{8} + milliseconds{123}, "2026-12-17T08:00:00.123Z"},
        {day + hours{23} + minutes{59} + seconds{59} + microseconds{999999}, "2026-12-17T23:59:59.999Z"},
        {sys_days{year{1970} / January / 1} - microseconds{1}, "1969-12-31T23:59:59.999Z"},
        {sys_days{year{2028} / February / 29} + minutes{1}, "2028-02-29T00:01:00.000Z"},
    };
    for (const auto& [time, text] : cases) EXPECT_EQ(RecordTimeText(time), text);
}

TEST(RecordTime, ReadsTheSinceFormsAsTheFirstMillisecondFromThem) {
    const struct {
        const char* since;
        const char* text;
    } cases[] = {
        {"2026-12-17", "2026-12-17T00:00:00.000Z"},
        {"2026-12-17T08:00:00", "2026-12-17T08:00:00.000Z"},
        {"2026-12-17T08:00:00Z", "2026-12-17T08:00:00.000Z"},
        {"2026-12-17T08:00:00.5", "2026-12-17T08:00:00.500Z"},
        {"2026-12-17T08:00:00.123Z", "2026-12-17T08:00:00.123Z"},
        {"2026-12-17T08:00:00.123000000Z", "2026-12-17T08:00:00.123Z"},
        {"2026-12-17T08:00:00.1231", "2026-12-17T08:00:00.124Z"},   // finer rounds up
        {"2026-12-31T23:59:59.9999Z", "2027-01-01T00:00:00.000Z"},  // ... past midnight
        {"2028-02-29", "2028-02-29T00:00:00.000Z"},
        {"9999-12-31T23:59:59.9999", "9999-12-31T23:59:59.999Z"},   // no later text
    };
    for (const auto& [since, text] : cases) EXPECT_EQ(SinceTimeText(since), text) << since;
}

// A broken rule is reported by name: a month out of range, a day its month lacks, with leap years
// considered, a space where T belongs, a missing part of the time, a bare point, or an offset
// other than Z.
TEST(RecordTime, RefusesAnythingElseSayingWhat) {
    const struct {
        const char* since;
        const char* problem;
    } cases[] = {
        {"", "it does not start with a date YYYY-MM-DD"},
        {"17/12/2026", "it does not start with a date YYYY-MM-DD"},
        {"2026-1-17", "it does not start with a date YYYY-MM-DD"},
        {"2026-13-01", "the month must be 01 to 12"},
        {"2026-04-31", "that month has no day 31"},
        {"2027-02-29", "that month has no day 29"},
        {"2026-12-17 08:00:00", "the date must be followed by nothing or by T and a time HH:MM:SS"},
        {"2026-12-17T08:00", "the time after the T must be HH:MM:SS"},
        {"2026-12-17T24:00:00", "the hour must be 00 to 23"},
        {"2026-12-17T08:60:00", "the minute must be 00 to 59"},
        {"2026-12-17T08:00:60", "the second must be 00 to 59"},
        {"2026-12-17T08:00:00.", "the point must be followed by digits"},
        {"2026-12-17T08:00:00+09:00", "give the time in UTC, with Z or without an offset"},
        {"2026-12-17T08:00:00-01:00", "give the time in UTC, with Z or without an offset"},
        {"2026-12-17T08:00:00ZZ", "unexpected \"Z\" after the time"},
        {"2026-12-17x", "the date must be followed by nothing or by T and a time HH:MM:SS"},
    };
    for (const auto& [since, problem] : cases) {
        try {
            SinceTimeText(since);
            ADD_FAILURE() << since << " was read";
        } catch (const Error& error) {
            // what() is compared with a std::string, so the whole message must match, including
            // the quoted input and the list of accepted forms.
            EXPECT_EQ(error.what(), "cannot read the time \"" + std::string(since) + "\": " + problem +
                                        " (expected YYYY-MM-DD or YYYY-MM-DDTHH:MM:SS[.fraction][Z], in UTC)");
        }
    }
}

}  // namespace
}  // namespace kensa
