/*
 * Builds the --help text once, as the usage lines followed by the long descriptions with the list
 * of Code 39 characters written in, and gives the usage lines alone for UsageSummary.
 */
#include "cli/HelpText.h"

#include <string>

#include "operator/BarcodeRules.h"

namespace kensa::cli {

namespace {

// Shared by HelpText and UsageSummary, so a change here shows in both. It ends in a newline and
// kDetails begins with one, so the full help has a blank line between usage and descriptions. The
// command forms are text only; which options a command accepts is decided by kCommands in
// cli/CommandLine.cpp, and the two are kept in step by hand.
constexpr std::string_view kUsage =
    "usage: kensa-cli inspect --reference PICTURE --window X,Y\n"
    "                         (--frame PX,PY,RX,RY | --frame-corners X1,Y1,X2,Y2)\n"
    "                         [--quality N] [--judgement N] [--threads N] [--annotate DIR]\n"
    "                         PICTURE...\n"
    "       kensa-cli calibrate --reference PICTURE --window X,Y\n"
    "                         (--frame PX,PY,RX,RY | --frame-corners X1,Y1,X2,Y2)\n"
    "                         [--threads N] [--bad PICTURE]... GOOD-PICTURE...\n"
    "       kensa-cli barcode --reference PICTURE --window X,Y --region X1,Y1,X2,Y2\n"
    "                         --expect TEXT [--lines N] [--gray G] [--soft S]\n"
    "                         [--separability P] [--threads N] [--annotate DIR]\n"
    "                         PICTURE...\n"
    "       kensa-cli register --reference PICTURE --window X,Y\n"
    "                         [(--frame PX,PY,RX,RY | --frame-corners X1,Y1,X2,Y2)\n"
    "                          [--quality N] [--judgement N]]\n"
    "                         [--barcode-region X1,Y1,X2,Y2 --expect TEXT [--lines N]\n"
    "                          [--gray G] [--soft S] [--separability P] [--link]]\n"
    "                         [--force] --output RECIPE\n"
    "       kensa-cli inspect --recipe RECIPE [--threads N] [--annotate DIR] PICTURE...\n"
    "       kensa-cli barcode --recipe RECIPE [--threads N] [--annotate DIR] PICTURE...\n"
    "       kensa-cli recipe show RECIPE\n"
    "       kensa-cli --help | --version\n";

// Must hold the marker @CODE39@, where HelpText puts the character list. Nothing checks the
// ranges, defaults, field names or exit statuses stated here against the code. The calibrate
// fields are the ones RunCalibrate writes, in the same order, and the statuses 0 to 3 are the
// constants of cli/ExitStatus.h, so a change to either must be repeated here.
constexpr std::string_view kDetails = R"(
Checks pictures against a pattern or a Code 39 label registered on a reference picture,
exactly as the Kensa window does, and prints one JSON object per picture on its own line.

Common options:
  --reference PICTURE  The picture the pattern or label is registered on. It is loaded as
                       the window loads a first picture; every further picture must have
                       its size.
  --window X,Y         Top-left corner, in picture pixels, of the 320 x 240 reference window:
                       the part of the picture that is searched and that the frame and the
                       region below refer to. The window must lie inside the picture.
  --threads N          Threads the engine may use, a whole number 1..256; default one per
                       processor core. The results are the same for every count.
  --annotate DIR       Also writes, for every picture checked, a PNG of its 320 x 240
                       reference window as the window shows it into the folder DIR: inspect
                       draws the found outline in red and the banner's verdict ("OK  " with
                       the result line, "NG" or "判定なし") on a black strip; barcode draws the
                       region in red and "OK" or "NG" with the text read. The PNG of a/b/part7.bmp is DIR/part7.png. When
                       pictures of a run share a name, the later ones get part7-2.png,
                       part7-3.png, ... in the order given; a name that is one of the run's
                       own files is passed over the same way. Other files of that name are
                       replaced; a symbolic link of that name is replaced itself, never
                       followed. Each PNG is written to a new temporary file in DIR, flushed
                       to the disk and renamed to its name, so it is there whole or not at
                       all. A picture that cannot be read gets none. A PNG that cannot be
                       written (a full disk, a file-size limit) is reported on standard
                       error and by a line {"file": ..., "annotation_error": REASON} right
                       after the picture's own line; the batch goes on. DIR must be a
                       folder in which files can be made; otherwise nothing is read.
  PICTURE...           The pictures to check, in order. Options and pictures may be mixed;
                       after "--" every argument is a picture (a picture whose name begins
                       with "-" goes there).
  --help, -h           Show this text.
  --version            Show kensa-cli's version.
  An option's value may also be given as --option=VALUE; a value that begins with "--"
  must be given so, since "--option --other" is taken as --option without its value.

inspect: registers the pattern inside an inspection frame and searches it in every picture.
  The registration proves itself first: the reference picture is inspected with the new
  pattern, which must be found where it was drawn (centre within one pixel, tilt within one
  degree) and nowhere else nearly as well. Otherwise nothing is inspected, the reason (frame
  too near the window's edge, too little texture, or a pattern that repeats in the window) is
  printed and the exit status is 2.
  --frame PX,PY,RX,RY  The inspection frame as a mouse drag in the reference window
                       (window pixels, 0..319 x 0..239): pressed at (PX, PY), released at
                       (RX, RY). The release point is clamped and limited and the frame
                       squared up as in the window; a frame that then leaves the window is
                       refused. The limit keeps the longer side within 120 pixels, so
                       the size class (from that side: below 120 gives 1, below 160 2,
                       below 200 3, else 4) is 1 or 2, as in the window.
  --frame-corners X1,Y1,X2,Y2
                       Instead of --frame: the frame by two opposite corners in window
                       pixels, with no limit on its size, so that every size class can be
                       checked. It is squared up as a dragged frame is.
  --quality N          The number in the quality box ("検索品質"), a whole number 1..100;
                       default 50. Higher is stricter: the search keeps fewer candidates and
                       the correlation must reach N / 100.
  --judgement N        The number in the judgement box ("判定基準"), a whole number 1..100;
                       default 50. A result is OK only when its judgement (判定値) reaches
                       both --quality and --judgement; a pattern found below --judgement is
                       NG with the values of what was found.
  Output fields: "file"; "result" ("OK", "NG" or "none" when not judged); "judgement"
  (判定値), "quality" (検索品質値), "tilt_deg" (傾き, degrees), "takt_s" (search time,
  seconds, to the microsecond), "outline" (the found frame's four corners [x, y] in window
  pixels, top-left, top-right, bottom-right, bottom-left), "centre" ([x, y] of the found
  pattern in picture pixels) - all null unless the result is "OK" (or NG below --judgement);
  "intDt" (the engine's 18 raw result values of this picture's search; all 0 when it found
  nothing). After an "OK" only, at the end: "centre_refined" ([x, y] of the centre
  in picture pixels to the thousandth), "tilt_refined_deg" (the tilt to the thousandth of a
  degree) and "correlation_refined" (the correlation at that pose, never below the
  judgement's), from a sub-pixel refinement of the found pose.

calibrate: recommends --quality and --judgement from sample parts. Takes the registration
  options of inspect, good pictures as arguments and bad ones with --bad PICTURE (repeatable),
  inspects them all and prints one JSON object: "recommended_quality", "strictest_quality"
  (the strictest quality that finds every good picture), "recommended_judgement", "problem"
  (null, or why nothing is recommended) and "pictures" (per picture "file", "kind", "result"
  and "judgement" at the recommended quality, and for a good one "highest_quality", the
  strictest quality that finds it). The rule: the recommended quality is 5 under the
  strictest quality that finds every good picture (a few samples never show the hardest good
  part); the judgement lies in the middle between the best bad picture still found there
  and the worst good one, or 5 under the worst good one (not below the quality) when no bad
  picture is found. When a good picture is never found, or a bad one scores as well as a good
  one, nothing is recommended and the exit status is 3.

barcode: reads a Code 39 label at a fixed place and compares it with the expected text.
  --region X1,Y1,X2,Y2 The label's region in window pixels, corners inclusive; it must keep
                       two pixels from the window's edges: within (2, 2)-(317, 237).
  --expect TEXT        The expected text without the start and stop characters: 1 to 16
                       characters that Code 39 can carry, which are
                       @CODE39@.
  --lines N            Scan lines across the label, 1..5; default 3.
  --gray G             Gray conversion: 0 red channel, 1 luma, 2 mean of the channels;
                       default 0.
  --soft S             Passes of 3 x 3 smoothing before binarisation, 0..3; default 0.
  --separability P     Separability threshold in percent, 0..100, below which the
                       binarisation threshold is halved; default 0.
  Output fields: "file"; "result" ("OK" or "NG"); "text" (the text the scan lines that read
  something agree on: per position the character more than half of them hold, "?" where
  none has such a majority; a line that read nothing does not vote); "lines" (the text of each scan line);
  "intDt" (the engine's 18 raw result values).

register: registers as inspect and barcode do and writes the registration to a recipe file
  instead of checking pictures: an inspection program that needs no other file (its format:
  docs/recipe-format.md). --frame or --frame-corners (with --quality and --judgement) gives
  a pattern slot; --barcode-region with --expect and the options of barcode gives a barcode
  slot, after the pattern when both are given. Prints one line: "file" (the recipe) and
  "slots" (how many).
  --barcode-region X1,Y1,X2,Y2
                       The label's region, as --region of barcode.
  --link               The barcode slot follows the pattern: the label is read where the
                       pattern was found in each picture, moved and turned with it. Needs
                       both a frame and --barcode-region.
  --output RECIPE      The recipe file to write. It is written to a temporary file in the
                       same folder, flushed to the disk and renamed into place, so a crash or
                       a full disk never leaves half a recipe; an existing file is refused
                       unless --force is given (a symbolic link is replaced, not followed).
  --force              Replace an existing RECIPE.

inspect --recipe RECIPE, barcode --recipe RECIPE: check the pictures with the recipe's slots
  instead of registering from options (the registration options cannot be given with it).
  A recipe with one slot gives the very line the options it was made from give. A recipe
  with several gives one line per picture: "file", "result" ("OK" when every slot is OK) and
  "slots", a list with each slot's result in order: "slot" (1, 2, ...), "kind" ("pattern" or
  "barcode") and that kind's fields above (a linked barcode slot reads the label where the
  pattern was found). --annotate takes a recipe with one slot. A recipe that cannot be
  opened (missing, damaged, of a newer format, settings out of range) is refused naming the
  file and the fault, with exit status 1.

recipe show RECIPE: prints the recipe's settings as JSON, without the pixels.

A picture that cannot be read, or whose size differs from the reference, gives a line with
"file" and "error"; the other pictures are still checked. Decimal numbers are written in the
shortest form that keeps their value: a takt time of 0.280000 seconds as 0.28. Each line is
flushed before the picture's PNG is written.

"file" is the picture's name as given. A name that is not valid UTF-8 is given with each
backslash doubled and each byte that is not part of a valid UTF-8 sequence as \xHH (two
upper-case hex digits), and "file_bytes" follows with all the name's bytes in lower-case
hex: the bytes 'a', 0xFF, ".bmp" give the value a\xFF.bmp (in the JSON text "a\\xFF.bmp")
and "61ff2e626d70". Messages on standard error show control characters and such bytes as
\xHH, and a backslash as \\.

Exit status: 0 all pictures checked and every one OK (register: the recipe written); 1 a
picture (or the reference, or a recipe) could not be read, or an annotated picture or a recipe
could not be written; 2 bad arguments or a refused
registration; 3 all pictures checked, but at least one NG (or a label not confirmed), or
calibrate recommended nothing; 4 standard output could not be written (a full disk, a closed
pipe): the run stops at the first line that cannot be written.
)";

}  // namespace

std::string_view HelpText() {
    // Built on the first call into a function-local static, whose initialisation C++ runs once
    // even with several threads; every call returns a view of that one string, which lives until
    // the program ends.
    static const std::string text = [] {
        // A copy, since kDetails is a constant view and cannot be edited in place.
        std::string details(kDetails);
        const std::string_view placeholder = "@CODE39@";
        // Only the first marker is replaced; without one, find returns npos and replace throws
        // std::out_of_range on the first call. Code39CharacterList reads CharTable39, as
        // Code39Refusal does, so the help lists exactly the characters the check accepts.
        details.replace(details.find(placeholder), placeholder.size(), Code39CharacterList());
        return std::string(kUsage) + details;
    }();
    return text;
}

// The usage alone, without the descriptions; a view of a string literal, valid for the whole run.
std::string_view UsageSummary() { return kUsage; }

}  // namespace kensa::cli
