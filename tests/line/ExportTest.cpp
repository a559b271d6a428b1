// kensa-cli export's CSV: RFC 4180 quoting, the header, the order, and --since.
#include <gtest/gtest.h>

#include <sstream>

#include "line/InspectionRecord.h"
#include "line/RecordFiles.h"

namespace kensa::testing {
namespace {

using Export = ScratchFolder;

// Runs the export into a string; nullopt applies no time filter.
std::string Csv(const std::string& path, const std::optional<std::string>& since = std::nullopt) {
    std::ostringstream out;
    ExportRecord(path, since, out);
    return out.str();
}

// Every line, the header included, ends in CR LF.
constexpr const char* kHeader =
    "id,source,time,recipe,verdict,reason,judgement,quality,tilt_deg,takt_s,ng_picture,ng_picture_error\r\n";

// Five rows that each need different handling: plain, comma, embedded quotes (doubled in the
// output), CR LF inside the name, and a raw 0xff byte, which is neither quoted nor altered. The
// rows are stamped 1 ms apart, .000 to .004. NoteNgPicture gives id 2 a picture path and id 3 an
// error text. The ERROR row leaves judgement through the picture columns empty.
TEST_F(Export, QuotesWhatNeedsItAndNothingElse) {
    const std::string path = File("line.db");
    {
        InspectionRecord record(path);
        RecordRow plain = Row("in/a.bmp", "OK", 0, 0.1);
        plain.tiltDeg = 0.30000000000000004;  // the shortest text that reads back
        record.Insert(plain);
        record.Insert(Row("in/b,c.bmp", "NG", 1, 0.281234));
        record.Insert(Row("in/say \"cheese\".bmp", "NG", 2));
        RecordRow broken = Row("in/two\r\nlines.bmp", "ERROR", 3);
        broken.reason = "cannot read it:\nthe file ends early";
        record.Insert(broken);
        record.Insert(Row(std::string("in/\xff.bmp"), "OK", 4, std::nullopt));
        record.NoteNgPicture(2, "ng/b,c.png", "");
        record.NoteNgPicture(3, "", "cannot write ng/say \"cheese\".png: No space left on device");
    }
    EXPECT_EQ(Csv(path),
              std::string(kHeader) +
                  "1,in/a.bmp,2026-12-17T08:00:00.000Z,parts/bracket.kensa,OK,,72,50,0.30000000000000004,0.1,,\r\n"
                  "2,\"in/b,c.bmp\",2026-12-17T08:00:00.001Z,parts/bracket.kensa,NG,,31,50,-1.5,0.281234,"
                  "\"ng/b,c.png\",\r\n"
                  "3,\"in/say \"\"cheese\"\".bmp\",2026-12-17T08:00:00.002Z,parts/bracket.kensa,NG,,31,50,-1.5,0.25,,"
                  "\"cannot write ng/say \"\"cheese\"\".png: No space left on device\"\r\n"
                  "4,\"in/two\r\nlines.bmp\",2026-12-17T08:00:00.003Z,parts/bracket.kensa,ERROR,"
                  "\"cannot read it:\nthe file ends early\",,,,,,\r\n"
                  "5,in/\xff.bmp,2026-12-17T08:00:00.004Z,parts/bracket.kensa,OK,,72,50,-1.5,,,\r\n");
}

TEST_F(Export, AnEmptyRecordIsItsHeader) {
    const std::string path = File("line.db");
    InspectionRecord record(path);
    EXPECT_EQ(Csv(path), kHeader);
}

TEST_F(Export, SinceKeepsTheRowsFromThatTimeOnInTheirOrder) {
    const std::string path = File("line.db");
    {
        InspectionRecord record(path);
        // Added out of time order (a camera's clock against a folder's): the export keeps the ids' order.
        for (const int64_t ms : {0, 86'400'000, 1'500, 999, 1'000, 3'600'000}) record.Insert(Row("p.bmp", "OK", ms));
    }
    // Skips the header and joins each data line's id column with spaces.
    const auto ids = [&](const std::optional<std::string>& since) {
        std::istringstream csv(Csv(path, since));
        std::string line, list;
        std::getline(csv, line);
        while (std::getline(csv, line)) list += (list.empty() ? "" : " ") + line.substr(0, line.find(','));
        return list;
    };
    // The offsets 0, 1 day, 1.5 s, 0.999 s, 1.0 s and 1 h become ids 1 to 6. A row is kept when
    // its time is at or after since, so 08:00:01 keeps 2, 3, 5 and 6 and drops 1 (.000) and 4
    // (.999). A bare day counts from its midnight.
    const struct {
        std::optional<std::string> since;
        const char* ids;
    } cases[] = {
        {std::nullopt, "1 2 3 4 5 6"},
        {"2026-12-17", "1 2 3 4 5 6"},
        {"2026-12-17T08:00:00.001Z", "2 3 4 5 6"},
        {"2026-12-17T08:00:01", "2 3 5 6"},
        {"2026-12-17T08:00:00.9991", "2 3 5 6"},  // after .999: from .001 s later on
        {"2026-12-17T08:00:01.5Z", "2 3 6"},
        {"2026-12-17T09:00:00", "2 6"},
        {"2026-12-18", "2"},
        {"2026-12-19", ""},
    };
    for (const auto& [since, expected] : cases) EXPECT_EQ(ids(since), expected) << since.value_or("(none)");
}

TEST_F(Export, AMistypedSinceIsToldBeforeTheFileIsOpened) {
    // The database file does not exist, so opening it would throw RecordError. The time, with a
    // space in place of T, must be refused first as a plain Error, with nothing written.
    std::ostringstream out;
    try {
        ExportRecord(File("missing.db"), "2026-12-17 08:00", out);
        FAIL() << "exported";
    } catch (const RecordError&) {
        FAIL() << "opened the file first";
    } catch (const Error& error) {
        EXPECT_NE(std::string(error.what()).find("cannot read the time \"2026-12-17 08:00\""), std::string::npos);
    }
    EXPECT_EQ(out.str(), "");
}

TEST_F(Export, ToAFileWholeAndOnlyOverAFileItMayReplace) {
    const std::string path = File("line.db");
    {
        InspectionRecord record(path);
        record.Insert(Row("a.bmp", "OK"));
    }
    const std::string csv = File("out.csv");
    // The file must hold exactly what the string export gives.
    ExportRecordFile(path, std::nullopt, csv);
    EXPECT_EQ(ReadBytes(csv), Csv(path));
    WriteBytes(csv, "kept");
    // Keep refuses an existing file with WriteError and leaves its contents. Replace overwrites
    // it, and a since after every row leaves only the header.
    EXPECT_THROW(ExportRecordFile(path, std::nullopt, csv, ExistingFile::Keep), WriteError);
    EXPECT_EQ(ReadBytes(csv), "kept");
    ExportRecordFile(path, "2026-12-18", csv, ExistingFile::Replace);
    EXPECT_EQ(ReadBytes(csv), kHeader);
}

TEST_F(Export, ReadsWhileALineIsWriting) {
    const std::string path = File("line.db");
    // The record stays open while exporting; each export sees the rows inserted so far, so the
    // first result is a prefix of the second.
    InspectionRecord record(path);
    record.Insert(Row("a.bmp", "OK"));
    const std::string first = Csv(path);
    record.Insert(Row("b.bmp", "NG"));
    EXPECT_EQ(Csv(path).substr(0, first.size()), first);
    EXPECT_EQ(record.Insert(Row("c.bmp", "OK")), 3);  // the reader left no lock behind
}

}  // namespace
}  // namespace kensa::testing
