#pragma once
// The record's schema and its versions (PRAGMA user_version): what a new file is given, how an
// older one is brought up to date, and the check that a file is a record this Kensa can read.
// docs/record-schema.md describes the columns and how to add a version.
#include "line/Sqlite.h"

namespace kensa::record {

// The schema version of the database open in `connection`; refuses a newer one. The first
// read of a file: one that is not a database is refused here.
int SchemaVersion(sqlite::Connection& connection);

// Brings the schema of the database open in `connection` (for writing) to
// kRecordSchemaVersion: an empty database gets the whole schema, an older one the steps from
// its version on, each in one transaction with its version. Refuses a newer one, a database
// that holds tables of something else, and one whose inspections table lacks columns.
// Returns the version found before (0 for a new file).
int BringUpToDate(sqlite::Connection& connection);

// For reading only (export, stats): refuses a database that is not a record of
// kRecordSchemaVersion, with a message that says what it is.
void CheckReadable(sqlite::Connection& connection);

// The columns every version-1 reader relies on, in the table's order.
extern const char* const kColumns[13];

}  // namespace kensa::record
