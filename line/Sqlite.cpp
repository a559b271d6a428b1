/*
 * Wraps SQLite's C API. Connection opens the file and turns any failing call into a RecordError
 * carrying the file's path and SQLite's current message. Statement prepares, binds and steps one
 * SQL text, and sends every status other than OK through its connection's Fail. Each Statement
 * holds a reference to its Connection, so the connection must outlive its statements.
 */
#include "line/Sqlite.h"

#include <cstring>

#include "line/InspectionRecord.h"

namespace kensa::sqlite {

namespace {

// SQLite's message, with the system's reason where a call into the system failed (an open
// says "unable to open database file" alone otherwise).
std::string MessageOf(sqlite3* db) {
    // sqlite3_open_v2 leaves the handle null only when it cannot allocate one.
    if (db == nullptr) return "out of memory";
    std::string message = sqlite3_errmsg(db);
    // Extended result codes are on, so the low byte gives the primary code: SQLITE_IOERR_READ
    // masks to SQLITE_IOERR.
    const int code = sqlite3_errcode(db) & 0xFF;
    if ((code == SQLITE_CANTOPEN || code == SQLITE_IOERR) && sqlite3_system_errno(db) != 0)
        message += std::string(" (") + std::strerror(sqlite3_system_errno(db)) + ")";
    return message;
}

}  // namespace

Connection::Connection(const std::string& path, Access access) : path_(path) {
    // Calls on one connection are serialised by its owner; SQLite's own lock is not needed.
    const int flags = (access == Access::ReadWrite ? SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE
                                                   : SQLITE_OPEN_READONLY) |
                      SQLITE_OPEN_NOMUTEX | SQLITE_OPEN_EXRESCODE;
    const int status = sqlite3_open_v2(path.c_str(), &db_, flags, nullptr);
    if (status != SQLITE_OK) {
        // The message is read before closing, since closing frees the handle that holds it. A
        // failed open may still give a handle, which must be closed.
        const std::string message = MessageOf(db_);
        sqlite3_close_v2(db_);
        db_ = nullptr;
        throw RecordError(path_, "cannot open the record: " + message);
    }
    // Waits up to kBusyTimeoutMs for another connection's lock instead of failing at once with
    // busy.
    sqlite3_busy_timeout(db_, kBusyTimeoutMs);
}

Connection::~Connection() { sqlite3_close_v2(db_); }

void Connection::Execute(const std::string& sql, std::string_view doing) {
    // sqlite3_exec runs every statement of the text in turn, so a schema step of several
    // statements goes in one call.
    if (sqlite3_exec(db_, sql.c_str(), nullptr, nullptr, nullptr) != SQLITE_OK) Fail(doing);
}

void Connection::RollBackQuietly() noexcept {
    // Autocommit 0 means a transaction is open. Otherwise no ROLLBACK is sent, and its result is
    // ignored either way.
    if (sqlite3_get_autocommit(db_) == 0) sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
}

void Connection::Fail(std::string_view doing) const { Fail(doing, MessageOf(db_)); }

void Connection::Fail(std::string_view doing, std::string_view reason) const {
    throw RecordError(path_, std::string(doing) + ": " + std::string(reason));
}

Statement::Statement(Connection& connection, const char* sql) : connection_(connection) {
    if (sqlite3_prepare_v3(connection.Handle(), sql, -1, SQLITE_PREPARE_PERSISTENT, &statement_, nullptr) !=
        SQLITE_OK)
        connection.Fail(std::string("cannot prepare \"") + sql + "\"");
}

Statement::~Statement() { sqlite3_finalize(statement_); }

void Statement::Check(int status, std::string_view doing) const {
    if (status != SQLITE_OK) connection_.Fail(doing);
}

void Statement::BindText(int index, std::string_view text) {
    // SQLITE_TRANSIENT makes SQLite copy the bytes, so the view need not outlive the call.
    Check(sqlite3_bind_text64(statement_, index, text.data(), text.size(), SQLITE_TRANSIENT, SQLITE_UTF8),
          "cannot bind a text");
}

void Statement::BindTextOrNull(int index, std::string_view text) {
    if (text.empty())
        BindNull(index);
    else
        BindText(index, text);
}

void Statement::BindInt64(int index, int64_t value) {
    Check(sqlite3_bind_int64(statement_, index, value), "cannot bind an integer");
}

void Statement::BindDouble(int index, double value) {
    Check(sqlite3_bind_double(statement_, index, value), "cannot bind a number");
}

void Statement::BindNull(int index) { Check(sqlite3_bind_null(statement_, index), "cannot bind NULL"); }

bool Statement::Step(std::string_view doing) {
    const int status = sqlite3_step(statement_);
    if (status == SQLITE_ROW) return true;
    if (status == SQLITE_DONE) return false;
    // Fail never returns, so nothing follows.
    connection_.Fail(doing);
}

void Statement::Reset() noexcept {
    // Clearing the bindings too means a reused statement never carries the last row's values into
    // the next.
    sqlite3_reset(statement_);
    sqlite3_clear_bindings(statement_);
}

std::string_view Statement::Text(int column) const {
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(statement_, column));
    // A NULL column gives a null pointer, which becomes "". The length is read after the text, so
    // it is the length of that text.
    if (text == nullptr) return {};
    return {text, static_cast<size_t>(sqlite3_column_bytes(statement_, column))};
}

}  // namespace kensa::sqlite
