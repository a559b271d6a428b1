/*
 * Builds what the record tests share: rows shaped like the line's own, times at fixed millisecond
 * offsets, and direct access to a database file through SQLite and to raw file bytes, outside the
 * record's code. Query and Execute each open their own connection through Handle, which closes it
 * when it goes out of scope and turns an SQLite failure into a runtime_error carrying SQLite's
 * message. Each call opens the file anew, so a query sees whatever has been committed to it at
 * that moment.
 */
#include "line/RecordFiles.h"

#include <sqlite3.h>

#include <fstream>
#include <sstream>
#include <stdexcept>

namespace kensa::testing {

std::chrono::system_clock::time_point Time(int64_t ms) {
    using namespace std::chrono;
    // A fixed day at hour 8 plus ms, so rows given increasing ms sort by time; for example, ms =
    // 1234 lands 1.234 s after the hour.
    return sys_days{year{2026} / December / 17} + hours{8} + milliseconds{ms};
}

RecordRow Row(const std::string& source, const std::string& verdict, int64_t ms, std::optional<double> taktS) {
    RecordRow row;
    row.source = source;
    row.time = Time(ms);
    row.recipe = "parts/bracket.kensa";
    row.verdict = verdict;
    // ERROR rows carry only a reason: judgement, quality, tilt and takt are left unset, and the
    // tests expect NULL in those columns.
    if (verdict == "ERROR") {
        row.reason = "not a picture file";
    } else {
        // Any verdict other than OK, including an invalid one such as "ok", gets the judgement 31.
        row.judgement = verdict == "OK" ? 72 : 31;
        row.quality = 50;
        row.tiltDeg = -1.5;
        row.taktS = taktS;
    }
    // Built by plain concatenation, with no escaping; the tests only ever compare it as text.
    row.line = "{\"file\": \"" + source + "\", \"result\": \"" + verdict + "\"}";
    return row;
}

namespace {

class Handle {
public:
    explicit Handle(const std::string& path) {
        // sqlite3_open creates the file when it is missing, and Execute relies on that.
        if (sqlite3_open(path.c_str(), &db_) != SQLITE_OK) Throw("open");
    }
    ~Handle() { sqlite3_close(db_); }
    // Reads the connection's latest error, so it must be called right after the call that failed.
    [[noreturn]] void Throw(const std::string& what) const {
        throw std::runtime_error("test database " + what + ": " + sqlite3_errmsg(db_));
    }
    sqlite3* db_ = nullptr;
};

}  // namespace

Table Query(const std::string& path, const std::string& sql) {
    Handle handle(path);
    sqlite3_stmt* statement = nullptr;
    // A length of -1 makes SQLite read up to the terminating NUL; only the first statement is
    // prepared, and any tail is ignored.
    if (sqlite3_prepare_v2(handle.db_, sql.c_str(), -1, &statement, nullptr) != SQLITE_OK)
        handle.Throw("query \"" + sql + "\"");
    Table table;
    int status;
    while ((status = sqlite3_step(statement)) == SQLITE_ROW) {
        auto& row = table.emplace_back();
        for (int column = 0; column < sqlite3_column_count(statement); ++column) {
            // Every column is read as text, so numbers come back in SQLite's text form (for
            // example -1.5); the byte count keeps embedded NULs.
            const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(statement, column));
            row.push_back(text == nullptr ? "NULL"
                                          : std::string(text, static_cast<size_t>(sqlite3_column_bytes(statement, column))));
        }
    }
    // Finalized before the status check, so a throw does not leave the statement open.
    sqlite3_finalize(statement);
    // Any stop other than DONE, such as a busy or malformed file, is thrown as an error.
    if (status != SQLITE_DONE) handle.Throw("query \"" + sql + "\"");
    return table;
}

void Execute(const std::string& path, const std::string& sql) {
    Handle handle(path);
    if (sqlite3_exec(handle.db_, sql.c_str(), nullptr, nullptr, nullptr) != SQLITE_OK)
        handle.Throw("statement \"" + sql + "\"");
}

void WriteBytes(const std::string& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary);
    out << bytes;
    // Checking the stream's state after writing also catches a file that could not be opened,
    // because writing to an unopened stream fails.
    if (!out) throw std::runtime_error("cannot write " + path);
}

std::string ReadBytes(const std::string& path) {
    // If the file is missing, this gives an empty string rather than an error.
    std::ifstream in(path, std::ios::binary);
    std::stringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

}  // namespace kensa::testing
