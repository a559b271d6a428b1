// The record's file: what a new one holds, what survives closing it or the process being
// killed, and which files it refuses, with what message.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <functional>
#include <set>
#include <sstream>
#include <thread>

#include "line/InspectionRecord.h"
#include "line/RecordFiles.h"

namespace kensa::testing {
namespace {

using Record = ScratchFolder;

// Covers each shape of row: an OK row with defaults, an NG row whose source holds a comma and
// whose takt has six decimals, and an ERROR row with an empty recipe, which the expected table
// shows as NULL.
TEST_F(Record, KeepsEveryColumnOfItsRowsAcrossReopening) {
    const std::string path = File("line.db");
    RecordRow ng = Row("in/b,1.bmp", "NG", 1234, 0.281234);
    ng.tiltDeg = 2.25;
    // 61'000 ms puts this row one minute and one second after the hour, shown as 08:01:01.000Z.
    RecordRow error = Row("in/c.bmp", "ERROR", 61'000);
    error.recipe.clear();
    {
        InspectionRecord record(path);
        // Insert returns the new row's id, which starts at 1 in a new file.
        EXPECT_EQ(record.Insert(Row("in/a.bmp", "OK")), 1);
        EXPECT_EQ(record.Insert(ng), 2);
        EXPECT_EQ(record.Insert(error), 3);
    }
    // Columns in table order: id, source, time, recipe, verdict, reason, judgement, quality,
    // tilt_deg, takt_s, line, ng_picture, ng_picture_error.
    const Table expected = {
        {"1", "in/a.bmp", "2026-12-17T08:00:00.000Z", "parts/bracket.kensa", "OK", "NULL", "72", "50", "-1.5", "0.25",
         "{\"file\": \"in/a.bmp\", \"result\": \"OK\"}", "NULL", "NULL"},
        {"2", "in/b,1.bmp", "2026-12-17T08:00:01.234Z", "parts/bracket.kensa", "NG", "NULL", "31", "50", "2.25",
         "0.281234", "{\"file\": \"in/b,1.bmp\", \"result\": \"NG\"}", "NULL", "NULL"},
        {"3", "in/c.bmp", "2026-12-17T08:01:01.000Z", "NULL", "ERROR", "not a picture file", "NULL", "NULL", "NULL",
         "NULL", "{\"file\": \"in/c.bmp\", \"result\": \"ERROR\"}", "NULL", "NULL"},
    };
    EXPECT_EQ(Query(path, "SELECT * FROM inspections ORDER BY id"), expected);
    // user_version holds the schema version; WAL journaling is what lets KilledWhileWriting find
    // the latest rows in the -wal file.
    EXPECT_EQ(Query(path, "PRAGMA user_version"), Table{{"1"}});
    EXPECT_EQ(Query(path, "PRAGMA journal_mode"), Table{{"wal"}});
    // Query reads every value as text, so only typeof can show that numbers are stored as integers
    // and reals rather than as text.
    EXPECT_EQ(Query(path, "SELECT typeof(judgement), typeof(tilt_deg), typeof(takt_s) FROM inspections WHERE id = 2"),
              (Table{{"integer", "real", "real"}}));

    // A second connection continues the id sequence from the existing rows.
    InspectionRecord reopened(path);
    EXPECT_EQ(reopened.Insert(Row("in/d.bmp", "OK")), 4);
    EXPECT_EQ(Query(path, "SELECT count(*) FROM inspections"), Table{{"4"}});
}

// The sources include separators, quotes, a line break, raw bytes and a name that is not a path;
// each must come back unchanged.
TEST_F(Record, GivesEverySourceOnceAfterReopening) {
    const std::string path = File("line.db");
    const std::vector<std::string> sources = {
        "in/a.bmp", "in/with, comma \"and quotes\".bmp", "in/line\nbreak.bmp", std::string("in/\xff\xfe.bmp"),
        "camera /dev/video0 frame 17"};
    {
        InspectionRecord record(path);
        for (const auto& source : sources) record.Insert(Row(source, "OK"));
        record.Insert(Row("in/a.bmp", "ERROR"));  // read again after an error: still one source
        // RecordedSources returns a set, so the source that was inserted twice counts once.
        EXPECT_EQ(record.RecordedSources().size(), sources.size());
    }
    InspectionRecord reopened(path);
    EXPECT_EQ(reopened.RecordedSources(), std::unordered_set<std::string>(sources.begin(), sources.end()));
}

// A zero-byte file is taken as a new record and gets the schema; the readers tested further down
// refuse such a file instead.
TEST_F(Record, AnEmptyFileBecomesARecord) {
    const std::string path = File("empty.db");
    WriteBytes(path, "");
    InspectionRecord record(path);
    EXPECT_TRUE(record.RecordedSources().empty());
    EXPECT_EQ(record.Insert(Row("a.bmp", "OK")), 1);
    EXPECT_EQ(Query(path, "PRAGMA user_version"), Table{{"1"}});
}

TEST_F(Record, AskingForTheSourcesReadsOnlyTheirIndex) {
    const std::string path = File("line.db");
    InspectionRecord record(path);
    // EXPLAIN QUERY PLAN rows hold id, parent, notused and detail, so column 3 is the detail text;
    // a covering index means listing the sources never reads the table's rows.
    const Table plan = Query(path, "EXPLAIN QUERY PLAN SELECT DISTINCT source FROM inspections");
    ASSERT_EQ(plan.size(), 1u);
    EXPECT_EQ(plan[0][3], "SCAN inspections USING COVERING INDEX inspections_source");
}

// What a refused file leaves: the same bytes (nothing written into something that is not ours).
struct Refusal {
    // Names the test instance.
    const char* what;
    // Builds the file at the given path before any opener runs.
    std::function<void(const std::string&)> prepare;
    const char* reason;  // part of what() after the file name
};

class Refused : public ScratchFolder, public ::testing::WithParamInterface<Refusal> {};

// Each of the three entry points must throw a RecordError whose what() begins with the path and ":
// " and whose reason contains the case's text.
TEST_P(Refused, WithTheFileNameAndWhyForTheLineExportAndStats) {
    const std::string path = File("record.db");
    GetParam().prepare(path);
    // The bytes before opening, compared after each opener to show that no opener wrote to the
    // file.
    const std::string before = ReadBytes(path);
    const std::vector<std::pair<const char*, std::function<void()>>> openers = {
        {"line", [&] { InspectionRecord record(path); }},
        {"export", [&] { std::ostringstream out; ExportRecord(path, std::nullopt, out); }},
        {"stats", [&] { RecordStats(path); }},
    };
    for (const auto& [who, open] : openers) {
        SCOPED_TRACE(who);
        try {
            open();
            // Reaching this line means the opener returned normally, which counts as a failure.
            ADD_FAILURE() << "opened";
        } catch (const RecordError& error) {
            EXPECT_EQ(error.fileName(), path);
            // An rfind at position 0 is a prefix check.
            EXPECT_EQ(std::string(error.what()).rfind(path + ": ", 0), 0u) << error.what();
            EXPECT_NE(error.reason().find(GetParam().reason), std::string::npos) << error.what();
        }
        EXPECT_EQ(ReadBytes(path), before);
    }
}

const Refusal kRefusals[] = {
    {"newer", [](const std::string& path) { Execute(path, "CREATE TABLE inspections (id); PRAGMA user_version = 2"); },
     "written by a newer Kensa (schema version 2; this Kensa knows versions up to 1)"},
    {"text", [](const std::string& path) { WriteBytes(path, "id,source\n1,a.bmp\n" + std::string(600, 'x')); },
     "cannot read the record's schema version: file is not a database"},
    {"truncated",
     [](const std::string& path) {
         {
             InspectionRecord record(path);
             for (int i = 0; i < 40; ++i) record.Insert(Row("in/" + std::to_string(i) + ".bmp", "OK"));
         }
         fs::resize_file(path, 4096);  // its first page of many
     },
     "cannot read the record's schema version: database disk image is malformed"},
    {"columns",
     [](const std::string& path) {
         // Version 1, but with only four of the columns; the message lists the missing columns in
         // table order.
         Execute(path, "CREATE TABLE inspections (id INTEGER PRIMARY KEY, source TEXT, time TEXT, verdict TEXT);"
                       "PRAGMA user_version = 1");
     },
     "its table inspections lacks the columns recipe, reason, judgement, quality, tilt_deg, takt_s, line, "
     "ng_picture, ng_picture_error"},
    {"no_table", [](const std::string& path) { Execute(path, "CREATE TABLE other (id); PRAGMA user_version = 1"); },
     "it is not a Kensa record (it has no table inspections)"},
    {"foreign",
     [](const std::string& path) { Execute(path, "CREATE TABLE parts (id); CREATE TABLE orders (id)"); },
     "it is not a Kensa record (schema version 0, and it holds the tables orders, parts)"},
    {"unversioned",
     [](const std::string& path) {
         // Every column is present, but user_version is left at 0.
         Execute(path, "CREATE TABLE inspections (id, source, time, recipe, verdict, reason, judgement, quality, "
                       "tilt_deg, takt_s, line, ng_picture, ng_picture_error)");
     },
     "it has a table inspections but no schema version (user_version 0)"},
};
// Each instance is named after its case's what.
INSTANTIATE_TEST_SUITE_P(Files, Refused, ::testing::ValuesIn(kRefusals),
                         [](const auto& info) { return std::string(info.param.what); });

// The expected message holds both SQLite's text and the system's error text in parentheses.
TEST_F(Record, AMissingFolderIsToldBySqliteAndTheSystem) {
    const std::string path = File("no/such/folder/line.db");
    try {
        InspectionRecord record(path);
        FAIL() << "opened";
    } catch (const RecordError& error) {
        EXPECT_EQ(std::string(error.what()),
                  path + ": cannot open the record: unable to open database file (No such file or directory)");
    }
}

// Readers never create a file, and an empty file gets its own reason instead of being set up the
// way the line sets it up.
TEST_F(Record, ReadersRefuseAFileThatIsNotThereOrHasNoRowsYet) {
    std::ostringstream out;
    EXPECT_THROW(ExportRecord(File("missing.db"), std::nullopt, out), RecordError);
    EXPECT_FALSE(fs::exists(File("missing.db")));
    WriteBytes(File("empty.db"), "");
    try {
        RecordStats(File("empty.db"));
        FAIL() << "read";
    } catch (const RecordError& error) {
        EXPECT_EQ(error.reason(), "cannot use the record: it is empty: no line has written to it");
    }
}

// A refused row throws RecordError and uses no id, so the next valid row still gets 2.
TEST_F(Record, RefusesARowThatCannotBeOneAndAddsNothing) {
    const std::string path = File("line.db");
    InspectionRecord record(path);
    record.Insert(Row("a.bmp", "OK"));
    struct Case {
        RecordRow row;
        const char* reason;
    };
    // The verdict check is case-sensitive, so "ok" is refused.
    RecordRow noSource = Row("", "OK"), badVerdict = Row("b.bmp", "ok");
    for (const auto& [row, reason] : {Case{noSource, "cannot add a row: it has no source"},
                                      Case{badVerdict, "cannot add a row: its verdict must be OK, NG or ERROR, not \"ok\""}}) {
        try {
            record.Insert(row);
            ADD_FAILURE() << "added";
        } catch (const RecordError& error) {
            EXPECT_EQ(error.what(), path + ": " + reason);
        }
    }
    EXPECT_EQ(record.Insert(Row("c.bmp", "NG")), 2);
    EXPECT_EQ(Query(path, "SELECT source FROM inspections ORDER BY id"), (Table{{"a.bmp"}, {"c.bmp"}}));
}

TEST_F(Record, NotesWhereAnNgPictureWentOrWhyItDidNot) {
    const std::string path = File("line.db");
    InspectionRecord record(path);
    const int64_t saved = record.Insert(Row("a.bmp", "NG"));
    const int64_t lost = record.Insert(Row("b.bmp", "NG"));
    // An empty string for either argument is stored as NULL in its column.
    record.NoteNgPicture(saved, "ng/a.png", "");
    record.NoteNgPicture(lost, "", "cannot write ng/b.png: No space left on device");
    EXPECT_EQ(Query(path, "SELECT ng_picture, ng_picture_error FROM inspections ORDER BY id"),
              (Table{{"ng/a.png", "NULL"}, {"NULL", "cannot write ng/b.png: No space left on device"}}));
    // An id with no row is refused.
    EXPECT_THROW(record.NoteNgPicture(99, "ng/x.png", ""), RecordError);
}

// Two connections to one file, each shared by two threads: all 200 ids must be distinct, and both
// connections must see the same 200 sources.
TEST_F(Record, RowsFromSeveralThreadsAndTwoConnectionsAllLand) {
    const std::string path = File("line.db");
    InspectionRecord first(path), second(path);
    constexpr int kThreads = 4, kRows = 50;
    std::vector<std::thread> threads;
    std::vector<std::vector<int64_t>> ids(kThreads);
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([&, t] {
            InspectionRecord& record = t % 2 == 0 ? first : second;
            for (int i = 0; i < kRows; ++i)
                ids[t].push_back(record.Insert(Row("t" + std::to_string(t) + "/" + std::to_string(i), "OK")));
        });
    for (auto& thread : threads) thread.join();
    std::set<int64_t> all;
    for (const auto& some : ids) all.insert(some.begin(), some.end());
    EXPECT_EQ(all.size(), static_cast<size_t>(kThreads * kRows));
    EXPECT_EQ(first.RecordedSources(), second.RecordedSources());
    EXPECT_EQ(first.RecordedSources().size(), static_cast<size_t>(kThreads * kRows));
}

// The child adds rows, telling the parent each id once Insert has returned, and is then killed
// outright: by itself right after the last Insert, or by the parent while it is still adding.
struct Kill {
    const char* what;
    int rows;        // the child adds this many, then kills itself
    int killAfter;   // the parent kills it once this many were told (0: never)
};

class KilledWhileWriting : public ScratchFolder, public ::testing::WithParamInterface<Kill> {};

TEST_P(KilledWhileWriting, KeepsEveryRowInsertReturnedAndAWholeFile) {
    const std::string path = File("line.db");
    // The child sends each id as raw bytes only after Insert has returned, so every id the parent
    // receives belongs to a committed row.
    int pipe_[2];
    ASSERT_EQ(pipe(pipe_), 0);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        close(pipe_[0]);
        try {
            InspectionRecord record(path);
            for (int i = 0; i < GetParam().rows; ++i) {
                const int64_t id = record.Insert(Row("in/" + std::to_string(i) + ".bmp", i % 7 ? "OK" : "NG"));
                // _exit skips destructors, so the child never closes the record even on this path.
                if (write(pipe_[1], &id, sizeof id) != sizeof id) _exit(3);
            }
            // SIGKILL gives no chance to close the database, just as a crash would.
            raise(SIGKILL);
        } catch (...) {
        }
        // Reached only if something threw; the parent then fails its check, because this is a
        // normal exit with status 4.
        _exit(4);
    }
    // With the parent's write end closed, read returns 0 once the child is gone, which ends the
    // loop.
    close(pipe_[1]);
    std::vector<int64_t> told;
    int64_t id;
    while (read(pipe_[0], &id, sizeof id) == sizeof id) {
        told.push_back(id);
        // After the kill the loop keeps reading, so ids already in the pipe are still collected.
        if (GetParam().killAfter > 0 && static_cast<int>(told.size()) == GetParam().killAfter) kill(child, SIGKILL);
    }
    close(pipe_[0]);
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << status;
    // In the self-kill cases every row was told; when the parent does the kill, at least killAfter
    // rows were.
    ASSERT_GE(told.size(), static_cast<size_t>(GetParam().killAfter > 0 ? GetParam().killAfter : GetParam().rows));
    // Nothing closed the database: the last rows are in the write-ahead log only.
    ASSERT_TRUE(fs::exists(path + "-wal"));
    ASSERT_GT(fs::file_size(path + "-wal"), 0u);

    // A fresh connection replays the WAL, and integrity_check returns a single row "ok" for a
    // whole file.
    EXPECT_EQ(Query(path, "PRAGMA integrity_check"), Table{{"ok"}});
    const Table rows = Query(path, "SELECT id, source FROM inspections ORDER BY id");
    ASSERT_GE(rows.size(), told.size());  // a row may have been committed but not yet told
    for (size_t i = 0; i < told.size(); ++i) {
        EXPECT_EQ(rows[i][0], std::to_string(told[i]));
        // Rows keep insertion order: the i-th id told is the i-th row, with source in/i.bmp.
        EXPECT_EQ(rows[i][1], "in/" + std::to_string(i) + ".bmp");
    }
    InspectionRecord reopened(path);
    EXPECT_EQ(reopened.RecordedSources().size(), rows.size());
    // The next id is the row count plus 1, so the ids left after the kill are 1 to n with no gap.
    EXPECT_EQ(reopened.Insert(Row("after.bmp", "OK")), static_cast<int64_t>(rows.size()) + 1);
}

// by_the_parent asks for far more rows than it can write before the parent's kill, so the kill
// lands while it is still writing.
const Kill kKills[] = {
    {"itself_after_one", 1, 0},
    {"itself_after_300", 300, 0},
    {"by_the_parent", 100000, 150},
};
INSTANTIATE_TEST_SUITE_P(Child, KilledWhileWriting, ::testing::ValuesIn(kKills),
                         [](const auto& info) { return std::string(info.param.what); });

}  // namespace
}  // namespace kensa::testing
