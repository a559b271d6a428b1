// The error box texts in the operator's language: each kind of English message the engine and
// the picture reader raise, with its details kept.
#include <QBuffer>
#include <QCoreApplication>
#include <QFile>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QTest>
#include <memory>
#include <stdexcept>
#include <sys/stat.h>

#include "app/ErrorMessages.h"
#include <kensa/Errors.h>
#include "line/InspectionRecord.h"
#include <kensa/Inspector.h>
#include <kensa/RecipeFile.h>
#include "station/InspectionStation.h"
#include "platform/QtPictureReader.h"

namespace {

// Writes every byte or stops the whole run with qFatal, since each later check depends on the file
// being exactly these bytes.
void WriteFile(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        qFatal("cannot write %s", qPrintable(path));
}

// Encodes the image in memory in the given Qt format; qFatal if the encoder refuses.
QByteArray PictureBytes(const QImage& image, const char* format) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    if (!image.save(&buffer, format)) qFatal("cannot make a %s picture", format);
    return bytes;
}

// A uniform gray 24-bit BMP of the given size, which the reader rows below cut short or alter to
// make damaged bitmaps.
QByteArray BitmapBytes(int width, int height) {
    QImage image(width, height, QImage::Format_RGB888);
    image.fill(Qt::gray);
    return PictureBytes(image, "BMP");
}

// A picture whose every row differs, so that its compressed data is long.
QByteArray PngBytes() {
    // Each pixel depends on x, y and x ^ y, so rows differ and the compressed stream is long
    // enough for the "PNG cut" row to end inside it.
    QImage image(64, 64, QImage::Format_RGB888);
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) image.setPixel(x, y, qRgb(x * 4, y * 4, x ^ y));
    return PictureBytes(image, "PNG");
}

// The reason the picture reader gives for `path`; empty when it reads the picture.
QString ReaderReason(const QString& path) {
    // Only PictureError is caught, and only its reason is kept, without the path; any other
    // exception escapes and fails the test.
    kensa::QtPictureReader reader;
    kensa::Bitmap24 picture;
    try {
        reader.ReadPicture(path.toStdString(), picture);
    } catch (const kensa::PictureError& error) {
        return QString::fromStdString(error.reason());
    }
    return {};
}

// A recipe that the file format takes: one pattern slot on a 640 x 480 picture.
kensa::Recipe SomeRecipe() {
    // Every value here passes the checks; the `wrong` list below moves one of them at a time out
    // of what the set-up accepts.
    kensa::Recipe recipe;
    recipe.pictureSize = {640, 480};
    kensa::RecipeSlot slot;
    slot.referenceWindow = {200, 160};
    slot.frame = {100, 80, 180, 120};
    slot.sizeClass = 1;
    // White window pixels of 320 x 240; a 10 x 10 picture in their place is refused below.
    slot.windowPixels = kensa::Bitmap24(320, 240, kensa::kWhite);
    recipe.slotList.push_back(slot);
    return recipe;
}

QJsonObject SomeRecipeJson() {
    // Goes through RecipeText, so the JSON has exactly the keys and layout the writer produces,
    // and each damaged variant differs from an accepted file in one place.
    return QJsonDocument::fromJson(QByteArray::fromStdString(kensa::RecipeText(SomeRecipe()))).object();
}

QJsonObject WithSlot(QJsonObject recipe, const QString& key, const QJsonValue& value) {
    // QJsonObject and QJsonArray are values: the array and its first slot are copied, changed and
    // written back in turn, or the change would be lost.
    QJsonArray slotArray = recipe[QStringLiteral("slots")].toArray();
    QJsonObject slot = slotArray[0].toObject();
    slot[key] = value;
    slotArray[0] = slot;
    recipe[QStringLiteral("slots")] = slotArray;
    return recipe;
}

// Base64 PNG text for a slot's "window_png", with size and pixel format chosen by the caller, so a
// wrong size and a format with alpha can each be refused.
QString PngBase64(int width, int height, QImage::Format format) {
    QImage image(width, height, format);
    image.fill(Qt::gray);
    return QString::fromLatin1(PictureBytes(image, "PNG").toBase64());
}

// Why ParseRecipe refuses `text`; empty when it takes it.
QString ParseReason(const QByteArray& text) {
    try {
        // Only RecipeError counts as a refusal; its reason is returned without the file name.
        kensa::ParseRecipe(text.toStdString(), "r.kensa");
    } catch (const kensa::RecipeError& error) {
        return QString::fromStdString(error.reason());
    }
    return {};
}

// What setting up an inspector by `recipe` finds wrong; empty when nothing.
QString SetUpReason(const kensa::Recipe& recipe) {
    try {
        // Catches any kensa::Error and keeps what(), the whole message, unlike the two helpers
        // above, which keep only reason().
        kensa::Inspector::FromRecipe(recipe);
    } catch (const kensa::Error& error) {
        return QString::fromUtf8(error.what());
    }
    return {};
}

}  // namespace

// Lets a QTest column hold errors of every type behind one std::exception pointer, so ErrorText is
// called through the base class as the program would.
Q_DECLARE_METATYPE(std::shared_ptr<std::exception>)

class ErrorMessagesTest : public QObject {
    Q_OBJECT

private slots:
    void reasonsOfEachShape_data() {
        // Each row is a reader reason and its expected Japanese text; an empty text means
        // PictureReasonText does not know the reason.
        QTest::addColumn<QString>("reason");
        QTest::addColumn<QString>("text");
        QTest::newRow("fixed") << "the file does not exist" << "ファイルが存在しません。";
        QTest::newRow("translated word")
            << "it is a named pipe (FIFO), not a regular file"
            << "名前付きパイプ（FIFO）であり、通常のファイルではありません。";
        // Numbers are carried over as written, even ones past 32 bits.
        QTest::newRow("two numbers")
            << "the file has 5000000000 bytes, more than the limit of 268435456 bytes for a "
               "picture file"
            << "ファイルが 5000000000 バイトあり、画像ファイルの上限 268435456 バイトを超えています。";
        // Text after the colon is the system's own and stays in English.
        QTest::newRow("the system's words kept")
            << "the file cannot be opened for reading: Input/output error"
            << "ファイルを読み取り用に開けません: Input/output error";
        // The part after the semicolon is itself a reason: it is translated in turn and joined
        // after the Japanese colon.
        QTest::newRow("a reason inside a reason")
            << "the file is a bitmap without its 14-byte file header; counted with that header, "
               "the file is truncated: its picture needs 1078 bytes but the file has only 600"
            << "14 バイトのファイルヘッダーがないビットマップです。そのヘッダーを含めて数えると: "
               "ファイルが途中で切れています: 画像には 1078 バイト必要ですが、ファイルは 600 "
               "バイトしかありません。";
        QTest::newRow("two words") << "the red and alpha bit masks overlap"
                                   << "赤とアルファのビットマスクが重なっています。";
        QTest::newRow("an unknown word kept") << "RLE8 compression cannot hold 4-bit pixels"
                                              << "RLE8 圧縮では 1 画素 4 ビットの画像を表せません。";
        // The translation reorders the details: pixel first, then index, then palette size.
        QTest::newRow("details in another order")
            << "palette index 7 at pixel (3, 2) is out of range for a 4-colour palette"
            << "画素 (3, 2) のパレット番号 7 が 4 色のパレットの範囲外です。";
        // The decoder's words in parentheses are kept in English and moved into full-width
        // parentheses after the sentence.
        QTest::newRow("the decoder's words after a reason")
            << "the file is not a picture in a format that can be read (Unsupported image format)"
            << "読み込める形式の画像ファイルではありません。（Unsupported image format）";
        // Unknown reasons, and known ones with words after them, give an empty string, so
        // ErrorText falls back to the English reason (see "picture file, unknown reason").
        QTest::newRow("unknown") << "the moon is in the wrong phase" << QString();
        QTest::newRow("unknown, with words after it") << "the moon is full (tonight)" << QString();
        QTest::newRow("a known reason with more after it")
            << "the file does not exist, or so it seems" << QString();
    }
    void reasonsOfEachShape() {
        QFETCH(QString, reason);
        QFETCH(QString, text);
        QCOMPARE(PictureReasonText(reason), text);
    }

    // Every kind the reader really raises is known: its messages and this table agree.
    static QByteArray HostileBytes(const char* name) {
        QFile file(QStringLiteral(KENSA_TEST_DATA "/hostile/") + QLatin1String(name));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    void everyReasonOfTheReaderIsKnown_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("bytes");  // written to `name`; none for a missing file
        const QByteArray bitmap = BitmapBytes(40, 30);
        QTest::newRow("missing") << "missing.bmp" << QByteArray();
        // QByteArray("") is empty but not null, so an empty file is written; the null QByteArray()
        // of the missing row writes no file at all.
        QTest::newRow("empty") << "empty.bmp" << QByteArray("");
        QTest::newRow("not a picture") << "text.bmp" << QByteArray("this is no picture");
        // 20 bytes stop inside the bitmap's 14-byte file header and 40-byte info header; half the
        // file keeps both headers and cuts the pixel rows.
        QTest::newRow("bitmap header cut") << "header.bmp" << bitmap.left(20);
        QTest::newRow("bitmap pixels cut") << "pixels.bmp" << bitmap.left(bitmap.size() / 2);
        // mid(14, 60) drops the 14-byte file header and keeps 60 bytes from the info header on: a
        // headerless bitmap that is also cut short.
        QTest::newRow("headerless bitmap cut") << "cut.dib" << bitmap.mid(14, 60);
        QTest::newRow("PNG cut") << "cut.png" << PngBytes().left(200);
        QByteArray planes = bitmap;
        // Byte 26 is the low byte of the info header's plane count, which a bitmap must give as 1.
        planes[26] = 2;
        QTest::newRow("colour planes") << "planes.bmp" << planes;
        // Hostile files the reader refuses from their headers and data, before decoding.
        for (const char* hostile : {"png-text-bomb.png", "png-bad-data.png", "gif-short.gif", "xbm-short.xbm",
                                    "bmp-info-size.bmp"})
            QTest::newRow(hostile) << hostile << HostileBytes(hostile);
    }
    void everyReasonOfTheReaderIsKnown() {
        QFETCH(QString, name);
        QFETCH(QByteArray, bytes);
        // Each row gets its own temporary folder, removed with its files when dir goes out of
        // scope.
        QTemporaryDir dir;
        const QString path = dir.filePath(name);
        if (!bytes.isNull()) WriteFile(path, bytes);
        const QString reason = ReaderReason(path);
        // Both must hold: the reader refuses every file here, and PictureReasonText knows what it
        // says.
        QVERIFY2(!reason.isEmpty(), qPrintable(path));
        QVERIFY2(!PictureReasonText(reason).isEmpty(), qPrintable(reason));
    }

    void everyReasonOfAPathThatIsNoFileIsKnown() {
        // A folder, a FIFO, a link to nothing and a link to itself: paths that exist in some form
        // but are no regular file.
        QTemporaryDir dir;
        const QString pipe = dir.filePath(QStringLiteral("pipe.bmp"));
        QCOMPARE(::mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);
        const QString dangling = dir.filePath(QStringLiteral("dangling.bmp"));
        QVERIFY(QFile::link(dir.filePath(QStringLiteral("nothing")), dangling));
        const QString loop = dir.filePath(QStringLiteral("loop.bmp"));
        // QFile::link makes a symbolic link on Unix; pointing loop.bmp at itself makes opening it
        // fail with a loop.
        QVERIFY(QFile::link(loop, loop));
        for (const QString& path : {dir.path(), pipe, dangling, loop}) {
            const QString reason = ReaderReason(path);
            // Only the translation is checked, since each kind of path gives its own reason.
            QVERIFY2(!PictureReasonText(reason).isEmpty(), qPrintable(reason));
        }
    }

    // Every reason a recipe file is refused for, by the format or by setting a station up by it,
    // is known.
    void everyReasonOfARecipeIsKnown() {
        // The unchanged recipe must parse first, so each refusal below comes from its one change.
        const QJsonObject good = SomeRecipeJson();
        const auto text = [](const QJsonObject& json) { return QJsonDocument(json).toJson(); };
        QCOMPARE(ParseReason(text(good)), QString());
        QJsonObject extra = good;
        extra[QStringLiteral("colour")] = 1;
        QJsonObject picture = good;
        picture[QStringLiteral("picture")] = 3;
        QJsonObject narrow = good;
        narrow[QStringLiteral("picture")] = QJsonObject{{QStringLiteral("width"), 10}, {QStringLiteral("height"), 480}};
        QJsonObject noPicture = good;
        noPicture.remove(QStringLiteral("picture"));
        QJsonObject noSlots = good;
        noSlots[QStringLiteral("slots")] = QJsonArray{};
        QJsonObject slotNumber = good;
        slotNumber[QStringLiteral("slots")] = QJsonArray{3};
        QJsonObject newer = good;
        newer[QStringLiteral("kensa_recipe")] = 99;
        QJsonObject versionText = good;
        versionText[QStringLiteral("kensa_recipe")] = QStringLiteral("1");
        // Broken JSON, a top level that is not an object, a newer or textual version, a missing or
        // malformed picture, a narrow picture, an unknown key, empty or non-object slots, bad
        // kind, window, quality and link values, and window pixels that are not base64, not PNG,
        // the wrong size or with alpha: each must be refused.
        const QList<QByteArray> refused = {
            "{",
            "[]",
            text(newer),
            text(versionText),
            text(noPicture),
            text(picture),
            text(narrow),
            text(extra),
            text(noSlots),
            text(slotNumber),
            text(WithSlot(good, QStringLiteral("kind"), 3)),
            text(WithSlot(good, QStringLiteral("kind"), QStringLiteral("circle"))),
            text(WithSlot(good, QStringLiteral("reference_window"), QJsonArray{1})),
            text(WithSlot(good, QStringLiteral("quality"), 500)),
            text(WithSlot(good, QStringLiteral("follows"), QStringLiteral("none"))),
            text(WithSlot(good, QStringLiteral("window_png"), QStringLiteral("!!!"))),
            text(WithSlot(good, QStringLiteral("window_png"), QStringLiteral("aGVsbG8="))),
            text(WithSlot(good, QStringLiteral("window_png"), PngBase64(10, 10, QImage::Format_RGB888))),
            text(WithSlot(good, QStringLiteral("window_png"), PngBase64(320, 240, QImage::Format_ARGB32))),
        };
        // Reasons from parsing and from setting up are gathered here and checked against
        // RecipeReasonText together at the end.
        QStringList reasons;
        for (const QByteArray& damaged : refused) {
            const QString reason = ParseReason(damaged);
            QVERIFY2(!reason.isEmpty(), damaged.left(200).constData());
            reasons << reason;
        }

        const kensa::Recipe recipe = SomeRecipe();
        // Twelve copies of the good recipe, each broken in one place for the set-up checks rather
        // than the parser.
        QList<kensa::Recipe> wrong(12, recipe);
        wrong[0].pictureSize = {100, 100};
        wrong[1].slotList.clear();
        // Six copies of the slot, a count the checks refuse.
        wrong[2].slotList.assign(6, recipe.slotList[0]);
        // Quality 0 falls just below 1..100; judgement 101 is refused as well.
        wrong[3].slotList[0].quality = 0;
        wrong[4].slotList[0].judgement = 101;
        // A reference window at x 400 is refused where 200 was taken.
        wrong[5].slotList[0].referenceWindow = {400, 160};
        // Window pixels of the wrong size for the slot.
        wrong[6].slotList[0].windowPixels = kensa::Bitmap24(10, 10);
        // Slots count from 1, as in the messages, so the only slot following slot 1 follows
        // itself.
        wrong[7].slotList[0].follows = 1;
        wrong[8].slotList[0].frame.Left += 1;
        // Size class 4 is refused; the good recipe uses 1.
        wrong[9].slotList[0].sizeClass = 4;
        // Slot 2 follows slot 1, which is a barcode slot: the case of the "not a pattern slot"
        // message.
        wrong[10].slotList[0].kind = kensa::SlotKind::Barcode;
        wrong[10].slotList.push_back(recipe.slotList[0]);
        wrong[10].slotList[1].follows = 1;
        // Slot 2 follows itself.
        wrong[11].slotList.push_back(recipe.slotList[0]);
        wrong[11].slotList[1].follows = 2;
        for (const kensa::Recipe& each : wrong) {
            const QString reason = SetUpReason(each);
            QVERIFY(!reason.isEmpty());
            reasons << reason;
        }
        // Every reason, whichever stage gave it, must have a Japanese text.
        for (const QString& reason : reasons)
            QVERIFY2(!RecipeReasonText(reason).isEmpty(), qPrintable(reason));
    }

    void everyKindHasItsTranslation() {
        // QCoreApplication::translate returns the source itself when it has no translation, so an
        // untranslated message shows up as equal to its source.
        for (const QString& source : ErrorMessageSources()) {
            const QByteArray utf8 = source.toUtf8();
            QVERIFY2(QCoreApplication::translate(kErrorMessagesContext, utf8.constData()) != source,
                     utf8.constData());
        }
    }

    void errorTexts_data() {
        // One column holds every error type the program shows, as a shared pointer to
        // std::exception.
        QTest::addColumn<std::shared_ptr<std::exception>>("error");
        QTest::addColumn<QString>("text");
        // The path goes into the text as written; the "%1" in later rows checks it is not taken as
        // an argument placeholder.
        QTest::newRow("picture file, known reason")
            << std::shared_ptr<std::exception>(
                   new kensa::PictureError("/data/a.bmp", "the file does not exist"))
            << "画像ファイル「/data/a.bmp」を読み込めません。\nファイルが存在しません。";
        QTest::newRow("picture file, unknown reason")
            << std::shared_ptr<std::exception>(
                   new kensa::PictureError("/data/%1.bmp", "the moon is full"))
            << "画像ファイル「/data/%1.bmp」を読み込めません。\n理由（英語）: the moon is full";
        // Known engine messages translate whole; a known step prefix such as "registration:"
        // becomes a Japanese heading with the English detail kept after it.
        QTest::newRow("engine, known")
            << std::shared_ptr<std::exception>(new kensa::Error("the picture has no pixels"))
            << "画像に画素がありません。";
        QTest::newRow("engine, known step")
            << std::shared_ptr<std::exception>(new kensa::Error(
                   "registration: the template box (1, 2)-(3, 4) leaves the raster"))
            << "枠位置登録でエラーが発生しました。\n詳細（英語）: the template box (1, 2)-(3, 4) "
               "leaves the raster";
        // Unknown engine messages and any other std::exception share the generic text with the
        // English message.
        QTest::newRow("engine, unknown")
            << std::shared_ptr<std::exception>(new kensa::Error("no slot 7"))
            << "エラーが発生しました。\nメッセージ（英語）: no slot 7";
        // The Japanese text comes from the problem, LittleTexture; the English message "too flat"
        // does not appear in it.
        QTest::newRow("registration refused")
            << std::shared_ptr<std::exception>(new kensa::RegistrationRefused(
                   kensa::RegistrationProblem::LittleTexture, "registration refused: too flat"))
            << "この検査枠は登録できません。\n検査枠の中の模様が少なすぎて、同じ場所を見つけ直せません。"
               "模様のはっきりした部分に検査枠を描き直してください。";
        QTest::newRow("recipe file, known reason")
            << std::shared_ptr<std::exception>(
                   new kensa::RecipeError("/r/part.kensa", "the file does not exist"))
            << "レシピファイル「/r/part.kensa」を開けません。\nファイルが存在しません。";
        QTest::newRow("recipe file, fault inside")
            << std::shared_ptr<std::exception>(
                   new kensa::RecipeError("/r/part.kensa", "the recipe is not whole JSON (syntax error)"))
            << "レシピファイル「/r/part.kensa」を開けません。\nレシピが完全な JSON ではありません（syntax error）。";
        QTest::newRow("record")
            << std::shared_ptr<std::exception>(
                   new kensa::RecordError("/r/line.sqlite", "cannot open the record: unable to open database file"))
            << "検査記録のデータベース「/r/line.sqlite」を使えません。\n理由（英語）: cannot open the record: unable to "
               "open database file";
        // Without a file name the record text names no path and keeps the English message.
        QTest::newRow("record, no file named")
            << std::shared_ptr<std::exception>(new kensa::RecordError("the record is locked"))
            << "検査記録（データベース）を使えません。\nメッセージ（英語）: the record is locked";
        // The folder's path is taken out of the English message and put between Japanese quotes.
        QTest::newRow("watched folder gone")
            << std::shared_ptr<std::exception>(new kensa::Error("the watched folder /in/coming is gone"))
            << "監視していたフォルダー「/in/coming」がなくなりました。ラインを止めました。";
        // Recipe reasons that name a slot are translated with the slot number and values carried
        // over.
        QTest::newRow("recipe, its own reason")
            << std::shared_ptr<std::exception>(new kensa::RecipeError(
                   "/data/line.kensa", "slot 1: \"quality\" 500 is outside 1..100"))
            << "レシピファイル「/data/line.kensa」を開けません。\nスロット 1 の \"quality\" の値 500 が "
               "1～100 の範囲の外です。";
        QTest::newRow("recipe, what the station found")
            << std::shared_ptr<std::exception>(new kensa::RecipeError(
                   "/data/line.kensa", "slot 2: it follows slot 1, which is not a pattern slot"))
            << "レシピファイル「/data/line.kensa」を開けません。\nスロット 2: スロット 1 "
               "に従いますが、それはパターンのスロットではありません。";
        QTest::newRow("recipe, a picture part")
            << std::shared_ptr<std::exception>(new kensa::RecipeError(
                   "/data/line.kensa", "the recipe's \"picture\" has no \"width\""))
            << "レシピファイル「/data/line.kensa」を開けません。\nレシピの \"picture\" に \"width\" がありません。";
        QTest::newRow("recipe, a file that cannot be read")
            << std::shared_ptr<std::exception>(new kensa::RecipeError("/data/line.kensa", "the file does not exist"))
            << "レシピファイル「/data/line.kensa」を開けません。\nファイルが存在しません。";
        QTest::newRow("recipe, unknown reason")
            << std::shared_ptr<std::exception>(new kensa::RecipeError("/data/%1.kensa", "the moon is full"))
            << "レシピファイル「/data/%1.kensa」を開けません。\n理由（英語）: the moon is full";
        // Write reasons follow the same rule: known ones are translated, others such as the
        // system's own text stay in English.
        QTest::newRow("write, known reason")
            << std::shared_ptr<std::exception>(
                   new kensa::WriteError("/data/line.kensa", "no free temporary name in its folder"))
            << "ファイル「/data/line.kensa」を保存できません。\nフォルダーに一時ファイルの空いた名前がありません。";
        QTest::newRow("write, the system's words")
            << std::shared_ptr<std::exception>(new kensa::WriteError("/data/line.kensa", "No space left on device"))
            << "ファイル「/data/line.kensa」を保存できません。\n理由（英語）: No space left on device";
        QTest::newRow("any other error")
            << std::shared_ptr<std::exception>(new std::length_error("vector too long"))
            << "エラーが発生しました。\nメッセージ（英語）: vector too long";
    }
    void errorTexts() {
        QFETCH(std::shared_ptr<std::exception>, error);
        QFETCH(QString, text);
        QCOMPARE(ErrorText(*error), text);
    }
};

// Runs this class's slots through QTest; the result is non-zero when any of them fails.
int RunErrorMessagesTests(int argc, char** argv) {
    ErrorMessagesTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "ErrorMessagesTest.moc"
