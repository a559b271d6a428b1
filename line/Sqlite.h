#pragma once
// A thin hold on SQLite's C API for the record: a connection and prepared statements that
// close themselves, and failures thrown as RecordError naming the database file, what was
// being done and SQLite's message. Internal to line/.
#include <sqlite3.h>

#include <cstdint>
#include <string>
#include <string_view>

namespace kensa::sqlite {

class Connection {
public:
    enum class Access { ReadWrite, ReadOnly };
    // ReadWrite creates a file that does not exist; ReadOnly refuses one. Extended result
    // codes on, a busy timeout of kBusyTimeoutMs.
    Connection(const std::string& path, Access access);
    ~Connection();
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    static constexpr int kBusyTimeoutMs = 5000;

    sqlite3* Handle() const { return db_; }
    const std::string& Path() const { return path_; }
    // Runs `sql`, statements without results. Throws RecordError saying `doing` failed.
    void Execute(const std::string& sql, std::string_view doing);
    // Rolls an open transaction back; quiet, for the paths that are failing already.
    void RollBackQuietly() noexcept;
    [[noreturn]] void Fail(std::string_view doing) const;
    [[noreturn]] void Fail(std::string_view doing, std::string_view reason) const;

private:
    sqlite3* db_ = nullptr;
    std::string path_;
};

// One prepared statement. Step() runs it; Reset() (or the destructor) makes it ready again
// and clears its parameters. Indexes of parameters and columns are SQLite's: parameters from
// 1, columns from 0.
class Statement {
public:
    Statement(Connection& connection, const char* sql);
    ~Statement();
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;

    void BindText(int index, std::string_view text);
    // NULL for an empty text: the record keeps "no value" as NULL.
    void BindTextOrNull(int index, std::string_view text);
    void BindInt64(int index, int64_t value);
    void BindDouble(int index, double value);
    void BindNull(int index);

    // True while it gives a row; false once done. Throws RecordError saying `doing` failed.
    bool Step(std::string_view doing);
    void Reset() noexcept;

    int ColumnType(int column) const { return sqlite3_column_type(statement_, column); }
    bool IsNull(int column) const { return ColumnType(column) == SQLITE_NULL; }
    int64_t Int64(int column) const { return sqlite3_column_int64(statement_, column); }
    double Double(int column) const { return sqlite3_column_double(statement_, column); }
    // The bytes of a TEXT (or BLOB) value as they are stored; "" for NULL.
    std::string_view Text(int column) const;

private:
    void Check(int status, std::string_view doing) const;
    Connection& connection_;
    sqlite3_stmt* statement_ = nullptr;
};

// Resets a statement when it goes out of scope, whatever the way out.
class ResetOnExit {
public:
    explicit ResetOnExit(Statement& statement) : statement_(statement) {}
    ~ResetOnExit() { statement_.Reset(); }
    ResetOnExit(const ResetOnExit&) = delete;
    ResetOnExit& operator=(const ResetOnExit&) = delete;

private:
    Statement& statement_;
};

}  // namespace kensa::sqlite
