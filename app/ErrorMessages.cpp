/*
 * Turns the engine's English error messages into the operator's language by matching each one
 * against tables of known English texts. Each text is compiled once into an anchored regular
 * expression whose %n placeholders become lazy captures. The first kind that matches and whose
 * details can all be shown wins: its details are kept, translated as words, or translated again
 * through another table, and Fill puts them into the translated text. ErrorText picks the tables
 * from the exception's type and wraps the result in a sentence naming the file; a message no kind
 * matches is shown in English inside a translated fallback sentence.
 */
#include "app/ErrorMessages.h"

#include <QCoreApplication>
#include <QRegularExpression>
#include <array>
#include <optional>
#include <span>
#include <vector>

#include <kensa/Errors.h>
#include "line/InspectionRecord.h"
#include "station/InspectionStation.h"

namespace {

// How a detail of a message (%1, %2, ...) is shown.
enum class Detail {
    Kept,    // as it is: a number, a name, the system's or the decoder's own words
    Reason,  // a reason of its own, translated in turn
    Word,    // one of kWords, translated; any other word is kept
    Part,    // a part of a recipe file (kRecipeParts), translated
    RecipeReason,  // a reason a recipe is refused for, translated in turn
};

// The most placeholders one kind may have. Translate reads details[n - 1] for each capture n, so a
// kind with a %6 would index past the array; the recipe range reason, with %1 to %5, is the
// largest.
constexpr size_t kMostDetails = 5;

// One kind of message: its English text with %1, %2, ... in order where its details stand.
struct Kind {
    // The English text is both the key QCoreApplication::translate looks up and the text PatternOf
    // turns into the pattern that messages are matched against.
    const char* source;
    // How each of %1, %2, ... is shown, by position. Entries left out are value-initialized to
    // Detail::Kept, the first enumerator, so only kinds with a detail to translate list any.
    std::array<Detail, kMostDetails> details{};
};

// Why a picture file was refused: the picture file's checks, Qt's reader, the ends of GIF and
// XBM files, the bitmap checks. The catch-all "%1 (%2)" (a reason with the decoder's words
// after it) comes last.
const Kind kReasons[] = {
    {QT_TRANSLATE_NOOP("ErrorMessages",
                       "the file is a symbolic link to something that does not exist")},
    {QT_TRANSLATE_NOOP("ErrorMessages", "the file does not exist")},
    {QT_TRANSLATE_NOOP("ErrorMessages",
                       "the path is a symbolic link loop (too many levels of symbolic links)")},
    {QT_TRANSLATE_NOOP("ErrorMessages",
                       "permission denied: a folder on the path cannot be searched")},
    {QT_TRANSLATE_NOOP("ErrorMessages", "a part of the path that should be a folder is not one")},
    {QT_TRANSLATE_NOOP("ErrorMessages", "the file name is too long")},
    {QT_TRANSLATE_NOOP("ErrorMessages", "the file cannot be reached: %1")},
    {QT_TRANSLATE_NOOP("ErrorMessages", "it is %1, not a regular file"), {Detail::Word}},
    {QT_TRANSLATE_NOOP("ErrorMessages", "the file is empty (0 bytes)")},
    {QT_TRANSLATE_NOOP("ErrorMessages",
                       "the file has %1 bytes, more than the limit of %2 bytes for "
                       "a picture file")},
    {QT_TRANSLATE_NOOP("ErrorMessages",
                       "permission denied: the file cannot be opened for reading")},
    {QT_TRANSLATE_NOOP("ErrorMessages", "the file cannot be opened for reading: %1")},
    {QT_TRANSLATE_NOOP("ErrorMessages", "the file could not be read: %1")},
    {QT_TRANSLATE_NOOP("ErrorMessages", "the file became shorter while it was read")},
    {QT_TRANSLATE_NOOP("ErrorMessages", "the file cannot be examined: %1")},
    {QT_TRANSLATE_NOOP("ErrorMessages", "the file cannot be opened for reading")},
    {QT_TRANSLATE_NOOP("ErrorMessages", "the file is not a picture in a format that can be read")},
    {QT_TRANSLATE_NOOP("ErrorMessages",
                       "the picture data is damaged or of a kind that cannot be read")},
    {QT_TRANSLATE_NOOP("ErrorMessages", "the picture could not be read")},
    {QT_TRANSLATE_NOOP("ErrorMessages",
                       "the picture is %1 x %2 pixels, more than the reader's "
                       "memory limit of %3 MB allows")},
    {QT_TRANSLATE_NOOP("ErrorMessages",
                       "the picture has no pixels: its header gives %1 x %2 pixels")},
    {QT_TRANSLATE_NOOP("ErrorMessages", "the picture data is damaged or cut short: %1")},
    {QT_TRANSLATE_NOOP("ErrorMessages", "the picture could not be converted to 24 bits per pixel")},
    {QT_TRANSLATE_NOOP("ErrorMessages",
                       "the file is a bitmap without its %1-byte file header; "
                       "counted with that header, %2"),
     {Detail::Kept, Detail::Reason}},
    {QT_TRANSLATE_NOOP("ErrorMessages", "bitmap of %1 x %2 pixels is too large")},
    {QT_TRANSLATE_NOOP("ErrorMessages", "bitmap size must not be negative")},
    {QT_TRANSLATE_NOOP("ErrorMessages", "the GIF file is cut short: it ends before its trailer")},
    {QT_TRANSLATE_NOOP("ErrorMessages",
                       "the GIF data is damaged: byte %1 starts a block of unknown type %2")},
    {QT_TRANSLATE_NOOP("ErrorMessages",
                       "the XBM file is cut short: its data does not end with a closing brace")},
    {QT_TRANSLATE_NOOP("ErrorMessages", "the file does not start with a bitmap file header")},
    {QT_TRANSLATE_NOOP("ErrorMessages", "the header gives %1 colour planes where a bitmap has 1")},
    {QT_TRANSLATE_NOOP("ErrorMessages", "bit count %1 is not valid")},
    {QT_TRANSLATE_NOOP("ErrorMessages", "width %1 is not a positive number of pixels")},
    {QT_TRANSLATE_NOOP("ErrorMessages", "height 0 leaves the picture without rows")},
    {QT_TRANSLATE_NOOP("ErrorMessages", "compression method %1 is not supported")},
    {QT_TRANSLATE_NOOP("ErrorMessages",
                       "%1 compression cannot hold %2-bit pixels"), {Detail::Word}},
    {QT_TRANSLATE_NOOP("ErrorMessages", "top-down bitmaps cannot be RLE-compressed")},
    {QT_TRANSLATE_NOOP("ErrorMessages",
                       "the %1 density of %2 pixels per metre is not plausible"), {Detail::Word}},
    {QT_TRANSLATE_NOOP("ErrorMessages", "a palette of %1 colours is too large for %2-bit pixels")},
    {QT_TRANSLATE_NOOP("ErrorMessages", "the %1 bit mask is empty"), {Detail::Word}},
    {QT_TRANSLATE_NOOP("ErrorMessages",
                       "the %1 bit mask %2 is not one run of bits"), {Detail::Word}},
    {QT_TRANSLATE_NOOP("ErrorMessages",
                       "the %1 bit mask %2 does not fit in %3-bit pixels"), {Detail::Word}},
    {QT_TRANSLATE_NOOP("ErrorMessages",
                       "the %1 and %2 bit masks overlap"), {Detail::Word, Detail::Word}},
    {QT_TRANSLATE_NOOP("ErrorMessages", "info header size %1 is not valid")},
    {QT_TRANSLATE_NOOP("ErrorMessages",
                       "the headers and palette take %1 bytes but the pixel data "
                       "starts at byte %2")},
    {QT_TRANSLATE_NOOP("ErrorMessages",
                       "the pixel data starts at byte %1 but the file has only %2 bytes")},
    {QT_TRANSLATE_NOOP("ErrorMessages",
                       "the file is truncated: its picture needs %1 bytes but the "
                       "file has only %2")},
    {QT_TRANSLATE_NOOP("ErrorMessages",
                       "the header gives %1 bytes of pixel data but only %2 follow its start")},
    {QT_TRANSLATE_NOOP("ErrorMessages",
                       "the file header gives a file size of %1 bytes but the file has only %2")},
    {QT_TRANSLATE_NOOP("ErrorMessages",
                       "the file ends inside its headers: they take %1 bytes but "
                       "the file has only %2")},
    {QT_TRANSLATE_NOOP("ErrorMessages", "the RLE data ends before its end-of-bitmap code")},
    {QT_TRANSLATE_NOOP("ErrorMessages", "the RLE data continues past the last row")},
    {QT_TRANSLATE_NOOP("ErrorMessages",
                       "the RLE data runs past the end of a row: %1 pixels from row "
                       "%2, column %3")},
    {QT_TRANSLATE_NOOP("ErrorMessages", "an RLE delta of %1 rows moves past the last row")},
    {QT_TRANSLATE_NOOP("ErrorMessages",
                       "an RLE delta of %1 pixels moves past the end of a row from "
                       "row %2, column %3")},
    {QT_TRANSLATE_NOOP("ErrorMessages",
                       "an RLE delta of %1 pixels moves past the end of a row from "
                       "past the last row")},
    {QT_TRANSLATE_NOOP("ErrorMessages",
                       "palette index %1 at pixel (%2, %3) is out of range for a "
                       "%4-colour palette")},
    {QT_TRANSLATE_NOOP("ErrorMessages", "the pixel data is shorter than its rows need")},
    {QT_TRANSLATE_NOOP("ErrorMessages",
                       "the GIF file has no image: its trailer comes first")},
    {QT_TRANSLATE_NOOP("ErrorMessages",
                       "the GIF file is cut short: it ends inside its block at byte %1")},
    {QT_TRANSLATE_NOOP("ErrorMessages",
                       "the GIF data is damaged: after %1 pixels an LZW code names no table entry")},
    {QT_TRANSLATE_NOOP("ErrorMessages",
                       "the GIF file is cut short: it ends inside its header")},
    {QT_TRANSLATE_NOOP("ErrorMessages",
                       "the GIF data is damaged: an LZW code size of %1 bits")},
    {QT_TRANSLATE_NOOP("ErrorMessages",
                       "the GIF data end before the picture is full: they give %1 of the %2 x %3 pixels")},
    {QT_TRANSLATE_NOOP("ErrorMessages",
                       "the XBM data end before the picture is full: they give %1 of the %2 bytes a %3 x %4 picture needs")},
    {QT_TRANSLATE_NOOP("ErrorMessages",
                       "the PNG file is cut short: it ends before its IEND chunk")},
    {QT_TRANSLATE_NOOP("ErrorMessages",
                       "the PNG data is damaged or cut short: its %1 chunk at byte %2 claims %3 bytes of data but only %4 follow")},
    {QT_TRANSLATE_NOOP("ErrorMessages",
                       "the PNG data is damaged: it does not start with its %1-byte IHDR chunk")},
    {QT_TRANSLATE_NOOP("ErrorMessages",
                       "the picture is %1 x %2 pixels, more than the memory limit of %3 MB for reading one picture allows (%4 pixels)")},
    {QT_TRANSLATE_NOOP("ErrorMessages",
                       "the picture is %1 x %2 pixels, the reference %3 x %4")},
    {QT_TRANSLATE_NOOP("ErrorMessages",
                       "the picture data is damaged: %1")},
    {QT_TRANSLATE_NOOP("ErrorMessages", "%1 (%2)"), {Detail::Reason}},
};

// Why a recipe file was refused: its JSON, the fields of each part, a window's PNG, and what
// setting a station up by it found wrong. A file that cannot be read at all is refused for one
// of kReasons.
const Kind kRecipeReasons[] = {
    {QT_TRANSLATE_NOOP("ErrorMessages", "the recipe is not whole JSON (%1)")},
    {QT_TRANSLATE_NOOP("ErrorMessages",
                       "this is not a Kensa recipe (it has no \"kensa_recipe\" format version)")},
    {QT_TRANSLATE_NOOP("ErrorMessages",
                       "the format version \"kensa_recipe\" is not a whole number from 1")},
    {QT_TRANSLATE_NOOP("ErrorMessages",
                       "the recipe is of format version %1, newer than this Kensa reads (%2)")},
    {QT_TRANSLATE_NOOP("ErrorMessages", "%1 is not a JSON object"), {Detail::Part}},
    {QT_TRANSLATE_NOOP("ErrorMessages", "%1 has no \"%2\""), {Detail::Part}},
    {QT_TRANSLATE_NOOP("ErrorMessages", "%1 has \"%2\", which a recipe does not hold"), {Detail::Part}},
    {QT_TRANSLATE_NOOP("ErrorMessages", "%1: \"%2\" is not a whole number"), {Detail::Part}},
    {QT_TRANSLATE_NOOP("ErrorMessages", "%1: \"%2\" %3 is outside %4..%5"), {Detail::Part}},
    {QT_TRANSLATE_NOOP("ErrorMessages", "%1: \"%2\" is not a text"), {Detail::Part}},
    {QT_TRANSLATE_NOOP("ErrorMessages", "%1: \"%2\" is not a list of %3 whole numbers"), {Detail::Part}},
    {QT_TRANSLATE_NOOP("ErrorMessages", "%1: \"kind\" is \"%2\", not \"pattern\" or \"barcode\""),
     {Detail::Part}},
    {QT_TRANSLATE_NOOP("ErrorMessages", "%1: \"window_png\" is not base64"), {Detail::Part}},
    {QT_TRANSLATE_NOOP("ErrorMessages", "%1: \"window_png\": %2"), {Detail::Part, Detail::RecipeReason}},
    {QT_TRANSLATE_NOOP("ErrorMessages", "the PNG cannot be read: %1")},
    {QT_TRANSLATE_NOOP("ErrorMessages", "the PNG is not of 8-bit RGB pixels without alpha")},
    {QT_TRANSLATE_NOOP("ErrorMessages", "the PNG is %1 x %2 pixels, not %3 x %4")},
    {QT_TRANSLATE_NOOP("ErrorMessages", "the PNG is damaged: %1")},
    {QT_TRANSLATE_NOOP("ErrorMessages", "the recipe's \"slots\" is not a list of 1 to %1 slots")},
    {QT_TRANSLATE_NOOP("ErrorMessages", "the picture size %1 x %2 cannot hold the 320 x 240 reference window")},
    {QT_TRANSLATE_NOOP("ErrorMessages", "the recipe has no slots")},
    {QT_TRANSLATE_NOOP("ErrorMessages", "the recipe has %1 slots; %2 are the most")},
    {QT_TRANSLATE_NOOP("ErrorMessages", "the search quality must be a whole number from %1 to %2, not %3")},
    {QT_TRANSLATE_NOOP("ErrorMessages",
                       "the judgement threshold must be a whole number from %1 to %2, not %3")},
    {QT_TRANSLATE_NOOP("ErrorMessages", "the 320 x 240 reference window at (%1, %2) leaves the %3 x %4 picture")},
    {QT_TRANSLATE_NOOP("ErrorMessages", "the reference window's pixels are %1 x %2, not 320 x 240")},
    {QT_TRANSLATE_NOOP("ErrorMessages", "it follows slot %1, which is not a slot before it")},
    {QT_TRANSLATE_NOOP("ErrorMessages", "it follows slot %1, which is not a pattern slot")},
    {QT_TRANSLATE_NOOP("ErrorMessages",
                       "the inspection frame %1 is not a frame of the 320 x 240 reference window as "
                       "registration squares it up")},
    {QT_TRANSLATE_NOOP("ErrorMessages", "the size class is %1, but the frame %2 has size class %3")},
    {QT_TRANSLATE_NOOP("ErrorMessages", "slot %1: %2"), {Detail::Kept, Detail::RecipeReason}},
};

// The parts of a recipe file that its reasons name.
const Kind kRecipeParts[] = {
    {QT_TRANSLATE_NOOP("ErrorMessages", "the recipe")},
    {QT_TRANSLATE_NOOP("ErrorMessages", "the recipe's \"picture\"")},
    {QT_TRANSLATE_NOOP("ErrorMessages", "slot %1")},
};

// Why a file could not be written; any other reason is the system's own words.
const Kind kWriteReasons[] = {
    {QT_TRANSLATE_NOOP("ErrorMessages", "the file exists already")},
    {QT_TRANSLATE_NOOP("ErrorMessages", "no free temporary name in its folder")},
};

// The engine's own messages that an operator can meet.
const Kind kEngineMessages[] = {
    {QT_TRANSLATE_NOOP("ErrorMessages", "the picture has no pixels")},
    {QT_TRANSLATE_NOOP("ErrorMessages", "registration: %1")},
    {QT_TRANSLATE_NOOP("ErrorMessages", "inspection: %1")},
};

// Line mode's messages about the folder it watches.
const Kind kLineMessages[] = {
    {QT_TRANSLATE_NOOP("ErrorMessages", "--watch: %1 is not a folder")},
    {QT_TRANSLATE_NOOP("ErrorMessages", "--watch: cannot watch %1: %2")},
    {QT_TRANSLATE_NOOP("ErrorMessages", "the watched folder %1 is gone")},
    {QT_TRANSLATE_NOOP("ErrorMessages", "cannot wait for pictures in %1: %2")},
};

// Words that stand inside messages: what a path is instead of a file, the bitmap's compression
// methods, density directions and colour masks.
const char* const kWords[] = {
    QT_TRANSLATE_NOOP("ErrorMessages", "a folder (directory)"),
    QT_TRANSLATE_NOOP("ErrorMessages", "a named pipe (FIFO)"),
    QT_TRANSLATE_NOOP("ErrorMessages", "a character device"),
    QT_TRANSLATE_NOOP("ErrorMessages", "a block device"),
    QT_TRANSLATE_NOOP("ErrorMessages", "a socket"),
    QT_TRANSLATE_NOOP("ErrorMessages", "a special file"),
    QT_TRANSLATE_NOOP("ErrorMessages", "bit-field"),
    QT_TRANSLATE_NOOP("ErrorMessages", "horizontal"),
    QT_TRANSLATE_NOOP("ErrorMessages", "vertical"),
    QT_TRANSLATE_NOOP("ErrorMessages", "red"),
    QT_TRANSLATE_NOOP("ErrorMessages", "green"),
    QT_TRANSLATE_NOOP("ErrorMessages", "blue"),
    QT_TRANSLATE_NOOP("ErrorMessages", "alpha"),
};

// Puts the already translated reason on a second line after the file name. The fallback below is
// used when the reason is of no known kind, and its text says the reason is English.
const char* const kPictureFileTemplate =
    QT_TRANSLATE_NOOP("ErrorMessages", "The picture file %1 cannot be read.\n%2");
const char* const kPictureFileFallback =
    QT_TRANSLATE_NOOP("ErrorMessages",
                      "The picture file %1 cannot be read.\nThe reason, in English: %2");
// The last resort for any message of no known kind, used by EngineErrorText and by ErrorText.
const char* const kErrorFallback =
    QT_TRANSLATE_NOOP("ErrorMessages", "An error occurred.\nThe message, in English: %1");
// The recipe counterparts of the picture texts: a reason known to either the recipe or the picture
// table goes after the file name, and an unknown one appears under the fallback's "in English".
const char* const kRecipeFileTemplate =
    QT_TRANSLATE_NOOP("ErrorMessages", "The recipe file %1 cannot be opened.\n%2");
const char* const kRecipeFileFallback =
    QT_TRANSLATE_NOOP("ErrorMessages",
                      "The recipe file %1 cannot be opened.\nThe reason, in English: %2");
// Used only when the RecordError names a file; its reason() is shown untranslated.
const char* const kRecordFileTemplate = QT_TRANSLATE_NOOP(
    "ErrorMessages", "The inspection record's database %1 cannot be used.\nThe reason, in English: %2");
// Used when the RecordError has no file name; the whole what() text is shown.
const char* const kRecordTemplate = QT_TRANSLATE_NOOP(
    "ErrorMessages", "The inspection record (database) cannot be used.\nThe message, in English: %1");
// Write errors follow the picture pattern: a translated known reason, or the English reason in the
// fallback.
const char* const kWriteTemplate = QT_TRANSLATE_NOOP("ErrorMessages", "The file %1 cannot be saved.\n%2");
const char* const kWriteFallback =
    QT_TRANSLATE_NOOP("ErrorMessages", "The file %1 cannot be saved.\nThe reason, in English: %2");

// Looks up in the ErrorMessages context, the string every QT_TRANSLATE_NOOP in this file marks its
// text with. A text without a translation comes back as its English source, which is also what
// every pattern was built from.
QString Translated(const char* source) {
    return QCoreApplication::translate(kErrorMessagesContext, source);
}

// The first line of every refusal; RefusalReason supplies the second.
const char* const kRefusedFrame =
    QT_TRANSLATE_NOOP("ErrorMessages", "This inspection frame cannot be registered.");

// Returns the English source of the advice for each problem. RegistrationRefusalText translates
// it, and ErrorMessageSources lists all three.
const char* RefusalReason(kensa::RegistrationProblem problem) {
    switch (problem) {
        case kensa::RegistrationProblem::NearEdge:
            return QT_TRANSLATE_NOOP(
                "ErrorMessages",
                "The frame is too near the edge of the reference window for the search to reach "
                "it. Move the reference window so that the pattern lies farther inside, or draw "
                "the frame farther inside.");
        case kensa::RegistrationProblem::LittleTexture:
            return QT_TRANSLATE_NOOP(
                "ErrorMessages",
                "The pattern in the frame has too little texture to be found again. Draw the "
                "frame around a part with clear detail.");
        case kensa::RegistrationProblem::Repeats:
            return QT_TRANSLATE_NOOP(
                "ErrorMessages",
                "The pattern in the frame repeats elsewhere in the reference window, so it "
                "cannot be told apart. Draw the frame around a part that appears only once.");
    }
    return "";
}

// Puts details[n - 1] where %n stands, in one pass, so that a detail holding "%1" stays as it is.
QString Fill(const QString& text, const QStringList& details) {
    QString filled;
    for (qsizetype i = 0; i < text.size(); ++i) {
        // A '%' at the very end has no next character, so it is copied as it is.
        const QChar next = i + 1 < text.size() ? text[i + 1] : QChar();
        const bool digit = next >= QLatin1Char('1') && next <= QLatin1Char('9');
        const int number = digit ? next.unicode() - '0' : 0;
        // Only %1 to %9 with a detail to fill are replaced. With two details, "%1 of %3" keeps
        // "%3" as written, and "%10" becomes the first detail followed by "0". Because the scan
        // runs over text and not over filled, details {"100%2", "x"} in "%1 (%2)" give "100%2
        // (x)".
        if (text[i] == QLatin1Char('%') && digit && number <= details.size()) {
            filled += details[number - 1];
            // Skips the digit just consumed, so it is not copied after the detail.
            ++i;
        } else {
            filled += text[i];
        }
    }
    return filled;
}

// The kind's English text as a pattern: its details anywhere, everything else as written.
QRegularExpression PatternOf(const char* source) {
    // Static, so the placeholder expression is compiled once for every kind.
    static const QRegularExpression placeholder(QStringLiteral("%[1-9]"));
    const QString text = QString::fromUtf8(source);
    QString pattern = QStringLiteral("^");
    qsizetype from = 0;
    for (auto match = placeholder.globalMatch(text); match.hasNext();) {
        const QRegularExpressionMatch next = match.next();
        // The literal stretches are escaped, so the brackets, dots and quotes in the English texts
        // match only themselves.
        pattern += QRegularExpression::escape(text.mid(from, next.capturedStart() - from));
        // Each placeholder becomes a lazy capture of at least one character. With the ^ and $
        // anchors, the shortest detail that lets the rest match is taken: "%1 (%2)" against "a (b)
        // (c)" gives %1 = "a" and %2 = "b) (c".
        pattern += QStringLiteral("(.+?)");
        from = next.capturedEnd();
    }
    pattern += QRegularExpression::escape(text.mid(from)) + QStringLiteral("$");
    // A detail that holds line breaks is still captured.
    return QRegularExpression(pattern, QRegularExpression::DotMatchesEverythingOption);
}

// A kind with its compiled pattern. kind points into one of the static tables above, which live as
// long as the program.
struct CompiledKind {
    const Kind* kind;
    QRegularExpression pattern;
};

// Keeps the table's order, which Translate relies on because earlier kinds are tried first.
std::vector<CompiledKind> Compile(std::span<const Kind> kinds) {
    std::vector<CompiledKind> compiled;
    for (const Kind& kind : kinds) compiled.push_back({&kind, PatternOf(kind.source)});
    return compiled;
}

// Compares against the English words exactly. A match is translated, and anything else is returned
// unchanged, so a Word detail never rejects a kind.
QString WordText(const QString& word) {
    for (const char* known : kWords)
        if (word == QLatin1String(known)) return Translated(known);
    return word;
}

// Declared ahead because Translate and DetailText call each other: a detail that is itself a
// reason goes through Translate again.
std::optional<QString> Translate(const QString& message, const std::vector<CompiledKind>& kinds);

// Each table is compiled on its first use and kept in a function-local static, which C++
// initializes once, even across threads.
const std::vector<CompiledKind>& Reasons() {
    static const std::vector<CompiledKind> compiled = Compile(kReasons);
    return compiled;
}

const std::vector<CompiledKind>& RecipeReasons() {
    static const std::vector<CompiledKind> compiled = Compile(kRecipeReasons);
    return compiled;
}

const std::vector<CompiledKind>& RecipeParts() {
    static const std::vector<CompiledKind> compiled = Compile(kRecipeParts);
    return compiled;
}

const std::vector<CompiledKind>& WriteReasons() {
    static const std::vector<CompiledKind> compiled = Compile(kWriteReasons);
    return compiled;
}

// Returns nullopt only for a Reason, Part or RecipeReason detail that no kind of its table
// matches; Word and Kept details always give a text.
std::optional<QString> DetailText(const QString& detail, Detail how) {
    switch (how) {
        case Detail::Reason:
            // This may nest: "%1 (%2)" is itself in kReasons, so a reason inside a reason is
            // translated too.
            return Translate(detail, Reasons());
        case Detail::Word:
            return WordText(detail);
        case Detail::Part:
            return Translate(detail, RecipeParts());
        case Detail::RecipeReason:
            // "slot %1: %2" sends its second detail back through kRecipeReasons, so a slot's own
            // reason, such as a window PNG's, is translated in turn.
            return Translate(detail, RecipeReasons());
        case Detail::Kept:
            break;
    }
    return detail;
}

// The message in the operator's language when it is of one of `kinds`.
std::optional<QString> Translate(const QString& message, const std::vector<CompiledKind>& kinds) {
    // Kinds are tried in table order, and the first whose pattern matches and whose every detail
    // can be shown wins. For example, "the file is empty (0 bytes)" is taken by its own kind
    // before the catch-all "%1 (%2)", which is last, could split it into "the file is empty" and
    // "0 bytes".
    for (const CompiledKind& candidate : kinds) {
        const QRegularExpressionMatch match = candidate.pattern.match(message);
        if (!match.hasMatch()) continue;
        QStringList details;
        // The n-th capture fills details[n - 1], which relies on each text using %1, %2, ... in
        // that order.
        for (int n = 1; n <= match.lastCapturedIndex(); ++n) {
            const std::optional<QString> detail =
                DetailText(match.captured(n), candidate.kind->details[size_t(n - 1)]);
            // A detail that cannot be shown rejects this kind and the loop moves on, instead of
            // showing a half-translated message. If "x" is no known reason, "x (y)" fails the
            // catch-all and stays unknown.
            if (!detail) break;
            details << *detail;
        }
        // Every detail succeeded exactly when the list is as long as the captures; a kind without
        // placeholders has zero of both.
        if (details.size() == match.lastCapturedIndex())
            return Fill(Translated(candidate.kind->source), details);
    }
    // No kind matched, and callers fall back to a sentence holding the English text.
    return std::nullopt;
}

// A known reason becomes the translated sentence with the file name and the translated reason on a
// second line; an unknown one goes into the fallback.
QString PictureErrorText(const kensa::PictureError& error) {
    const QString fileName = QString::fromStdString(error.fileName());
    const QString reason = QString::fromStdString(error.reason());
    if (const std::optional<QString> known = Translate(reason, Reasons()))
        return Fill(Translated(kPictureFileTemplate), {fileName, *known});
    return Fill(Translated(kPictureFileFallback), {fileName, reason});
}

// A recipe's own reasons first, then those of a file that cannot be read.
QString RecipeErrorText(const kensa::RecipeError& error) {
    const QString fileName = QString::fromStdString(error.fileName());
    const QString reason = QString::fromStdString(error.reason());
    std::optional<QString> known = Translate(reason, RecipeReasons());
    if (!known) known = Translate(reason, Reasons());
    // A match from either table uses the same template. The English fallback is used only when
    // neither table knows the reason.
    if (known) return Fill(Translated(kRecipeFileTemplate), {fileName, *known});
    return Fill(Translated(kRecipeFileFallback), {fileName, reason});
}

// Reasons other than the two in kWriteReasons are shown in English through kWriteFallback.
QString WriteErrorText(const kensa::WriteError& error) {
    const QString fileName = QString::fromStdString(error.fileName());
    const QString reason = QString::fromStdString(error.reason());
    if (const std::optional<QString> known = Translate(reason, WriteReasons()))
        return Fill(Translated(kWriteTemplate), {fileName, *known});
    return Fill(Translated(kWriteFallback), {fileName, reason});
}

// Handles a kensa::Error of no more specific type. The two tables only this function uses are
// compiled into its own statics, on its first call.
QString EngineErrorText(const QString& message) {
    static const std::vector<CompiledKind> engine = Compile(kEngineMessages);
    static const std::vector<CompiledKind> line = Compile(kLineMessages);
    // Engine and line kinds list no details, so all of them are Kept. "inspection: %1" shows its
    // detail unchanged after the translated prefix.
    if (std::optional<QString> known = Translate(message, engine)) return *known;
    if (std::optional<QString> known = Translate(message, line)) return *known;
    // A message that only the picture reasons know is still translated here; anything else ends in
    // kErrorFallback.
    if (std::optional<QString> known = Translate(message, Reasons())) return *known;
    return Fill(Translated(kErrorFallback), {message});
}

}  // namespace

// Two lines: the fixed first sentence, then the problem's advice.
QString RegistrationRefusalText(kensa::RegistrationProblem problem) {
    return Translated(kRefusedFrame) + QLatin1Char('\n') + Translated(RefusalReason(problem));
}

// The exception's type picks the tables, tested in this order, and the first match decides. An
// exception of none of these types, or a kensa error of no known message, ends in kErrorFallback
// with its what() text.
QString ErrorText(const std::exception& error) {
    if (const auto* picture = dynamic_cast<const kensa::PictureError*>(&error))
        return PictureErrorText(*picture);
    if (const auto* refusal = dynamic_cast<const kensa::RegistrationRefused*>(&error))
        return RegistrationRefusalText(refusal->problem());
    if (const auto* recipe = dynamic_cast<const kensa::RecipeError*>(&error)) return RecipeErrorText(*recipe);
    if (const auto* write = dynamic_cast<const kensa::WriteError*>(&error)) return WriteErrorText(*write);
    // what() is read as UTF-8 and serves the record case without a file name, the engine case and
    // the final fallback.
    const QString message = QString::fromUtf8(error.what());
    if (const auto* record = dynamic_cast<const kensa::RecordError*>(&error)) {
        // Without a file name the whole what() text is shown. With one, the file name and the
        // reason are shown apart, neither translated.
        if (record->fileName().empty()) return Fill(Translated(kRecordTemplate), {message});
        return Fill(Translated(kRecordFileTemplate),
                    {QString::fromStdString(record->fileName()), QString::fromStdString(record->reason())});
    }
    if (dynamic_cast<const kensa::Error*>(&error)) return EngineErrorText(message);
    return Fill(Translated(kErrorFallback), {message});
}

// The empty result for an unknown reason lets the caller show the English reason instead, as
// LineMonitor::showPart does.
QString PictureReasonText(const QString& reason) {
    return Translate(reason, Reasons()).value_or(QString());
}

// Only kRecipeReasons are tried, not the picture reasons a recipe file can also be refused for.
QString RecipeReasonText(const QString& reason) {
    return Translate(reason, RecipeReasons()).value_or(QString());
}

// Gathers the English source of each table, each template and each refusal reason in this file,
// the same strings Translated passes to the translation system.
QStringList ErrorMessageSources() {
    QStringList sources;
    for (const Kind& kind : kReasons) sources << QString::fromUtf8(kind.source);
    for (const Kind& kind : kEngineMessages) sources << QString::fromUtf8(kind.source);
    for (const Kind& kind : kLineMessages) sources << QString::fromUtf8(kind.source);
    for (const Kind& kind : kRecipeReasons) sources << QString::fromUtf8(kind.source);
    for (const Kind& kind : kRecipeParts) sources << QString::fromUtf8(kind.source);
    for (const Kind& kind : kWriteReasons) sources << QString::fromUtf8(kind.source);
    for (const char* word : kWords) sources << QString::fromUtf8(word);
    for (const char* text : {kPictureFileTemplate, kPictureFileFallback, kErrorFallback, kRefusedFrame,
                             kRecipeFileTemplate, kRecipeFileFallback, kRecordFileTemplate, kRecordTemplate,
                             kWriteTemplate, kWriteFallback})
        sources << QString::fromUtf8(text);
    // RefusalReason gives the English source, the same text RegistrationRefusalText later
    // translates.
    for (auto problem : {kensa::RegistrationProblem::NearEdge, kensa::RegistrationProblem::LittleTexture,
                         kensa::RegistrationProblem::Repeats})
        sources << QString::fromUtf8(RefusalReason(problem));
    return sources;
}
