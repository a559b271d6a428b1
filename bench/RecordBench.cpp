// The record of line mode: adding a row (committed and flushed to the disk, as the line adds
// each one) and what a restarted line, `export` and `stats` read. The database lies in a
// temporary folder under $KENSA_BENCH_DIR (default: the system's temporary folder), so that
// the figures are those of the disk it is on.
#include <benchmark/benchmark.h>
#include <sqlite3.h>
#include <stdlib.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <sstream>
#include <stdexcept>
#include <vector>

#include "line/InspectionRecord.h"

namespace kensa::bench {

namespace {

namespace fs = std::filesystem;

class Folder {
public:
    Folder() {
        const char* base = getenv("KENSA_BENCH_DIR");
        std::string pattern = ((base != nullptr ? fs::path(base) : fs::temp_directory_path()) / "kensa-record-XXXXXX").string();
        if (!mkdtemp(pattern.data())) throw std::runtime_error("cannot make a temporary folder");
        path_ = pattern;
    }
    ~Folder() {
        std::error_code ignored;
        fs::remove_all(path_, ignored);
    }
    std::string File(const std::string& name) const { return (path_ / name).string(); }

private:
    fs::path path_;
};

std::string Source(int64_t i) { return "/srv/line/in/2026-12-17/part-" + std::to_string(100000 + i) + ".bmp"; }

// A row as the line adds one: the JSON line has the size of kensa-cli's.
RecordRow Row(int64_t i) {
    RecordRow row;
    row.source = Source(i);
    row.time = std::chrono::system_clock::now();
    row.recipe = "/srv/line/recipes/bracket.kensa";
    row.verdict = i % 50 == 0 ? "NG" : "OK";
    row.judgement = 70 + static_cast<int32_t>(i % 20);
    row.quality = 50;
    row.tiltDeg = -1.25;
    row.taktS = 0.021 + static_cast<double>(i % 13) / 1000.0;
    row.line = "{\"file\": \"" + row.source + "\", \"result\": \"" + row.verdict +
               "\", \"judgement\": 78, \"quality\": 50, \"centre\": [180, 130], \"offset\": [4, -3], "
               "\"tilt\": -1.25, \"scale\": 1.0, \"pose\": {\"x\": 184.02, \"y\": 126.97, \"angle\": -1.251}, "
               "\"intDt\": 21, \"seconds\": 0.021734}";
    return row;
}

double Microseconds(std::chrono::steady_clock::duration duration) {
    return std::chrono::duration<double, std::micro>(duration).count();
}

// Nearest rank, as the stats give it.
double Percentile(const std::vector<double>& sorted, int percent) {
    return sorted[std::max<size_t>(1, (sorted.size() * percent + 99) / 100) - 1];
}

// Each iteration adds one row and commits it. Google Benchmark gives the mean; the
// counters give the median, p99 and the slowest of the iterations, timed one by one.
void BM_RecordInsert(benchmark::State& state) {
    const Folder folder;
    InspectionRecord record(folder.File("line.db"));
    std::vector<double> times;
    times.reserve(static_cast<size_t>(state.max_iterations));
    int64_t i = 0;
    for (auto _ : state) {
        const RecordRow row = Row(i++);
        const auto start = std::chrono::steady_clock::now();
        benchmark::DoNotOptimize(record.Insert(row));
        times.push_back(Microseconds(std::chrono::steady_clock::now() - start));
    }
    std::sort(times.begin(), times.end());
    state.counters["p50_us"] = Percentile(times, 50);
    state.counters["p90_us"] = Percentile(times, 90);
    state.counters["p99_us"] = Percentile(times, 99);
    state.counters["max_us"] = times.back();
}
BENCHMARK(BM_RecordInsert)->Iterations(10000)->Unit(benchmark::kMicrosecond);

// A record of `rows` rows made in one transaction (the line's own commits would take minutes).
std::string FilledRecord(const Folder& folder, int64_t rows) {
    const std::string path = folder.File("filled.db");
    { InspectionRecord create(path); }
    sqlite3* db = nullptr;
    sqlite3_stmt* insert = nullptr;
    bool ok = sqlite3_open(path.c_str(), &db) == SQLITE_OK &&
              sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr) == SQLITE_OK &&
              sqlite3_prepare_v2(db,
                                 "INSERT INTO inspections (source, time, recipe, verdict, judgement, quality, "
                                 "tilt_deg, takt_s, line) VALUES (?, strftime('%Y-%m-%dT%H:%M:%fZ', 'now'), "
                                 "'recipes/bracket.kensa', ?, 78, 50, -1.25, ?, ?)",
                                 -1, &insert, nullptr) == SQLITE_OK;
    for (int64_t i = 0; ok && i < rows; ++i) {
        const RecordRow row = Row(i);
        sqlite3_bind_text(insert, 1, row.source.c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_text(insert, 2, row.verdict.c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_double(insert, 3, *row.taktS);
        sqlite3_bind_text(insert, 4, row.line.c_str(), -1, SQLITE_TRANSIENT);
        ok = sqlite3_step(insert) == SQLITE_DONE && sqlite3_reset(insert) == SQLITE_OK;
    }
    ok = ok && sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr) == SQLITE_OK;
    const std::string message = sqlite3_errmsg(db);
    sqlite3_finalize(insert);
    sqlite3_close(db);
    if (!ok) throw std::runtime_error("cannot fill " + path + ": " + message);
    return path;
}

// What a restarted line asks for first: every source it has recorded.
void BM_RecordedSources(benchmark::State& state) {
    const Folder folder;
    InspectionRecord record(FilledRecord(folder, state.range(0)));
    for (auto _ : state) {
        const auto sources = record.RecordedSources();
        if (sources.size() != static_cast<size_t>(state.range(0))) state.SkipWithError("sources lost");
    }
}
BENCHMARK(BM_RecordedSources)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

// Opening the record as a restarted line does, then the sources.
void BM_RecordReopen(benchmark::State& state) {
    const Folder folder;
    const std::string path = FilledRecord(folder, state.range(0));
    for (auto _ : state) {
        InspectionRecord record(path);
        benchmark::DoNotOptimize(record.RecordedSources().size());
    }
}
BENCHMARK(BM_RecordReopen)->Arg(100000)->Unit(benchmark::kMillisecond);

void BM_RecordStats(benchmark::State& state) {
    const Folder folder;
    const std::string path = FilledRecord(folder, state.range(0));
    for (auto _ : state) benchmark::DoNotOptimize(RecordStats(path));
}
BENCHMARK(BM_RecordStats)->Arg(100000)->Unit(benchmark::kMillisecond);

void BM_RecordExport(benchmark::State& state) {
    const Folder folder;
    const std::string path = FilledRecord(folder, state.range(0));
    for (auto _ : state) {
        std::ostringstream csv;
        ExportRecord(path, std::nullopt, csv);
        benchmark::DoNotOptimize(csv.str().size());
    }
}
BENCHMARK(BM_RecordExport)->Arg(100000)->Unit(benchmark::kMillisecond);

}  // namespace

}  // namespace kensa::bench
