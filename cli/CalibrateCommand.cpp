/*
 * Runs calibrate by registering the pattern on the reference picture and sorting the good and bad
 * samples into readable and unreadable ones. Calibrate then inspects the readable ones through a
 * callback that loads a picture only when the sample index changes. One JSON object is printed
 * with the recommended settings, then one entry per picture. The exit status is 1 when any sample
 * could not be read, else 3 when no quality was recommended, else 0.
 */
#include <nlohmann/json.hpp>
#include <optional>

#include "cli/Commands.h"
#include "results/NameText.h"
#include "cli/Output.h"
#include "cli/Session.h"
#include "operator/Calibration.h"

namespace kensa::cli {

namespace {

using Json = nlohmann::ordered_json;

// The samples in the order given: the good pictures, then the bad ones.
std::vector<CalibrationSample> SamplesOf(const CalibrateOptions& options) {
    std::vector<CalibrationSample> samples;
    // Each sample's other members start value-initialised, and only the kind tells good from bad,
    // so a file given both as a picture and with --bad appears twice.
    for (const std::string& file : options.pictures) samples.push_back({file, SampleKind::Good, {}, {}});
    for (const std::string& file : options.bad) samples.push_back({file, SampleKind::Bad, {}, {}});
    return samples;
}

// An absent value is written as JSON null rather than left out, so every key is present in each
// object.
Json OptionalNumber(std::optional<int32_t> value) { return value ? Json(*value) : Json(nullptr); }

// "file" and "kind"; a name that is not valid UTF-8 as JsonLine::File writes it.
Json EntryOf(const CalibrationSample& sample) {
    Json entry = Json::object();
    const FileNameFields fields = FileNameFieldsOf(sample.name);
    entry["file"] = fields.file;
    // "file_bytes" is added only when FileNameFieldsOf gives bytes, so an entry for a valid UTF-8
    // name has no such key.
    if (fields.bytes) entry["file_bytes"] = *fields.bytes;
    entry["kind"] = sample.kind == SampleKind::Good ? "good" : "bad";
    return entry;
}

Json SampleEntry(const CalibrationSample& sample) {
    Json entry = EntryOf(sample);
    // Any verdict but Verdict::Ok is written as "NG" with a null judgement.
    const bool ok = sample.report.verdict == Verdict::Ok;
    entry["result"] = ok ? "OK" : "NG";
    entry["judgement"] = ok ? Json(sample.report.judgement) : Json(nullptr);
    // Only a good sample has the key "highest_quality"; an empty highestQuality becomes null.
    if (sample.kind == SampleKind::Good) entry["highest_quality"] = OptionalNumber(sample.highestQuality);
    return entry;
}

Json ErrorEntry(const CalibrationSample& sample, const std::string& error) {
    Json entry = EntryOf(sample);
    entry["error"] = error;
    return entry;
}

}  // namespace

int RunCalibrate(const CalibrateOptions& options, std::ostream& out) {
    Session session(options);
    // Can throw UsageError or RegistrationRefused before any sample is read.
    RegisterPattern(session.Station(), options);
    BatchStatus status;

    // A picture that cannot be read takes no part; it is named with its reason.
    std::vector<CalibrationSample> readable;
    std::vector<std::pair<CalibrationSample, std::string>> unreadable;
    for (CalibrationSample& sample : SamplesOf(options)) {
        // This pass only sorts the samples; the callback below loads each readable one again when
        // it is inspected.
        if (const auto error = session.LoadPicture(sample.name)) {
            status.FileFailed();
            unreadable.emplace_back(sample, *error);
        } else {
            readable.push_back(sample);
        }
    }

    // Index into readable of the picture last loaded by the callback; empty at first, so the first
    // inspection always loads.
    std::optional<size_t> loaded;
    const SampleInspection inspect = [&](size_t index, int32_t quality) {
        // Calibrate may inspect one sample at several qualities; calls (0, 60), (0, 55), (1, 60)
        // load only twice. A failed reload returns an empty InspectionReport and leaves loaded
        // unchanged, so the next call for that index tries again.
        if (loaded != index) {
            if (session.LoadPicture(readable[index].name)) return InspectionReport{};
            loaded = index;
        }
        return session.Station().Inspect(quality, kLowestStrictness);
    };
    const Calibration calibration = Calibrate(readable, inspect);

    Json result = Json::object();
    result["recommended_quality"] = OptionalNumber(calibration.quality);
    result["strictest_quality"] = OptionalNumber(calibration.strictestQuality);
    result["recommended_judgement"] = OptionalNumber(calibration.judgement);
    // An empty problem is written as null.
    result["problem"] = calibration.problem.empty() ? Json(nullptr) : Json(calibration.problem);
    Json pictures = Json::array();
    for (const CalibrationSample& sample : calibration.samples) pictures.push_back(SampleEntry(sample));
    // Unreadable samples follow all checked ones, so "pictures" keeps the given order only within
    // each group.
    for (const auto& [sample, error] : unreadable) pictures.push_back(ErrorEntry(sample, error));
    result["pictures"] = std::move(pictures);
    // The replace handler writes invalid UTF-8 in a string as U+FFFD instead of letting dump
    // throw; indent -1 keeps the object on one line, and ensure_ascii false leaves other
    // characters as UTF-8.
    WriteLine(out, result.dump(-1, ' ', false, Json::error_handler_t::replace));
    // A file error set earlier still wins: BatchStatus ranks it above a rejection.
    if (!calibration.quality) status.Rejected();
    return status.ExitStatus();
}

}  // namespace kensa::cli
