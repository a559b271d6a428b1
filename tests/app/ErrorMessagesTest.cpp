// The error box texts in the operator's language: each kind of English message the engine and
// the picture reader raise, with its details kept.
#include <QBuffer>
#include <QCoreApplication>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>
#include <QTest>
#include <memory>
#include <stdexcept>
#include <sys/stat.h>

#include "app/ErrorMessages.h"
#include <kensa/Errors.h>
#include "line/InspectionRecord.h"
#include "station/InspectionStation.h"
#include "platform/QtPictureReader.h"

namespace {

void WriteFile(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        qFatal("cannot write %s", qPrintable(path));
}

QByteArray PictureBytes(const QImage& image, const char* format) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    if (!image.save(&buffer, format)) qFatal("cannot make a %s picture", format);
    return bytes;
}

QByteArray BitmapBytes(int width, int height) {
    QImage image(width, height, QImage::Format_RGB888);
    image.fill(Qt::gray);
    return PictureBytes(image, "BMP");
}

// A picture whose every row differs, so that its compressed data is long.
QByteArray PngBytes() {
    QImage image(64, 64, QImage::Format_RGB888);
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) image.setPixel(x, y, qRgb(x * 4, y * 4, x ^ y));
    return PictureBytes(image, "PNG");
}

// The reason the picture reader gives for `path`; empty when it reads the picture.
QString ReaderReason(const QString& path) {
    kensa::QtPictureReader reader;
    kensa::Bitmap24 picture;
    try {
        reader.ReadPicture(path.toStdString(), picture);
    } catch (const kensa::PictureError& error) {
        return QString::fromStdString(error.reason());
    }
    return {};
}

}  // namespace

Q_DECLARE_METATYPE(std::shared_ptr<std::exception>)

class ErrorMessagesTest : public QObject {
    Q_OBJECT

private slots:
    void reasonsOfEachShape_data() {
        QTest::addColumn<QString>("reason");
        QTest::addColumn<QString>("text");
        QTest::newRow("fixed") << "the file does not exist" << "ファイルが存在しません。";
        QTest::newRow("translated word")
            << "it is a named pipe (FIFO), not a regular file"
            << "名前付きパイプ（FIFO）であり、通常のファイルではありません。";
        QTest::newRow("two numbers")
            << "the file has 5000000000 bytes, more than the limit of 268435456 bytes for a "
               "picture file"
            << "ファイルが 5000000000 バイトあり、画像ファイルの上限 268435456 バイトを超えています。";
        QTest::newRow("the system's words kept")
            << "the file cannot be opened for reading: Input/output error"
            << "ファイルを読み取り用に開けません: Input/output error";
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
        QTest::newRow("details in another order")
            << "palette index 7 at pixel (3, 2) is out of range for a 4-colour palette"
            << "画素 (3, 2) のパレット番号 7 が 4 色のパレットの範囲外です。";
        QTest::newRow("the decoder's words after a reason")
            << "the file is not a picture in a format that can be read (Unsupported image format)"
            << "読み込める形式の画像ファイルではありません。（Unsupported image format）";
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
        QTest::newRow("empty") << "empty.bmp" << QByteArray("");
        QTest::newRow("not a picture") << "text.bmp" << QByteArray("this is no picture");
        QTest::newRow("bitmap header cut") << "header.bmp" << bitmap.left(20);
        QTest::newRow("bitmap pixels cut") << "pixels.bmp" << bitmap.left(bitmap.size() / 2);
        QTest::newRow("headerless bitmap cut") << "cut.dib" << bitmap.mid(14, 60);
        QTest::newRow("PNG cut") << "cut.png" << PngBytes().left(200);
        QByteArray planes = bitmap;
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
        QTemporaryDir dir;
        const QString path = dir.filePath(name);
        if (!bytes.isNull()) WriteFile(path, bytes);
        const QString reason = ReaderReason(path);
        QVERIFY2(!reason.isEmpty(), qPrintable(path));
        QVERIFY2(!PictureReasonText(reason).isEmpty(), qPrintable(reason));
    }

    void everyReasonOfAPathThatIsNoFileIsKnown() {
        QTemporaryDir dir;
        const QString pipe = dir.filePath(QStringLiteral("pipe.bmp"));
        QCOMPARE(::mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);
        const QString dangling = dir.filePath(QStringLiteral("dangling.bmp"));
        QVERIFY(QFile::link(dir.filePath(QStringLiteral("nothing")), dangling));
        const QString loop = dir.filePath(QStringLiteral("loop.bmp"));
        QVERIFY(QFile::link(loop, loop));
        for (const QString& path : {dir.path(), pipe, dangling, loop}) {
            const QString reason = ReaderReason(path);
            QVERIFY2(!PictureReasonText(reason).isEmpty(), qPrintable(reason));
        }
    }

    void everyKindHasItsTranslation() {
        for (const QString& source : ErrorMessageSources()) {
            const QByteArray utf8 = source.toUtf8();
            QVERIFY2(QCoreApplication::translate(kErrorMessagesContext, utf8.constData()) != source,
                     utf8.constData());
        }
    }

    void errorTexts_data() {
        QTest::addColumn<std::shared_ptr<std::exception>>("error");
        QTest::addColumn<QString>("text");
        QTest::newRow("picture file, known reason")
            << std::shared_ptr<std::exception>(
                   new kensa::PictureError("/data/a.bmp", "the file does not exist"))
            << "画像ファイル「/data/a.bmp」を読み込めません。\nファイルが存在しません。";
        QTest::newRow("picture file, unknown reason")
            << std::shared_ptr<std::exception>(
                   new kensa::PictureError("/data/%1.bmp", "the moon is full"))
            << "画像ファイル「/data/%1.bmp」を読み込めません。\n理由（英語）: the moon is full";
        QTest::newRow("engine, known")
            << std::shared_ptr<std::exception>(new kensa::Error("the picture has no pixels"))
            << "画像に画素がありません。";
        QTest::newRow("engine, known step")
            << std::shared_ptr<std::exception>(new kensa::Error(
                   "registration: the template box (1, 2)-(3, 4) leaves the raster"))
            << "枠位置登録でエラーが発生しました。\n詳細（英語）: the template box (1, 2)-(3, 4) "
               "leaves the raster";
        QTest::newRow("engine, unknown")
            << std::shared_ptr<std::exception>(new kensa::Error("no slot 7"))
            << "エラーが発生しました。\nメッセージ（英語）: no slot 7";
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
            << "レシピファイル「/r/part.kensa」を開けません。\n理由（英語）: the recipe is not whole JSON (syntax error)";
        QTest::newRow("record")
            << std::shared_ptr<std::exception>(
                   new kensa::RecordError("/r/line.sqlite", "cannot open the record: unable to open database file"))
            << "検査記録のデータベース「/r/line.sqlite」を使えません。\n理由（英語）: cannot open the record: unable to "
               "open database file";
        QTest::newRow("record, no file named")
            << std::shared_ptr<std::exception>(new kensa::RecordError("the record is locked"))
            << "検査記録（データベース）を使えません。\nメッセージ（英語）: the record is locked";
        QTest::newRow("watched folder gone")
            << std::shared_ptr<std::exception>(new kensa::Error("the watched folder /in/coming is gone"))
            << "監視していたフォルダー「/in/coming」がなくなりました。ラインを止めました。";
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

int RunErrorMessagesTests(int argc, char** argv) {
    ErrorMessagesTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "ErrorMessagesTest.moc"
