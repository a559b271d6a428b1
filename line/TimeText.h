#pragma once
// Times as line mode prints and records them: ISO 8601 in UTC to the millisecond
// ("2026-12-17T08:00:00.123Z"), so that they sort as text.
#include <chrono>
#include <string>

namespace kensa {

std::string TimeText(std::chrono::system_clock::time_point time);

}  // namespace kensa
