#pragma once
// The station's record: one SQLite database (write-ahead logging) with a row per inspection,
// committed before its line is printed. The schema and its version: docs/record-schema.md.
#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <unordered_set>

#include <kensa/Errors.h>

namespace kensa {

// A database that cannot be opened, read or written: what() names the file and SQLite's
// reason.
class RecordError : public Error {
public:
    using Error::Error;
};

// The schema version this Kensa writes (PRAGMA user_version); an older one is migrated when
// opened, a newer one refused.
constexpr int kRecordSchemaVersion = 1;

struct RecordRow {
    std::string source;    // the file path, or the camera frame
    std::chrono::system_clock::time_point time;  // when the picture arrived
    std::string recipe;    // the recipe's file
    std::string verdict;   // "OK", "NG" or "ERROR"
    std::string reason;    // for ERROR: why the picture could not be read or inspected
    // The first pattern slot's values; empty when it found nothing (or for ERROR).
    std::optional<int32_t> judgement;
    std::optional<int32_t> quality;
    std::optional<double> tiltDeg;
    std::optional<double> taktS;   // the search time
    std::string line;      // the JSON line exactly as printed
};

class InspectionRecord {
public:
    // Opens (or creates) the database `path`, in write-ahead logging mode, and brings its
    // schema to kRecordSchemaVersion. Throws RecordError.
    explicit InspectionRecord(const std::string& path);
    ~InspectionRecord();
    InspectionRecord(const InspectionRecord&) = delete;
    InspectionRecord& operator=(const InspectionRecord&) = delete;

    // Adds `row` and commits it; returns its id. Throws RecordError (nothing added).
    int64_t Insert(const RecordRow& row);
    // Notes where row `id`'s NG picture was saved, or why it could not be (a full disk).
    void NoteNgPicture(int64_t id, const std::string& path, const std::string& error);
    // Every source that has a row: what a restarted line does not inspect again.
    std::unordered_set<std::string> RecordedSources() const;

private:
    class Database;
    std::unique_ptr<Database> database_;
};

// kensa-cli export: the rows (every column but the line) as CSV, RFC 4180, with a header;
// only rows from `since` on (an ISO 8601 time, e.g. 2026-12-17T08:00:00Z) when given.
// Throws RecordError, and Error for a time it cannot read.
void ExportRecord(const std::string& path, const std::optional<std::string>& since, std::ostream& out);
// kensa-cli stats: counts (total, OK, NG, ERROR), the yield (OK / (OK + NG)) and the takt's
// percentiles (p50, p90, p99, max) as one JSON object.
std::string RecordStats(const std::string& path);

}  // namespace kensa
