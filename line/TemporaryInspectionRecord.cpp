// TEMPORARY: a stand-in for the station's record (line/InspectionRecord.h) so that this branch
// builds and its tests run until the record itself lands from its own branch. It keeps the
// rows in the "inspections" table the line tests read; export and stats are not here. Delete
// this file when line/InspectionRecord.cpp arrives.
#include "line/InspectionRecord.h"

#include <sqlite3.h>

#include <chrono>
#include <mutex>

#include "line/TimeText.h"

namespace kensa {

// Holds the open handle, the path used in messages, and a mutex. Each InspectionRecord method
// holds that mutex for its whole statement, so one row's prepare, binds, step and finalize never
// interleave with another's.
class InspectionRecord::Database {
public:
    explicit Database(const std::string& path) : path_(path) {
        // Opens read-write and creates the file if it is missing; FULLMUTEX also serialises calls
        // inside SQLite.
        if (sqlite3_open_v2(path.c_str(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_FULLMUTEX,
                            nullptr) != SQLITE_OK) {
            // The handle is null only when SQLite could not allocate one.
            const std::string reason = db_ ? sqlite3_errmsg(db_) : "out of memory";
            sqlite3_close(db_);
            db_ = nullptr;
            throw RecordError(path + ": " + reason);
        }
        sqlite3_busy_timeout(db_, 5000);
        // With WAL journaling, readers can go on while a line writes.
        Execute("PRAGMA journal_mode=WAL");
        // IF NOT EXISTS creates the table only in a new file; an existing file keeps its table and
        // rows as they are.
        Execute("CREATE TABLE IF NOT EXISTS inspections (id INTEGER PRIMARY KEY, source TEXT NOT NULL, "
                "time TEXT NOT NULL, recipe TEXT NOT NULL, verdict TEXT NOT NULL, reason TEXT, judgement INTEGER, "
                "quality INTEGER, tilt_deg REAL, takt_s REAL, line TEXT NOT NULL, ng_picture TEXT, ng_error TEXT)");
        // Sets user_version on every open, whatever the file held before.
        Execute("PRAGMA user_version=" + std::to_string(kRecordSchemaVersion));
    }
    ~Database() { sqlite3_close(db_); }

    void Execute(const std::string& sql) {
        char* message = nullptr;
        if (sqlite3_exec(db_, sql.c_str(), nullptr, nullptr, &message) != SQLITE_OK) {
            // Prefers sqlite3_exec's own message and frees it with sqlite3_free, since SQLite
            // allocated it.
            const std::string reason = message ? message : sqlite3_errmsg(db_);
            sqlite3_free(message);
            throw RecordError(path_ + ": " + reason);
        }
    }

    sqlite3_stmt* Prepare(const char* sql) {
        sqlite3_stmt* statement = nullptr;
        if (sqlite3_prepare_v2(db_, sql, -1, &statement, nullptr) != SQLITE_OK) Fail();
        return statement;
    }

    [[noreturn]] void Fail() { throw RecordError(path_ + ": " + sqlite3_errmsg(db_)); }

    sqlite3* db_ = nullptr;
    std::string path_;
    std::mutex mutex_;
};

namespace {

void BindText(sqlite3_stmt* statement, int at, const std::string& text, bool nullWhenEmpty = false) {
    // With nullWhenEmpty, an empty text is stored as NULL, so a reason of "" becomes NULL. Without
    // it, "" stays an empty text.
    if (nullWhenEmpty && text.empty())
        sqlite3_bind_null(statement, at);
    else
        sqlite3_bind_text(statement, at, text.c_str(), int(text.size()), SQLITE_TRANSIENT);
}

template <typename Value>
void BindOptional(sqlite3_stmt* statement, int at, const std::optional<Value>& value) {
    // An empty optional is stored as NULL. Floating types bind as REAL and all others as 64-bit
    // integers, chosen at compile time.
    if (!value)
        sqlite3_bind_null(statement, at);
    else if constexpr (std::is_floating_point_v<Value>)
        sqlite3_bind_double(statement, at, *value);
    else
        sqlite3_bind_int64(statement, at, *value);
}

}  // namespace

InspectionRecord::InspectionRecord(const std::string& path) : database_(std::make_unique<Database>(path)) {}

InspectionRecord::~InspectionRecord() = default;

int64_t InspectionRecord::Insert(const RecordRow& row) {
    // The lock is held from prepare to last_insert_rowid, so the id returned is this row's and not
    // one from another thread's insert.
    std::lock_guard lock(database_->mutex_);
    sqlite3_stmt* statement = database_->Prepare(
        "INSERT INTO inspections (source, time, recipe, verdict, reason, judgement, quality, tilt_deg, takt_s, line) "
        "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)");
    BindText(statement, 1, row.source);
    BindText(statement, 2, TimeText(row.time));
    BindText(statement, 3, row.recipe);
    BindText(statement, 4, row.verdict);
    BindText(statement, 5, row.reason, true);
    BindOptional(statement, 6, row.judgement);
    BindOptional(statement, 7, row.quality);
    BindOptional(statement, 8, row.tiltDeg);
    BindOptional(statement, 9, row.taktS);
    BindText(statement, 10, row.line);
    const int done = sqlite3_step(statement);
    // Finalized before the check, so the statement is released on a failing step as well.
    sqlite3_finalize(statement);
    if (done != SQLITE_DONE) database_->Fail();
    // id is INTEGER PRIMARY KEY, so the rowid is the new row's id.
    return sqlite3_last_insert_rowid(database_->db_);
}

void InspectionRecord::NoteNgPicture(int64_t id, const std::string& path, const std::string& error) {
    std::lock_guard lock(database_->mutex_);
    // Both fields are written together, and an empty path or error becomes NULL. An id with no row
    // updates nothing and still ends in SQLITE_DONE.
    sqlite3_stmt* statement = database_->Prepare("UPDATE inspections SET ng_picture = ?, ng_error = ? WHERE id = ?");
    BindText(statement, 1, path, true);
    BindText(statement, 2, error, true);
    sqlite3_bind_int64(statement, 3, id);
    const int done = sqlite3_step(statement);
    sqlite3_finalize(statement);
    if (done != SQLITE_DONE) database_->Fail();
}

std::unordered_set<std::string> InspectionRecord::RecordedSources() const {
    std::lock_guard lock(database_->mutex_);
    std::unordered_set<std::string> sources;
    sqlite3_stmt* statement = database_->Prepare("SELECT source FROM inspections");
    // The loop stops at the first status that is not a row, so a failing step ends it without an
    // error. The set drops repeated sources.
    while (sqlite3_step(statement) == SQLITE_ROW)
        sources.insert(reinterpret_cast<const char*>(sqlite3_column_text(statement, 0)));
    sqlite3_finalize(statement);
    return sources;
}

// Both export and stats throw a RecordError naming the path.
void ExportRecord(const std::string& path, const std::optional<std::string>&, std::ostream&) {
    throw RecordError(path + ": export is not in this build yet");
}

std::string RecordStats(const std::string& path) { throw RecordError(path + ": stats are not in this build yet"); }

}  // namespace kensa
