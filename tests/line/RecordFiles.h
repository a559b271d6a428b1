#pragma once
// What the record's tests share: a scratch folder per test, rows to add, and a look at a
// database file from outside through SQLite itself.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "line/InspectionRecord.h"
#include "support/TemporaryFolder.h"

namespace kensa::testing {

namespace fs = std::filesystem;

class ScratchFolder : public test::TemporaryFolderTest {
protected:
    std::string File(const std::string& name) const { return (dir / name).string(); }
};

// 2026-12-17T08:00:00.000Z plus `ms` milliseconds.
std::chrono::system_clock::time_point Time(int64_t ms);

// A row as the line writes one: OK or NG with the slot's values, ERROR with a reason.
RecordRow Row(const std::string& source, const std::string& verdict, int64_t ms = 0,
              std::optional<double> taktS = 0.25);

// Every value of every row `sql` gives, as text ("NULL" for NULL); throws on an error.
using Table = std::vector<std::vector<std::string>>;
Table Query(const std::string& path, const std::string& sql);
// Runs `sql` on `path` (created when missing), outside the record's code.
void Execute(const std::string& path, const std::string& sql);

void WriteBytes(const std::string& path, const std::string& bytes);
std::string ReadBytes(const std::string& path);

}  // namespace kensa::testing
