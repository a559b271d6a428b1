#include "line/RecordSchema.h"

#include <iterator>
#include <set>
#include <string>

#include "line/InspectionRecord.h"

namespace kensa::record {

namespace {

// The steps of the schema: kSteps[v] takes a database of version v to version v + 1. Step 0
// is the whole schema of version 1, given to an empty database. A later release that changes
// the schema appends a step (ALTER TABLE ... ADD COLUMN, CREATE INDEX, or a new table filled
// from the old one), raises kRecordSchemaVersion, and leaves every earlier step as it is: a
// database of any version then climbs through the steps it has not had. The steps run in the
// transaction that also sets user_version, so a database has them whole or not at all.
constexpr const char* kSteps[] = {
    // 0 -> 1
    R"sql(
CREATE TABLE inspections (
    id               INTEGER PRIMARY KEY,
    source           TEXT NOT NULL,
    time             TEXT NOT NULL CHECK (time GLOB
        '[0-9][0-9][0-9][0-9]-[0-9][0-9]-[0-9][0-9]T[0-9][0-9]:[0-9][0-9]:[0-9][0-9].[0-9][0-9][0-9]Z'),
    recipe           TEXT,
    verdict          TEXT NOT NULL CHECK (verdict IN ('OK', 'NG', 'ERROR')),
    reason           TEXT,
    judgement        INTEGER,
    quality          INTEGER,
    tilt_deg         REAL,
    takt_s           REAL,
    line             TEXT NOT NULL,
    ng_picture       TEXT,
    ng_picture_error TEXT
);
CREATE INDEX inspections_time ON inspections (time);
CREATE INDEX inspections_source ON inspections (source);
CREATE INDEX inspections_verdict_time ON inspections (verdict, time);
CREATE INDEX inspections_recipe_time ON inspections (recipe, time);
)sql",
};
static_assert(std::size(kSteps) == kRecordSchemaVersion, "one step for each version");

int UserVersion(sqlite::Connection& connection, const char* doing) {
    sqlite::Statement version(connection, "PRAGMA user_version");
    if (!version.Step(doing)) connection.Fail(doing, "no user_version");
    return static_cast<int>(version.Int64(0));
}

[[noreturn]] void RefuseNewer(sqlite::Connection& connection, int version, int newest) {
    connection.Fail("cannot use the record",
                    "it was written by a newer Kensa (schema version " + std::to_string(version) +
                        "; this Kensa knows versions up to " + std::to_string(newest) + ")");
}

// The names of the tables (and views) of the database, less SQLite's own.
std::set<std::string> Tables(sqlite::Connection& connection) {
    sqlite::Statement tables(connection,
                             "SELECT name FROM sqlite_schema WHERE type IN ('table', 'view') "
                             "AND name NOT LIKE 'sqlite\\_%' ESCAPE '\\'");
    std::set<std::string> names;
    while (tables.Step("cannot read the tables")) names.emplace(tables.Text(0));
    return names;
}

void CheckColumns(sqlite::Connection& connection) {
    sqlite::Statement columns(connection, "SELECT name FROM pragma_table_info('inspections')");
    std::set<std::string> present;
    while (columns.Step("cannot read the columns of the table inspections")) present.emplace(columns.Text(0));
    if (present.empty())
        connection.Fail("cannot use the record", "it is not a Kensa record (it has no table inspections)");
    std::string missing;
    for (const char* column : kColumns)
        if (!present.contains(column)) missing += (missing.empty() ? "" : ", ") + std::string(column);
    if (!missing.empty())
        connection.Fail("cannot use the record",
                        "it is not a Kensa record (its table inspections lacks the columns " + missing + ")");
}

std::string List(const std::set<std::string>& names) {
    std::string list;
    for (const auto& name : names) list += (list.empty() ? "" : ", ") + name;
    return list;
}

// A database of version 0 that holds tables is something else, or a record made by hand:
// it is never written into.
[[noreturn]] void RefuseUnversioned(sqlite::Connection& connection, const std::set<std::string>& tables) {
    if (!tables.contains("inspections"))
        connection.Fail("cannot use the record",
                        "it is not a Kensa record (schema version 0, and it holds the tables " + List(tables) + ")");
    CheckColumns(connection);
    connection.Fail("cannot use the record", "it has a table inspections but no schema version (user_version 0)");
}

}  // namespace

const char* const kColumns[13] = {"id",        "source",  "time",     "recipe", "verdict",
                                  "reason",    "judgement", "quality", "tilt_deg", "takt_s",
                                  "line",      "ng_picture", "ng_picture_error"};

std::span<const char* const> Steps() { return kSteps; }

int SchemaVersion(sqlite::Connection& connection, int newest) {
    const int version = UserVersion(connection, "cannot read the record's schema version");
    if (version > newest) RefuseNewer(connection, version, newest);
    return version;
}

int BringUpToDate(sqlite::Connection& connection, std::span<const char* const> steps) {
    const int newest = static_cast<int>(steps.size());
    const int found = SchemaVersion(connection, newest);
    if (found < newest) {
        // BEGIN IMMEDIATE takes the write lock first: two lines opening one new file at once
        // then migrate it once, the second finding the version the first one left.
        connection.Execute("BEGIN IMMEDIATE", "cannot start bringing the schema up to date");
        try {
            const int version = SchemaVersion(connection, newest);
            if (version == 0) {
                const std::set<std::string> tables = Tables(connection);
                if (!tables.empty()) RefuseUnversioned(connection, tables);
            }
            for (int step = version; step < newest; ++step)
                connection.Execute(steps[step], "cannot bring the schema to version " + std::to_string(step + 1));
            connection.Execute("PRAGMA user_version = " + std::to_string(newest),
                               "cannot set the schema version");
            connection.Execute("COMMIT", "cannot commit the schema");
        } catch (...) {
            connection.RollBackQuietly();
            throw;
        }
    }
    CheckColumns(connection);
    return found;
}

void CheckReadable(sqlite::Connection& connection) {
    const int version = SchemaVersion(connection);
    if (version == 0) {
        const std::set<std::string> tables = Tables(connection);
        if (tables.empty()) connection.Fail("cannot use the record", "it is empty: no line has written to it");
        RefuseUnversioned(connection, tables);
    }
    CheckColumns(connection);
    if (version < kRecordSchemaVersion)
        connection.Fail("cannot use the record",
                        "it has schema version " + std::to_string(version) +
                            "; run line mode on it once to bring it to version " +
                            std::to_string(kRecordSchemaVersion));
}

}  // namespace kensa::record
