// kensa-cli export and stats: reading the record, never writing it.
#include <algorithm>
#include <charconv>
#include <sstream>
#include <vector>

#include <nlohmann/json.hpp>

#include "line/InspectionRecord.h"
#include "line/RecordSchema.h"
#include "line/RecordTime.h"
#include "line/Sqlite.h"

namespace kensa {

namespace {

// Every column but the JSON line, in the table's order.
constexpr const char* kExportColumns =
    "id, source, time, recipe, verdict, reason, judgement, quality, tilt_deg, takt_s, ng_picture, ng_picture_error";
// Must equal the number of names in kExportColumns: the export loop reads exactly this many
// columns of each row.
constexpr int kExportColumnCount = 12;

// The since text is read before the file is opened: a mistyped time is told as such.
std::optional<std::string> SinceText(const std::optional<std::string>& since) {
    if (!since) return std::nullopt;
    return SinceTimeText(*since);
}

std::unique_ptr<sqlite::Connection> OpenForReading(const std::string& path) {
    // Read-only: export and stats never change the record, and CheckReadable runs before any query
    // is prepared.
    auto connection = std::make_unique<sqlite::Connection>(path, sqlite::Connection::Access::ReadOnly);
    record::CheckReadable(*connection);
    return connection;
}

// RFC 4180: a field with a comma, a double quote or a line break is quoted, its quotes doubled.
void AddField(std::string& out, std::string_view field) {
    // A field without a comma, quote or line break is written as it is; `say "hi"` becomes `"say
    // ""hi"""`.
    if (field.find_first_of(",\"\r\n") == std::string_view::npos) {
        out += field;
        return;
    }
    out += '"';
    for (const char c : field) {
        if (c == '"') out += '"';
        out += c;
    }
    out += '"';
}

// The shortest text that reads back as the same double.
void AddNumber(std::string& out, double value) {
    // 32 characters hold the shortest form to_chars gives for any double.
    char text[32];
    const auto end = std::to_chars(text, text + sizeof text, value).ptr;
    out.append(text, end);
}

// A value as its stored type gives it: a column holds what was put in it, whatever its type.
void AddValue(std::string& out, const sqlite::Statement& row, int column) {
    // Values follow their stored type rather than the declared one: integers in decimal, floats in
    // shortest form, text or blobs through AddField, NULL as nothing between the commas.
    switch (row.ColumnType(column)) {
        case SQLITE_NULL: break;
        case SQLITE_INTEGER: out += std::to_string(row.Int64(column)); break;
        case SQLITE_FLOAT: AddNumber(out, row.Double(column)); break;
        default: AddField(out, row.Text(column)); break;
    }
}

// max is the 100th percentile, whose rank is the count itself, so it is the largest takt.
constexpr std::pair<const char*, int> kTaktFigures[] = {{"p50", 50}, {"p90", 90}, {"p99", 99}, {"max", 100}};

// Nearest rank: the smallest value with at least p percent of the values at or below it.
double Percentile(const std::vector<double>& sorted, int percent) {
    // The rank is ceil(n * p / 100), at least 1; `sorted` must be non-empty and ascending. With 7
    // takts: p50 gives (350 + 99) / 100 = 4, so the 4th; p90 and p99 both give rank 7, the
    // largest.
    const size_t rank = std::max<size_t>(1, (sorted.size() * percent + 99) / 100);
    return sorted[rank - 1];
}

}  // namespace

void ExportRecord(const std::string& path, const std::optional<std::string>& since, std::ostream& out) {
    const std::optional<std::string> from = SinceText(since);
    const auto connection = OpenForReading(path);
    // The filter only adds a WHERE; ORDER BY id writes the rows in the order they were inserted.
    sqlite::Statement rows(*connection, (std::string("SELECT ") + kExportColumns + " FROM inspections" +
                                         (from ? " WHERE time >= ?" : "") + " ORDER BY id")
                                            .c_str());
    if (from) rows.BindText(1, *from);

    std::string line;
    // The header is kExportColumns with its spaces removed, so the header and the SELECT list
    // cannot disagree.
    for (const char* at = kExportColumns; *at != '\0'; ++at)
        if (*at != ' ') line += *at;
    line += "\r\n";
    out << line;
    while (rows.Step("cannot read the rows")) {
        line.clear();
        for (int column = 0; column < kExportColumnCount; ++column) {
            if (column > 0) line += ',';
            AddValue(line, rows, column);
        }
        line += "\r\n";
        // A failed write stops the loop; the check below turns the stream's failed state into an
        // Error naming the database.
        if (!out.write(line.data(), static_cast<std::streamsize>(line.size()))) break;
    }
    if (!out) throw Error("cannot write the export of " + path);
}

void ExportRecordFile(const std::string& path, const std::optional<std::string>& since, const std::string& csvPath,
                      ExistingFile existing) {
    // The whole export is built in memory first, so csvPath is written only after every row was
    // read; a failed read leaves an existing file untouched.
    std::ostringstream csv;
    ExportRecord(path, since, csv);
    const std::string text = std::move(csv).str();
    WriteFileAtomically(csvPath, std::as_bytes(std::span(text.data(), text.size())), existing);
}

std::string RecordStats(const std::string& path) { return RecordStats(path, std::nullopt); }

std::string RecordStats(const std::string& path, const std::optional<std::string>& since) {
    const std::optional<std::string> from = SinceText(since);
    const auto connection = OpenForReading(path);
    // The numbered parameter ?1 lets one bind serve each statement; the takt query then adds AND
    // or WHERE to match.
    const std::string where = from ? " WHERE time >= ?1" : "";
    // sum() over no rows is NULL, so coalesce makes each count 0 for an empty selection.
    sqlite::Statement counts(*connection, ("SELECT count(*), coalesce(sum(verdict = 'OK'), 0), "
                                           "coalesce(sum(verdict = 'NG'), 0), coalesce(sum(verdict = 'ERROR'), 0), "
                                           "min(time), max(time) FROM inspections" + where)
                                              .c_str());
    sqlite::Statement takts(*connection, ("SELECT takt_s FROM inspections" + where +
                                          (from ? " AND" : " WHERE") + " takt_s IS NOT NULL")
                                             .c_str());
    if (from) {
        counts.BindText(1, *from);
        takts.BindText(1, *from);
    }

    // Both queries read one snapshot, whatever a line adds meanwhile.
    connection->Execute("BEGIN", "cannot start reading");
    nlohmann::ordered_json stats;
    std::vector<double> taktS;
    try {
        counts.Step("cannot count the rows");
        const int64_t ok = counts.Int64(1), ng = counts.Int64(2);
        stats["total"] = counts.Int64(0);
        stats["ok"] = ok;
        stats["ng"] = ng;
        stats["error"] = counts.Int64(3);
        // ERROR rows do not count: 45 OK and 5 NG give 45 / 50 = 0.9.
        stats["yield"] = ok + ng > 0 ? nlohmann::ordered_json(static_cast<double>(ok) / static_cast<double>(ok + ng))
                                     : nlohmann::ordered_json(nullptr);
        const auto timeOrNull = [&](int column) {
            return counts.IsNull(column) ? nlohmann::ordered_json(nullptr)
                                         : nlohmann::ordered_json(std::string(counts.Text(column)));
        };
        const auto firstTime = timeOrNull(4), lastTime = timeOrNull(5);
        while (takts.Step("cannot read the takt times")) taktS.push_back(takts.Double(0));
        // Both statements are reset before COMMIT, so neither still holds the read when the
        // transaction ends.
        counts.Reset();
        takts.Reset();
        connection->Execute("COMMIT", "cannot finish reading");

        // Sorting happens after the commit, since Percentile needs the takts ascending.
        std::sort(taktS.begin(), taktS.end());
        auto& takt = stats["takt_s"] = nlohmann::ordered_json::object();
        for (const auto& [name, percent] : kTaktFigures)
            takt[name] = taktS.empty() ? nlohmann::ordered_json(nullptr) : nlohmann::ordered_json(Percentile(taktS, percent));
        stats["first_time"] = firstTime;
        stats["last_time"] = lastTime;
    } catch (...) {
        // On any failure the statements are reset and the transaction rolled back before the error
        // passes on, so no read transaction is left open.
        counts.Reset();
        takts.Reset();
        connection->RollBackQuietly();
        throw;
    }
    return stats.dump();
}

}  // namespace kensa
