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

#include "files/AtomicFile.h"

namespace kensa {

// A database that cannot be opened, read or written: what() names the file and SQLite's
// reason.
class RecordError : public FileError {
public:
    using FileError::FileError;
    // An error that names no file: what() is `message`, fileName() empty.
    explicit RecordError(const std::string& message) : FileError({}, message, message) {}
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

// One object may be used from several threads (an NG picture noted from the thread that saved
// it while the line inserts the next row): its calls take turns. Each commit is flushed to the
// disk (synchronous=FULL) before the call returns, so a row that Insert returned survives the
// process being killed and a power loss.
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
    // The file it was opened with.
    const std::string& Path() const;

private:
    class Database;
    std::unique_ptr<Database> database_;
};

// kensa-cli export: the rows (every column but the line) as CSV, RFC 4180, with a header;
// only rows from `since` on (an ISO 8601 time, e.g. 2026-12-17T08:00:00Z) when given.
// Throws RecordError, and Error for a time it cannot read.
// The time is read by SinceTimeText (line/RecordTime.h): YYYY-MM-DD or
// YYYY-MM-DDTHH:MM:SS[.fraction][Z], always UTC. Fields with a comma, a double quote or a
// line break are quoted; lines end in CR LF; NULL is an empty field. The database is opened
// read-only, and the rows are one snapshot even while a line is adding rows.
void ExportRecord(const std::string& path, const std::optional<std::string>& since, std::ostream& out);
// The same export written to the file `csvPath` whole, through WriteFileAtomically (with
// ExistingFile::Keep an existing file is left alone and WriteError thrown).
void ExportRecordFile(const std::string& path, const std::optional<std::string>& since, const std::string& csvPath,
                      ExistingFile existing = ExistingFile::Replace);
// kensa-cli stats: counts (total, OK, NG, ERROR), the yield (OK / (OK + NG)) and the takt's
// percentiles (p50, p90, p99, max) as one JSON object.
//   {"total":N,"ok":N,"ng":N,"error":N,"yield":Y,
//    "takt_s":{"p50":S,"p90":S,"p99":S,"max":S},"first_time":T,"last_time":T}
// "yield" is null when there is no OK or NG row; each takt figure is a nearest-rank percentile
// over the rows that have a takt, null when none has; the times are the earliest and latest
// row's (null for no row).
std::string RecordStats(const std::string& path);
// The same over the rows from `since` on (read as ExportRecord reads it).
std::string RecordStats(const std::string& path, const std::optional<std::string>& since);

}  // namespace kensa
