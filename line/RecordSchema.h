#pragma once
// The record's schema and its versions (PRAGMA user_version): what a new file is given, how an
// older one is brought up to date, and the check that a file is a record this Kensa can read.
// docs/record-schema.md describes the columns and how to add a version.
#include <span>

#include "line/InspectionRecord.h"
#include "line/Sqlite.h"

namespace kensa::record {

// The steps of the schema: Steps()[v] is the SQL that takes version v to v + 1, so that
// Steps().size() is kRecordSchemaVersion. Steps()[0] is the whole schema of version 1.
std::span<const char* const> Steps();

// The schema version of the database open in `connection`; refuses one above `newest`. The
// first read of a file: one that is not a database is refused here.
int SchemaVersion(sqlite::Connection& connection, int newest = kRecordSchemaVersion);

// Brings the schema of the database open in `connection` (for writing) to the version
// `steps` lead to: an empty database gets them all, an older one those from its version on,
// all in one transaction with the new version. Refuses a newer one, a database that holds
// tables of something else, and one whose inspections table lacks columns. Returns the
// version found before (0 for a new file). Tests give steps of their own.
int BringUpToDate(sqlite::Connection& connection, std::span<const char* const> steps = Steps());

// For reading only (export, stats): refuses a database that is not a record of
// kRecordSchemaVersion, with a message that says what it is.
void CheckReadable(sqlite::Connection& connection);

// The columns every version-1 reader relies on, in the table's order.
extern const char* const kColumns[13];

}  // namespace kensa::record
