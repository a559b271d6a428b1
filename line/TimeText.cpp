/*
 * Formats a time point as UTC text to the millisecond, giving gmtime_r the whole seconds and
 * printing the remaining milliseconds after them.
 */
#include "line/TimeText.h"

#include <cstdio>
#include <ctime>

namespace kensa {

std::string TimeText(std::chrono::system_clock::time_point time) {
    using namespace std::chrono;
    const auto sinceEpoch = duration_cast<milliseconds>(time.time_since_epoch());
    // floor keeps millis in 0 to 999 before 1970: -1 ms gives -1 s and 999 ms.
    const auto seconds = floor<std::chrono::seconds>(sinceEpoch);
    const auto millis = (sinceEpoch - seconds).count();
    const std::time_t whole = static_cast<std::time_t>(seconds.count());
    std::tm utc{};
    gmtime_r(&whole, &utc);
    char text[64];  // room for any year the format can print
    std::snprintf(text, sizeof text, "%04d-%02d-%02dT%02d:%02d:%02d.%03dZ", utc.tm_year + 1900, utc.tm_mon + 1,
                  utc.tm_mday, utc.tm_hour, utc.tm_min, utc.tm_sec, static_cast<int>(millis));
    return text;
}

}  // namespace kensa
