// Soak run: many inspections in one process, as the window runs them one after another
// (picture read from its file, inspection, ClearInspectionState), cycling through three pictures. Every
// result must equal the first result for the same picture, and the resident memory must stay
// flat once the work buffers are in use.
//   kensa_soak [INSPECTIONS]   (default 1000)
// Prints the resident memory before the first inspection, after 100 and at the end; exits 1
// when a result changed or the memory grew by more than kAllowedGrowthKiB after 100.
#include <unistd.h>

#include <array>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <string>
#include <vector>

#include "BenchScene.h"
#include "engine/records/EngineState.h"
#include "operator/OperatorLogic.h"

namespace {

using namespace kensa;

constexpr int kDefaultInspections = 1000;
constexpr int kWarmUpInspections = 100;
constexpr int64_t kAllowedGrowthKiB = 1024;
constexpr const char* kQuality = "50";
const Point kFramePress{100, 70};
const Point kFrameRelease{180, 110};

// Resident memory of this process, from /proc/self/statm (its second field, in pages).
int64_t ResidentKiB() {
    std::ifstream statm("/proc/self/statm");
    int64_t size = 0;
    int64_t resident = 0;
    statm >> size >> resident;
    return resident * (sysconf(_SC_PAGESIZE) / 1024);
}

// What an inspection leaves for the operator: the verdict and every result element.
struct Outcome {
    int32_t code = 0;
    int32_t jude = 0;
    std::array<int32_t, kResultCount> results{};
    bool operator==(const Outcome&) const = default;
};

std::string Describe(const Outcome& o) {
    std::string text =
        "code " + std::to_string(o.code) + ", verdict " + std::to_string(o.jude) + ", results";
    for (const int32_t v : o.results) text += " " + std::to_string(v);
    return text;
}

Outcome InspectOnce(bench::EngineSession& session, const std::string& picture) {
    session.reader.ReadPicture(picture, (*session.engine).Picture().source);
    const InspectionRun run = RunInspection(*session.engine, kQuality);
    const SlotRecord& record = (*session.engine).Slots().Working()->record;
    Outcome outcome{run.code, record.verdict, record.results};
    session.engine->ClearInspectionState();
    return outcome;
}

int InspectionsFrom(int argc, char** argv) {
    if (argc < 2) return kDefaultInspections;
    const int n = std::atoi(argv[1]);
    if (n <= 0) {
        std::cerr << "usage: " << argv[0] << " [INSPECTIONS]\n";
        std::exit(2);
    }
    return n;
}

}  // namespace

int main(int argc, char** argv) {
    const int inspections = InspectionsFrom(argc, argv);
    bench::EngineSession& session = bench::StartEngine();
    bench::RegisterFrame(session, kFramePress, kFrameRelease);
    const std::vector<std::string> pictures{bench::SceneFile(), bench::MovedSceneFile(),
                                            std::string(KENSA_TEST_PHOTOS) + "/brick320x240.bmp"};

    std::vector<Outcome> first(pictures.size());
    int changed = 0;
    const int64_t start = ResidentKiB();
    int64_t warm = start;
    std::cout << "resident memory before the first inspection: " << start << " KiB" << std::endl;
    for (int i = 0; i < inspections; ++i) {
        const size_t p = static_cast<size_t>(i) % pictures.size();
        const Outcome outcome = InspectOnce(session, pictures[p]);
        if (i < static_cast<int>(pictures.size())) {
            first[p] = outcome;
            std::cout << "picture " << p << ": " << Describe(outcome) << std::endl;
        } else if (!(outcome == first[p])) {
            ++changed;
            std::cout << "inspection " << i + 1 << " of picture " << p
                      << " differs: " << Describe(outcome) << std::endl;
        }
        if (i + 1 == kWarmUpInspections) {
            warm = ResidentKiB();
            std::cout << "resident memory after " << kWarmUpInspections << " inspections: " << warm
                      << " KiB" << std::endl;
        }
    }
    const int64_t end = ResidentKiB();
    std::cout << "resident memory after " << inspections << " inspections: " << end << " KiB"
              << std::endl;
    std::cout << "results that differed from the first of their picture: " << changed << std::endl;
    const bool grew = inspections > kWarmUpInspections && end - warm > kAllowedGrowthKiB;
    if (grew)
        std::cout << "resident memory grew by " << end - warm << " KiB after the warm-up"
                  << std::endl;
    return changed == 0 && !grew ? 0 : 1;
}
