#include "line/InspectionRecord.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <mutex>

#include "line/RecordSchema.h"
#include "line/RecordTime.h"
#include "line/Sqlite.h"

namespace kensa {

namespace {

// Parameters of the insert, in the order of its VALUES.
enum InsertParameter : int {
    kSource = 1, kTime, kRecipe, kVerdict, kReason, kJudgement, kQuality, kTiltDeg, kTaktS, kLine,
};
constexpr const char* kInsertSql =
    "INSERT INTO inspections (source, time, recipe, verdict, reason, judgement, quality, tilt_deg, takt_s, line) "
    "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)";

std::string FolderOf(const std::string& path) {
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? std::string(".") : slash == 0 ? std::string("/") : path.substr(0, slash);
}

// A new database file is on the disk only once its folder is; SQLite flushes the folder for
// the write-ahead log it creates, not for the database file itself. A file system that
// cannot flush a folder says EINVAL; there is nothing more to do then.
void FlushFolder(const std::string& path) {
    const int fd = open(FolderOf(path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    int error = fd < 0 ? errno : fsync(fd) == 0 || errno == EINVAL ? 0 : errno;
    if (fd >= 0) close(fd);
    if (error != 0) throw RecordError(path, std::string("cannot flush the record's folder: ") + std::strerror(error));
}

// The connection settings of the writer, and its schema brought up to date.
//  - synchronous=FULL: in write-ahead logging, NORMAL flushes the log only at checkpoints, so
//    a commit survives the process being killed (the log is in the system's cache) but not a
//    power loss; FULL flushes the log at every commit, before Insert returns and the line is
//    printed. One fdatasync per row; docs/benchmarks.md has what it costs.
//  - foreign_keys=ON for the tables later versions add.
//  - journal_mode=WAL: a reader (export, stats) never waits for the line, nor the line for it.
sqlite::Connection& OpenForWriting(sqlite::Connection& connection) {
    record::SchemaVersion(connection);  // nothing is set on a file that is not a record this Kensa knows
    connection.Execute("PRAGMA synchronous = FULL; PRAGMA foreign_keys = ON", "cannot set up the connection");
    const int found = record::BringUpToDate(connection);
    sqlite::Statement mode(connection, "PRAGMA journal_mode = WAL");
    if (!mode.Step("cannot switch to write-ahead logging") || mode.Text(0) != "wal")
        connection.Fail("cannot switch to write-ahead logging",
                        "the journal mode stays \"" + std::string(mode.Text(0)) + "\"");
    if (found == 0) FlushFolder(connection.Path());
    return connection;
}

bool IsVerdict(const std::string& verdict) { return verdict == "OK" || verdict == "NG" || verdict == "ERROR"; }

}  // namespace

class InspectionRecord::Database {
public:
    explicit Database(const std::string& path)
        : connection(path, sqlite::Connection::Access::ReadWrite),
          begin(OpenForWriting(connection), "BEGIN IMMEDIATE"),
          commit(connection, "COMMIT"),
          insert(connection, kInsertSql),
          noteNgPicture(connection, "UPDATE inspections SET ng_picture = ?, ng_picture_error = ? WHERE id = ?"),
          sources(connection, "SELECT DISTINCT source FROM inspections"),
          rows(connection, "SELECT count(*) FROM inspections") {}

    sqlite::Connection connection;  // first: the statements are prepared on it once it is set up
    sqlite::Statement begin;
    sqlite::Statement commit;
    sqlite::Statement insert;
    sqlite::Statement noteNgPicture;
    sqlite::Statement sources;  // one scan of the source index, without reading the rows
    sqlite::Statement rows;
    std::mutex mutex;  // one call at a time on the connection and its statements
};

InspectionRecord::InspectionRecord(const std::string& path) : database_(std::make_unique<Database>(path)) {}

InspectionRecord::~InspectionRecord() = default;

const std::string& InspectionRecord::Path() const { return database_->connection.Path(); }

int64_t InspectionRecord::Insert(const RecordRow& row) {
    Database& db = *database_;
    sqlite::Connection& connection = db.connection;
    if (row.source.empty()) connection.Fail("cannot add a row", "it has no source");
    if (!IsVerdict(row.verdict))
        connection.Fail("cannot add a row", "its verdict must be OK, NG or ERROR, not \"" + row.verdict + "\"");
    const std::string time = RecordTimeText(row.time);

    const std::lock_guard lock(db.mutex);
    const sqlite::ResetOnExit resetBegin(db.begin), resetInsert(db.insert), resetCommit(db.commit);
    try {
        db.begin.Step("cannot start the row's transaction");
        sqlite::Statement& insert = db.insert;
        insert.BindText(kSource, row.source);
        insert.BindText(kTime, time);
        insert.BindTextOrNull(kRecipe, row.recipe);
        insert.BindText(kVerdict, row.verdict);
        insert.BindTextOrNull(kReason, row.reason);
        row.judgement ? insert.BindInt64(kJudgement, *row.judgement) : insert.BindNull(kJudgement);
        row.quality ? insert.BindInt64(kQuality, *row.quality) : insert.BindNull(kQuality);
        row.tiltDeg ? insert.BindDouble(kTiltDeg, *row.tiltDeg) : insert.BindNull(kTiltDeg);
        row.taktS ? insert.BindDouble(kTaktS, *row.taktS) : insert.BindNull(kTaktS);
        insert.BindText(kLine, row.line);
        insert.Step("cannot add the row");
        const int64_t id = sqlite3_last_insert_rowid(connection.Handle());
        insert.Reset();
        db.commit.Step("cannot commit the row");
        return id;
    } catch (...) {
        connection.RollBackQuietly();
        throw;
    }
}

void InspectionRecord::NoteNgPicture(int64_t id, const std::string& path, const std::string& error) {
    Database& db = *database_;
    const std::lock_guard lock(db.mutex);
    const sqlite::ResetOnExit reset(db.noteNgPicture);
    db.noteNgPicture.BindTextOrNull(1, path);
    db.noteNgPicture.BindTextOrNull(2, error);
    db.noteNgPicture.BindInt64(3, id);
    db.noteNgPicture.Step("cannot note the NG picture of row " + std::to_string(id));
    if (sqlite3_changes(db.connection.Handle()) != 1)
        db.connection.Fail("cannot note the NG picture of row " + std::to_string(id), "there is no such row");
}

std::unordered_set<std::string> InspectionRecord::RecordedSources() const {
    Database& db = *database_;
    const std::lock_guard lock(db.mutex);
    const sqlite::ResetOnExit resetRows(db.rows), reset(db.sources);
    std::unordered_set<std::string> sources;
    // Room for them all at once: a set grown row by row rehashes some 17 times for 100,000.
    // The count is a scan of the smallest index, a fraction of a millisecond.
    if (db.rows.Step("cannot count the rows")) sources.reserve(static_cast<size_t>(db.rows.Int64(0)));
    while (db.sources.Step("cannot read the recorded sources")) sources.emplace(db.sources.Text(0));
    return sources;
}

}  // namespace kensa
