// kensa-cli stats: the counts, the yield and the takt's nearest-rank percentiles of known rows.
#include <gtest/gtest.h>

#include "line/InspectionRecord.h"
#include "line/RecordFiles.h"

namespace kensa::testing {
namespace {

using Stats = ScratchFolder;

// There are sixteen rows: two errors, ten OK takts from 0.1 to 1.0, three NG takts from 2 to 4,
// and one OK row without a takt. Yield is OK over OK plus NG, 11 / 14, so errors count only in the
// total.
TEST_F(Stats, OfAKnownSetOfRows) {
    const std::string path = File("line.db");
    {
        InspectionRecord record(path);
        // Out of time order: first and last are the earliest and the latest, not the ids' ends.
        record.Insert(Row("e1.bmp", "ERROR", 5'000));
        for (int i = 1; i <= 10; ++i) record.Insert(Row("ok.bmp", "OK", 10'000 + i, i / 10.0));
        for (int i = 2; i <= 4; ++i) record.Insert(Row("ng.bmp", "NG", 20'000 + i, i));
        // This row has no takt but still counts as OK. At 1'000 ms it is the earliest row, so it
        // sets first_time even though no percentile sees it.
        record.Insert(Row("nothing-found.bmp", "OK", 1'000, std::nullopt));
        record.Insert(Row("e2.bmp", "ERROR", 2'000));
    }
    // 13 takts: 0.1 .. 1.0, 2, 3, 4. Ranks: p50 ceil(6.5) = 7, p90 ceil(11.7) = 12, p99 ceil(12.87) = 13.
    EXPECT_EQ(RecordStats(path),
              "{\"total\":16,\"ok\":11,\"ng\":3,\"error\":2,\"yield\":0.7857142857142857,"
              "\"takt_s\":{\"p50\":0.7,\"p90\":3.0,\"p99\":4.0,\"max\":4.0},"
              "\"first_time\":\"2026-12-17T08:00:01.000Z\",\"last_time\":\"2026-12-17T08:00:20.004Z\"}");
}

// Ranks are ceil(p * count), with no interpolation. At 200 takts, p99 is rank 198 (0.198 s); at
// 201, ceil(198.99) = 199.
TEST_F(Stats, PercentilesAreNearestRanks) {
    const std::string path = File("line.db");
    const struct {
        int count;  // takts 1 .. count milliseconds, added from the largest down
        const char* takt;
    } cases[] = {
        {1, "{\"p50\":0.001,\"p90\":0.001,\"p99\":0.001,\"max\":0.001}"},
        {2, "{\"p50\":0.001,\"p90\":0.002,\"p99\":0.002,\"max\":0.002}"},
        {10, "{\"p50\":0.005,\"p90\":0.009,\"p99\":0.01,\"max\":0.01}"},
        {200, "{\"p50\":0.1,\"p90\":0.18,\"p99\":0.198,\"max\":0.2}"},
        {201, "{\"p50\":0.101,\"p90\":0.181,\"p99\":0.199,\"max\":0.201}"},
    };
    for (const auto& [count, takt] : cases) {
        std::filesystem::remove(path);
        {
            InspectionRecord record(path);
            // The rows go in from the largest down, so the percentiles cannot come from insertion
            // order.
            for (int i = count; i >= 1; --i) record.Insert(Row("p.bmp", "OK", i, i / 1000.0));
        }
        const std::string stats = RecordStats(path);
        // 9 is the length of "takt_s":. The takt object holds no nested brace, so the cut ends at
        // its own closing brace.
        const size_t at = stats.find("\"takt_s\":") + 9;
        EXPECT_EQ(stats.substr(at, stats.find('}', at) + 1 - at), takt) << count;
    }
}

// With no rows, every field but the counts is null. A lone ERROR row fills total, error and both
// times, but yield stays null because OK plus NG is zero, and the takts stay null.
TEST_F(Stats, NullWhereThereIsNothingToTell) {
    const std::string path = File("line.db");
    InspectionRecord record(path);
    EXPECT_EQ(RecordStats(path),
              "{\"total\":0,\"ok\":0,\"ng\":0,\"error\":0,\"yield\":null,"
              "\"takt_s\":{\"p50\":null,\"p90\":null,\"p99\":null,\"max\":null},"
              "\"first_time\":null,\"last_time\":null}");
    record.Insert(Row("broken.bmp", "ERROR", 7));
    EXPECT_EQ(RecordStats(path),
              "{\"total\":1,\"ok\":0,\"ng\":0,\"error\":1,\"yield\":null,"
              "\"takt_s\":{\"p50\":null,\"p90\":null,\"p99\":null,\"max\":null},"
              "\"first_time\":\"2026-12-17T08:00:00.007Z\",\"last_time\":\"2026-12-17T08:00:00.007Z\"}");
}

// The bound is inclusive, so the row exactly one minute in is counted. The NG row's 9 s takt falls
// before the bound, and with the two remaining takts p50 is rank 1, 0.25.
TEST_F(Stats, SinceCountsOnlyTheRowsFromThen) {
    const std::string path = File("line.db");
    {
        InspectionRecord record(path);
        record.Insert(Row("a.bmp", "NG", 0, 9.0));
        record.Insert(Row("b.bmp", "OK", 60'000, 0.5));
        record.Insert(Row("c.bmp", "OK", 120'000, 0.25));
    }
    EXPECT_EQ(RecordStats(path, "2026-12-17T08:01:00Z"),
              "{\"total\":2,\"ok\":2,\"ng\":0,\"error\":0,\"yield\":1.0,"
              "\"takt_s\":{\"p50\":0.25,\"p90\":0.5,\"p99\":0.5,\"max\":0.5},"
              "\"first_time\":\"2026-12-17T08:01:00.000Z\",\"last_time\":\"2026-12-17T08:02:00.000Z\"}");
    EXPECT_EQ(RecordStats(path, std::nullopt), RecordStats(path));
    // A since text that does not parse as a time throws Error.
    EXPECT_THROW(RecordStats(path, "yesterday"), Error);
}

}  // namespace
}  // namespace kensa::testing
