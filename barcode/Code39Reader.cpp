/*
 * Reads Code 39 symbols from a binarised raster by sampling up to five parallel scan lines along
 * the longer side of a region. Each line is decoded on its own and the line texts are merged by
 * vote. Within a line, a run-length scanner collects five bars and four spaces per character, and
 * Classify marks which of them are wide. The modules are then packed into 12-bit codes and looked
 * up in the forward and reverse tables. Sampling fills rows_ before DecodeLine reads it, and
 * DecodeRow reuses row 0 for a single supplied line. AgreedText is a separate majority merge over
 * any list of line texts.
 */
#include "barcode/Code39Reader.h"

#include <algorithm>
#include <cmath>

#include "barcode/Code39Tables.h"

namespace kensa {


namespace {

constexpr int32_t kDark = 0;
constexpr int kBarsPerCharacter = 5;
constexpr int kSpacesPerCharacter = 4;
constexpr int kWideBars = 2;
constexpr int kWideSpacesWithoutWideBar = 3;

// Element classes while a character is classified: 1 not picked, 2.. picked in order of width.
constexpr int32_t kUnpicked = 1;
constexpr int32_t kWidestPicked = 2;

// Space sum against bar sum at the ratio 1.3, as integers: 10 x spaces < 13 x bars.
constexpr int32_t kRatioSpaceFactor = 10;
constexpr int32_t kRatioBarFactor = 13;

constexpr int32_t kBarModule = 0;
constexpr int32_t kSpaceModule = 1;

constexpr int32_t kDirForward = 1;
constexpr int32_t kDirReverse = 2;

constexpr int32_t kRasterRight = Raster::kColumns - 1;
constexpr int32_t kRasterBottom = Raster::kRows - 1;

struct Element {
    int32_t width = 0;
    // 0 until the scanner stores the element, then kUnpicked until PickWidest ranks it.
    int32_t cls = 0;
};

// The nine elements of the character being read.
struct CharacterElements {
    std::array<Element, kBarsPerCharacter> bars{};
    std::array<Element, kBarsPerCharacter> spaces{};  // only four are used
    int32_t barCount = 0;
    int32_t spaceCount = 0;
    int32_t barSum = 0;
    int32_t spaceSum = 0;
};

// Gives class `cls` to the widest still unpicked element; the earlier one wins a tie.
void PickWidest(Element* elements, int count, int32_t cls) {
    Element* widest = nullptr;
    for (int i = 0; i < count; ++i) {
        Element& e = elements[i];
        if (e.cls != kUnpicked) continue;
        if (widest == nullptr || e.width > widest->width) widest = &e;
    }
    if (widest != nullptr) widest->cls = cls;
}

// Wide flags of the nine elements, bars and spaces apart.
struct WideElements {
    std::array<bool, kBarsPerCharacter> bar{};
    std::array<bool, kSpacesPerCharacter> space{};
};

// A character has either two wide bars and one wide space, or no wide bar and three wide spaces,
// and the ratio of space sum to bar sum tells which. With narrow 1 and wide 2, the first kind has
// bars 7 and spaces 5 (50 < 91, so two wide bars). The second has bars 5 and spaces 7 (70 < 65
// fails, so three wide spaces). Either way exactly three of the nine elements come out wide, so
// every character gives 12 modules.
WideElements Classify(CharacterElements& c) {
    for (int pick = 0; pick < kWideBars; ++pick)
        PickWidest(c.bars.data(), kBarsPerCharacter, kWidestPicked + pick);
    for (int pick = 0; pick < kWideSpacesWithoutWideBar; ++pick)
        PickWidest(c.spaces.data(), kSpacesPerCharacter, kWidestPicked + pick);

    const bool twoWideBars = kRatioSpaceFactor * c.spaceSum < kRatioBarFactor * c.barSum;
    WideElements wide;
    for (int i = 0; i < kBarsPerCharacter; ++i)
        wide.bar[i] = twoWideBars && c.bars[i].cls != kUnpicked;
    for (int i = 0; i < kSpacesPerCharacter; ++i)
        wide.space[i] =
            twoWideBars ? c.spaces[i].cls == kWidestPicked : c.spaces[i].cls != kUnpicked;
    return wide;
}

// The modules of the completed characters of one line, in order.
class ModuleBuffer {
public:
    // Appends one character's 12 modules; a character that no longer fits is dropped.
    void AppendCharacter(const WideElements& wide) {
        // Each character is exactly 12 modules, so at most 53 characters fit in 641 slots.
        if (fill_ + kModulesPerCharacter > kLineSamples) return;
        for (int i = 0; i < kBarsPerCharacter; ++i) {
            // Interleaves bar, space, and so on, ending with a bar, so the modules follow scan
            // order.
            Append(kBarModule, wide.bar[i]);
            if (i < kSpacesPerCharacter) Append(kSpaceModule, wide.space[i]);
        }
    }
    int CodeCount() const { return fill_ / kModulesPerCharacter; }
    // Code of group g, its first module in bit 11.
    int32_t Code(int g) const {
        int32_t code = 0;
        for (int i = 0; i < kModulesPerCharacter; ++i)
            code = (code << 1) | modules_[g * kModulesPerCharacter + i];
        return code;
    }

private:
    void Append(int32_t module, bool wide) {
        modules_[fill_++] = static_cast<uint8_t>(module);
        if (wide) modules_[fill_++] = static_cast<uint8_t>(module);
    }
    std::array<uint8_t, kLineSamples> modules_{};
    int fill_ = 0;
};

// Run-length scanner of one line: idle, in a bar, in a space.
class LineScanner {
public:
    explicit LineScanner(ModuleBuffer& modules) : modules_(modules) {}

    // Only complete characters reach the buffer: a character still open when the samples end is
    // dropped. Light runs between characters are passed over in Idle, so the gap width is never
    // measured.
    void Feed(int32_t sample) {
        const bool dark = sample == kDark;
        switch (state_) {
            case State::Idle:
                if (dark) StartCharacter();
                break;
            case State::InBar:
                if (dark)
                    ++run_;
                else
                    CloseBar();
                break;
            case State::InSpace:
                if (dark)
                    CloseSpace();
                else
                    ++run_;
                break;
        }
    }

private:
    enum class State { Idle, InBar, InSpace };

    void StartCharacter() {
        chr_ = CharacterElements{};
        run_ = 1;
        state_ = State::InBar;
    }
    void CloseBar() {
        chr_.bars[chr_.barCount++] = Element{run_, kUnpicked};
        chr_.barSum += run_;
        if (chr_.barCount < kBarsPerCharacter) {
            // The light sample that closed the bar is already the first sample of the space, hence
            // 1.
            run_ = 1;
            state_ = State::InSpace;
            return;
        }
        modules_.AppendCharacter(Classify(chr_));
        // The light sample that ended the fifth bar belongs to the gap, so the scanner waits in
        // Idle for the next dark sample.
        run_ = 0;
        state_ = State::Idle;
    }
    void CloseSpace() {
        chr_.spaces[chr_.spaceCount++] = Element{run_, kUnpicked};
        chr_.spaceSum += run_;
        run_ = 1;
        state_ = State::InBar;
    }

    ModuleBuffer& modules_;
    CharacterElements chr_;
    int32_t run_ = 0;
    State state_ = State::Idle;
};

// One vote slot per line: its first characters, zero after them.
using VoteSlots = std::array<std::array<char, kVoteSlotCharacters + 1>, kMaxScanLines>;

// Positions past a slot's end read as '\0', the same as unfilled slot characters.
char SlotChar(const VoteSlots& slots, int line, size_t p) {
    return p < slots[line].size() ? slots[line][p] : '\0';
}

}  // namespace

Code39Reader::Code39Reader() = default;

int32_t Code39Reader::ClampRetry() {
    // The clamped count is stored back, so ScanLines() afterwards reports it; for example, 0
    // becomes 1 and 9 becomes 5.
    scanLines_ = std::clamp(scanLines_, 1, kMaxScanLines);
    return scanLines_;
}

std::string Code39Reader::Decode(const Raster& raster, Rect region) {
    const int32_t lines = ClampRetry();
    // Nothing outside the raster is ever sampled.
    const Rect r{std::clamp(region.Left, 0, kRasterRight), std::clamp(region.Top, 0, kRasterBottom),
                  std::clamp(region.Right, 0, kRasterRight),
                  std::clamp(region.Bottom, 0, kRasterBottom)};
    // Lines run along the longer side of the region; a square region is sampled by rows.
    if (r.Right - r.Left >= r.Bottom - r.Top) {
        SampleRows(raster, r, lines);
        // DecodeLine gets the width difference, so it reads samples 1 to Right-Left-1; the first
        // and last sampled columns are not fed.
        for (int k = 0; k < lines; ++k) lineTexts_[k] = DecodeLine(k, r.Right - r.Left);
    } else {
        SampleColumns(raster, r, lines);
        for (int k = 0; k < lines; ++k) lineTexts_[k] = DecodeLine(k, r.Bottom - r.Top);
    }
    matches_ = 0;
    text_ = Vote(lines);
    return text_;
}

void Code39Reader::SampleRows(const Raster& raster, const Rect& r, int32_t lines) {
    // Lines sit at the centres of equal bands: Top 40, Bottom 100 and 3 lines give step 20 and
    // rows 50, 70, 90. A fractional step is truncated for the pitch.
    const double step = static_cast<double>(r.Bottom - r.Top) / lines;
    const int32_t y0 = r.Top + static_cast<int32_t>(step / 2);
    const int32_t pitch = static_cast<int32_t>(step);
    for (int k = 0; k < lines; ++k) {
        const int32_t y = y0 + k * pitch;
        for (int32_t s = 0; s <= r.Right - r.Left; ++s) rows_[k][s] = raster(r.Left + s, y);
    }
}

void Code39Reader::SampleColumns(const Raster& raster, const Rect& r, int32_t lines) {
    const double step = static_cast<double>(r.Right - r.Left) / lines;
    const int32_t x0 = r.Left + static_cast<int32_t>(step / 2);
    const int32_t pitch = static_cast<int32_t>(step);
    // Column samples cover Top to Bottom-1 and are stored from index 0.
    for (int32_t y = r.Top; y < r.Bottom; ++y)
        for (int k = 0; k < lines; ++k) rows_[k][y - r.Top] = raster(x0 + k * pitch, y);
}

// Per position, the character held by the most other lines wins; the lowest line breaks a
// tie and a position where no two lines agree gives '\0'.
std::string Code39Reader::Vote(int32_t lines) const {
    size_t length = 0;
    VoteSlots slots{};
    for (int k = 0; k < lines; ++k) {
        length = std::max(length, lineTexts_[k].size());
        // Only the first 15 characters enter a slot; the slot's last byte stays zero.
        const size_t n = std::min<size_t>(lineTexts_[k].size(), kVoteSlotCharacters);
        std::copy_n(lineTexts_[k].begin(), n, slots[k].begin());
    }
    std::string merged;
    merged.reserve(length);
    // The length comes from the full line texts, but from position 15 on every slot reads '\0', so
    // those positions give '\0'.
    for (size_t p = 0; p < length; ++p) {
        int best = 0;
        char winner = '\0';
        for (int i = 0; i < lines; ++i) {
            const char c = SlotChar(slots, i, p);
            int support = 0;
            for (int j = 0; j < lines; ++j)
                if (j != i && SlotChar(slots, j, p) == c) ++support;
            // support counts the other lines holding c, so a winner needs at least two lines
            // agreeing, and with one scan line every position is '\0'. For example, lines AB, AC,
            // XC give A at position 0 (support 1) and C at position 1.
            if (support > best && c != '\0') {
                winner = c;
                best = support;
            }
        }
        merged.push_back(winner);
    }
    return merged;
}

namespace {

constexpr char kUnreadCharacter = '?';

// The character more than half of the lines that reach `position` hold there; '?' when no
// character has such a majority, '\0' when no line reaches it.
char AgreedCharacterAt(std::span<const std::string> lineTexts, size_t position) {
    // Example: for lines AB, A, AC, position 0 has 3 reaching lines and A holds all 3. Position 1
    // has 2 reaching lines, and B and C hold 1 each; 2 > 2 fails, so the result is '?'.
    const auto reaches = [position](const std::string& t) { return position < t.size(); };
    const auto reaching = std::count_if(lineTexts.begin(), lineTexts.end(), reaches);
    if (reaching == 0) return '\0';
    for (const std::string& line : lineTexts) {
        if (!reaches(line)) continue;
        const char c = line[position];
        const auto votes = std::count_if(lineTexts.begin(), lineTexts.end(),
                                         [&](const std::string& t) { return reaches(t) && t[position] == c; });
        // A strict majority can belong to only one character, so the first one that passes is the
        // answer.
        if (2 * votes > reaching) return c;
    }
    return kUnreadCharacter;
}

}  // namespace

std::string AgreedText(std::span<const std::string> lineTexts) {
    size_t length = 0;
    for (const std::string& text : lineTexts) length = std::max(length, text.size());
    std::string agreed;
    agreed.reserve(length);
    for (size_t p = 0; p < length; ++p) agreed.push_back(AgreedCharacterAt(lineTexts, p));
    return agreed;
}

std::string Code39Reader::DecodeRow(std::span<const int32_t> samples) {
    const size_t n = std::min<size_t>(samples.size(), kLineSamples);
    std::copy_n(samples.begin(), n, rows_[0].begin());
    return DecodeLine(0, static_cast<int32_t>(n));
}

std::string Code39Reader::DecodeLine(int32_t line, int32_t count) const {
    ModuleBuffer modules;
    LineScanner scanner(modules);
    const int32_t end = std::min(count, kLineSamples);
    for (int32_t s = 1; s < end; ++s) scanner.Feed(rows_[line][s]);

    enum class Direction { Undecided, Forward, Reverse };
    Direction direction = Direction::Undecided;
    std::string forward;
    std::string reverse;
    // Until a start/stop code is met, each code is looked up in both tables. The first start/stop
    // code fixes the direction, and from then on only one string grows; codes read before it stay
    // in the chosen string.
    for (int g = 0; g < modules.CodeCount(); ++g) {
        const int32_t code = modules.Code(g);
        if (direction == Direction::Undecided) {
            if (code == kStartStopForward)
                direction = Direction::Forward;
            else if (code == kStartStopReverse)
                direction = Direction::Reverse;
        }
        if (direction != Direction::Reverse) forward.push_back(CharacterOf(code, kDirForward));
        if (direction != Direction::Forward) reverse.push_back(CharacterOf(code, kDirReverse));
    }
    // Reverse-read characters come out last first, so the string is flipped. For example, codes a,
    // reverse '*', b give the reverse string a '*' b and the result b '*' a. A line with no
    // start/stop code returns its forward reading.
    if (direction == Direction::Reverse) return {reverse.rbegin(), reverse.rend()};
    return forward;
}

char Code39Reader::CharacterOf(int32_t code, int32_t dir) {
    if (dir <= 0) return '?';
    // Any dir other than 1 uses the reverse table.
    const auto& table = dir == kDirForward ? FwdPattern39 : RevPattern39;
    const auto it = std::find(table.begin(), table.end(), code);
    // Table position maps to CharTable39 by the same index.
    return it == table.end() ? '?' : CharTable39[it - table.begin()];
}

}  // namespace kensa
