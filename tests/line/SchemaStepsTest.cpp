// The schema's steps: a record climbs from its version through the steps it has not had, all
// of them or none. Steps of the test's own stand for a later release's.
#include <gtest/gtest.h>

#include <vector>

#include "line/RecordFiles.h"
#include "line/RecordSchema.h"

namespace kensa::testing {
namespace {

using SchemaSteps = ScratchFolder;

// Version 1 as this Kensa has it, and two later versions.
std::vector<const char*> LaterSteps(const char* third = "CREATE INDEX inspections_operator ON inspections (operator)") {
    return {record::Steps()[0], "ALTER TABLE inspections ADD COLUMN operator TEXT", third};
}

int Version(const std::string& path) { return std::stoi(Query(path, "PRAGMA user_version")[0][0]); }

TEST_F(SchemaSteps, ThisKensaHasOneStepPerVersion) {
    EXPECT_EQ(record::Steps().size(), static_cast<size_t>(kRecordSchemaVersion));
}

TEST_F(SchemaSteps, ARecordClimbsFromItsVersionAndKeepsItsRows) {
    const std::string path = File("line.db");
    {
        InspectionRecord record(path);
        record.Insert(Row("a.bmp", "OK"));
    }
    {
        sqlite::Connection connection(path, sqlite::Connection::Access::ReadWrite);
        EXPECT_EQ(record::BringUpToDate(connection, LaterSteps()), 1);
    }
    EXPECT_EQ(Version(path), 3);
    EXPECT_EQ(Query(path, "SELECT source, operator FROM inspections"), (Table{{"a.bmp", "NULL"}}));
    EXPECT_EQ(Query(path, "SELECT count(*) FROM sqlite_schema WHERE name = 'inspections_operator'"), Table{{"1"}});
    // And this Kensa, which knows version 1 only, now refuses it.
    EXPECT_THROW(InspectionRecord{path}, RecordError);
}

TEST_F(SchemaSteps, ANewFileTakesEveryStep) {
    const std::string path = File("new.db");
    sqlite::Connection connection(path, sqlite::Connection::Access::ReadWrite);
    EXPECT_EQ(record::BringUpToDate(connection, LaterSteps()), 0);
    EXPECT_EQ(Version(path), 3);
}

TEST_F(SchemaSteps, AStepThatFailsLeavesTheRecordAtItsVersion) {
    const std::string path = File("line.db");
    { InspectionRecord record(path); }
    sqlite::Connection connection(path, sqlite::Connection::Access::ReadWrite);
    try {
        record::BringUpToDate(connection, LaterSteps("ALTER TABLE nowhere ADD COLUMN b TEXT"));
        FAIL() << "brought up to date";
    } catch (const RecordError& error) {
        EXPECT_EQ(error.reason(), "cannot bring the schema to version 3: no such table: nowhere");
    }
    EXPECT_EQ(Version(path), 1);
    EXPECT_EQ(Query(path, "SELECT count(*) FROM pragma_table_info('inspections') WHERE name = 'operator'"),
              Table{{"0"}});
    InspectionRecord reopened(path);  // still a record of version 1
    EXPECT_EQ(reopened.Insert(Row("a.bmp", "OK")), 1);
}

}  // namespace
}  // namespace kensa::testing
