// The line monitor run as an operator runs it: a recipe, a watched folder and a database
// entered, 開始, pictures of the part renamed into the folder as a writer publishes them, the
// counts, the trend and the record checked, 停止; and the runs that cannot start.
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTest>
#include <memory>
#include <sqlite3.h>
#include <string>
#include <vector>

#include <kensa/Inspector.h>
#include <kensa/RecipeFile.h>

#include "ModalAnswerer.h"
#include "app/LineMonitor.h"
#include "app/LineTally.h"
#include "app/PictureView.h"
#include "app/TrendView.h"
#include "platform/QtPictureReader.h"

namespace {

// The path ends with a slash, so a picture's name is appended to it directly, as RenameIn and
// initTestCase do.
const QString kBatch = QStringLiteral(KENSA_TEST_DATA "/batch/");
// Inspections take about half a second each; a loaded machine gets this long.
constexpr int kPatienceMs = 60000;

// A writer that publishes a finished file by renaming it into the folder.
void RenameIn(const QString& name, const QString& folder) {
    // The copy first lands under a hidden name in the same folder, for example
    // ".astro_brick.png.part", so the picture appears under its own name only once it is complete.
    const QString part = QDir(folder).filePath(QLatin1Char('.') + name + QStringLiteral(".part"));
    // QFile::copy refuses a target that already exists, so publishing the same name twice in one
    // round ends the whole test run here.
    if (!QFile::copy(kBatch + name, part) || !QFile::rename(part, QDir(folder).filePath(name)))
        qFatal("cannot rename %s into %s", qPrintable(name), qPrintable(folder));
}

// One recorded inspection, held as std::string so it compares directly with the expected strings.
struct Row {
    std::string source;
    std::string verdict;
    std::string line;
};

// Opens the database read-only and reads every row in id order, which the test compares with the
// order the pictures were renamed in.
std::vector<Row> RecordedRows(const QString& database) {
    std::vector<Row> rows;
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(database.toUtf8().constData(), &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK)
        qFatal("cannot open %s", qPrintable(database));
    sqlite3_stmt* query = nullptr;
    // If preparing fails, query stays null, the `query &&` guard skips the loop, and the list
    // comes back empty.
    sqlite3_prepare_v2(db, "SELECT source, verdict, line FROM inspections ORDER BY id", -1, &query, nullptr);
    // sqlite3_column_text returns unsigned char text, hence the cast before it becomes a
    // std::string.
    const auto text = [&](int column) { return std::string(reinterpret_cast<const char*>(sqlite3_column_text(query, column))); };
    while (query && sqlite3_step(query) == SQLITE_ROW) rows.push_back({text(0), text(1), text(2)});
    sqlite3_finalize(query);
    sqlite3_close(db);
    return rows;
}

// Scans row by row and stops at the first pixel equal to `colour`; an empty bitmap gives false.
bool Contains(const kensa::Bitmap24& bitmap, kensa::Rgb colour) {
    for (int y = 0; y < bitmap.Height(); ++y)
        for (int x = 0; x < bitmap.Width(); ++x)
            if (bitmap.Pixel(x, y) == colour) return true;
    return false;
}

}  // namespace

// Each slot gets a fresh monitor from init, with its own folder and database in a new round
// directory, and loses it in cleanup.
class LineMonitorTest : public QObject {
    Q_OBJECT

private:
    // Holds the recipe shared by all slots and every round's directory; QTemporaryDir removes it
    // when the test object goes.
    QTemporaryDir scratch;
    QString recipe;
    QString folder;
    QString database;
    // Created in init and destroyed in cleanup, so no run or count carries over from one slot to
    // the next.
    std::unique_ptr<LineMonitor> monitor;

    template <class T>
    T* Child(const char* name) {
        // findChild searches all descendants by object name; a missing child stops the run instead
        // of returning null to the caller.
        T* child = monitor->findChild<T*>(QLatin1String(name));
        if (!child) qFatal("no child %s", name);
        return child;
    }
    QString Value(const char* name) { return Child<QLabel>(name)->text(); }
    QPushButton* Button(const char* name) { return Child<QPushButton>(name); }

    // The NG folder defaults to empty, so only runOnAFolder asks for NG pictures to be kept.
    void Enter(const QString& recipeFile, const QString& watched, const QString& databaseFile,
               const QString& ngFolder = {}) {
        Child<QLineEdit>("recipeEdit")->setText(recipeFile);
        Child<QLineEdit>("folderEdit")->setText(watched);
        Child<QLineEdit>("databaseEdit")->setText(databaseFile);
        Child<QLineEdit>("ngFolderEdit")->setText(ngFolder);
    }

    // 開始 with what is entered; the error box it ends with, if any, answered.
    void VerifyNoRunAfterStart(ModalAnswerer& answerer) {
        // Exactly one error box is expected; the wait is long because the failure may only show
        // after the run has begun loading.
        QTest::mouseClick(Button("startButton"), Qt::LeftButton);
        QTRY_COMPARE_WITH_TIMEOUT(answerer.Messages().size(), 1, kPatienceMs);
        QTRY_VERIFY(!monitor->running());
        QVERIFY(Button("startButton")->isEnabled());
        QVERIFY(!Button("stopButton")->isEnabled());
        QVERIFY(Child<QLineEdit>("recipeEdit")->isEnabled());
        // No picture was inspected, so the count stays at 0.
        QCOMPARE(Value("totalValue"), QStringLiteral("0"));
    }

private slots:
    // The recipe is registered once, and every round enters the same file.
    void initTestCase() {
        QVERIFY(scratch.isValid());
        // The part's recipe, as kensa-cli register --window 40,30 --frame 100,80,180,120 makes it.
        kensa::Inspector inspector;
        inspector.SetPictureReader(std::make_shared<kensa::QtPictureReader>());
        inspector.LoadPicture((kBatch + QStringLiteral("astro_ref.png")).toStdString());
        inspector.PlaceReferenceWindow({40, 30});
        inspector.SetInspectionFrame({100, 80}, {180, 120}, kensa::FrameCorner::Dragged);
        inspector.Register();
        recipe = scratch.filePath(QStringLiteral("astro.kensa"));
        kensa::SaveRecipe(inspector, recipe.toStdString());
    }

    void init() {
        // The counter gives each slot its own directory, round1, round2 and so on, so no folder or
        // database is reused between slots.
        static int round = 0;
        const QString own = scratch.filePath(QStringLiteral("round%1").arg(++round));
        folder = own + QStringLiteral("/incoming");
        // The database sits beside the watched folder rather than in it, so only pictures land in
        // incoming.
        database = own + QStringLiteral("/line.sqlite");
        QVERIFY(QDir().mkpath(folder));
        monitor = std::make_unique<LineMonitor>();
        monitor->show();
        // Clicks sent before the window is exposed could be lost, so each slot starts only once it
        // is on screen.
        QVERIFY(QTest::qWaitForWindowExposed(monitor.get()));
    }

    void cleanup() { monitor.reset(); }

    void startState() {
        // Folder watching is the default; whether the camera can be chosen depends on how the
        // build was configured.
        QVERIFY(Child<QRadioButton>("folderChoice")->isChecked());
        auto* camera = Child<QRadioButton>("cameraChoice");
#if KENSA_HAS_CAMERA
        QVERIFY(camera->isEnabled());
#else
        QVERIFY(!camera->isEnabled());
        QCOMPARE(camera->toolTip(), QStringLiteral("この Kensa はカメラに対応せずにビルドされています。"));
#endif
        QVERIFY(Button("startButton")->isEnabled());
        QVERIFY(!Button("stopButton")->isEnabled());
        QCOMPARE(Button("startButton")->text(), QStringLiteral("開始"));
        QCOMPARE(Button("stopButton")->text(), QStringLiteral("停止"));
        QCOMPARE(Child<PictureView>("liveView")->size(), QSize(320, 240));
    }

    void runOnAFolder() {
        // QFileInfo::path gives the round directory, so the NG folder is a sibling of incoming,
        // for example round2/ng.
        const QString ngFolder = QFileInfo(folder).path() + QStringLiteral("/ng");
        QVERIFY(QDir().mkpath(ngFolder));
        Enter(recipe, folder, database, ngFolder);
        ModalAnswerer answerer;
        QTest::mouseClick(Button("startButton"), Qt::LeftButton);
        // running() turns true as soon as the click returns, but the banner needs a wait before it
        // shows that the monitor is waiting for pictures.
        QVERIFY(monitor->running());
        QVERIFY(!Button("startButton")->isEnabled());
        QVERIFY(Button("stopButton")->isEnabled());
        QVERIFY(!Child<QLineEdit>("recipeEdit")->isEnabled());
        QTRY_COMPARE_WITH_TIMEOUT(Value("bannerLabel"), QStringLiteral("画像待ち"), kPatienceMs);
        auto* trend = Child<TrendView>("trendView");
        QCOMPARE(trend->threshold(), std::optional<int>(50));

        // Not the part at all, then the part turned, then moved: NG, OK, OK.
        const QStringList parts{QStringLiteral("astro_brick.png"), QStringLiteral("astro_turn6.png"),
                                QStringLiteral("astro_moved.png")};
        // All three are published back to back; the wait on the total covers their inspections.
        for (const QString& part : parts) RenameIn(part, folder);
        QTRY_COMPARE_WITH_TIMEOUT(Value("totalValue"), QStringLiteral("3"), kPatienceMs);
        QCOMPARE(Value("okValue"), QStringLiteral("2"));
        QCOMPARE(Value("ngValue"), QStringLiteral("1"));
        QCOMPARE(Value("errorValue"), QStringLiteral("0"));
        // Two OK of three inspections is 66.666…, shown with one decimal place.
        QCOMPARE(Value("yieldValue"), QStringLiteral("66.7 %"));
        QCOMPARE(Value("lostValue"), QStringLiteral("0"));
        // Every search has its time, the NG part's too.
        bool number = false;
        QVERIFY(Value("lastTaktValue").toDouble(&number) > 0 && number);
        QVERIFY(Value("medianTaktValue").toDouble(&number) > 0 && number);
        QCOMPARE(trend->pointCount(), 3);

        // The last part, astro_moved, as the operator console shows an OK inspection.
        auto* banner = Child<QLabel>("bannerLabel");
        QVERIFY2(banner->text().startsWith(QStringLiteral("OK  ")) && banner->text().contains(QStringLiteral("判定値: 100")),
                 qPrintable(banner->text()));
        QCOMPARE(banner->palette().color(QPalette::WindowText), QColor(0, 255, 0));
        // At least one pure blue pixel must be in the live picture after the OK inspection.
        QVERIFY(Contains(Child<PictureView>("liveView")->picture(), kensa::Rgb{0, 0, 255}));

        const std::vector<Row> rows = RecordedRows(database);
        QCOMPARE(rows.size(), size_t(3));
        const std::vector<std::string> verdicts{"NG", "OK", "OK"};
        for (size_t i = 0; i < rows.size(); ++i) {
            // The source recorded is the final path in incoming, never the hidden .part name.
            const std::string source = QDir(folder).filePath(parts[qsizetype(i)]).toStdString();
            QCOMPARE(rows[i].source, source);
            QCOMPARE(rows[i].verdict, verdicts[i]);
            // The line column must begin with a JSON object whose first keys are the file and its
            // result.
            QVERIFY2(rows[i].line.starts_with("{\"file\": \"" + source + "\", \"result\": \"" + verdicts[i] + "\""),
                     rows[i].line.c_str());
        }
        // Only the NG picture, astro_brick, is kept in the NG folder, as 1-astro_brick.png.
        QCOMPARE(QDir(ngFolder).entryList(QDir::Files), QStringList{QStringLiteral("1-astro_brick.png")});

        QTest::mouseClick(Button("stopButton"), Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT(!monitor->running(), kPatienceMs);
        QVERIFY(Button("startButton")->isEnabled());
        QVERIFY(!Button("stopButton")->isEnabled());
        // Stopping keeps the counts that were reached.
        QCOMPARE(Value("totalValue"), QStringLiteral("3"));
        // A good run opens no message box.
        QCOMPARE(answerer.Messages(), QStringList());
    }

    void recipeThatCannotBeOpened() {
        const QString bad = QFileInfo(folder).path() + QStringLiteral("/bad.kensa");
        QFile file(bad);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("this is no recipe");
        file.close();
        Enter(bad, folder, database);
        ModalAnswerer answerer;
        VerifyNoRunAfterStart(answerer);
        QVERIFY2(answerer.Messages()[0].startsWith(QStringLiteral("レシピファイル「%1」を開けません。\n").arg(bad)),
                 qPrintable(answerer.Messages()[0]));
        // No database file exists afterwards, so a bad recipe stops the start before the database
        // is created.
        QVERIFY(!QFile::exists(database));
    }

    void folderThatDoesNotExist() {
        // The suffix gives a sibling path that no slot ever creates.
        const QString gone = folder + QStringLiteral("-gone");
        Enter(recipe, gone, database);
        ModalAnswerer answerer;
        VerifyNoRunAfterStart(answerer);
        QCOMPARE(answerer.Messages()[0], QStringLiteral("フォルダー「%1」がありません（フォルダーではありません）。").arg(gone));
    }

    void databaseThatCannotBeOpened() {
        // The database's parent folder does not exist, so the file cannot be created.
        const QString nowhere = folder + QStringLiteral("/no such folder/line.sqlite");
        Enter(recipe, folder, nowhere);
        ModalAnswerer answerer;
        VerifyNoRunAfterStart(answerer);
        QVERIFY2(answerer.Messages()[0].startsWith(QStringLiteral("検査記録のデータベース「%1」を使えません。\n理由（英語）: ").arg(nowhere)),
                 qPrintable(answerer.Messages()[0]));
    }

    // A folder removed while it is watched ends the run with a message; the monitor can start
    // again.
    void folderGoneWhileRunning() {
        Enter(recipe, folder, database);
        ModalAnswerer answerer;
        QTest::mouseClick(Button("startButton"), Qt::LeftButton);
        QTRY_COMPARE_WITH_TIMEOUT(Value("bannerLabel"), QStringLiteral("画像待ち"), kPatienceMs);
        // The watched folder is removed while the run is waiting for pictures.
        QVERIFY(QDir(folder).removeRecursively());
        QTRY_COMPARE_WITH_TIMEOUT(answerer.Messages().size(), 1, kPatienceMs);
        QCOMPARE(answerer.Messages()[0],
                 QStringLiteral("監視していたフォルダー「%1」がなくなりました。ラインを止めました。").arg(folder));
        QTRY_VERIFY(!monitor->running());
        QVERIFY(Button("startButton")->isEnabled());
        QVERIFY(Child<QLineEdit>("folderEdit")->isEnabled());
    }

    void nothingStartsWithoutADatabase() {
        Enter(recipe, folder, QString());
        ModalAnswerer answerer;
        QTest::mouseClick(Button("startButton"), Qt::LeftButton);
        // The message is already there when the click returns, since the box is answered inside
        // its own event loop, so no waiting is needed.
        QCOMPARE(answerer.Messages(), QStringList{QStringLiteral("検査結果を記録するデータベースファイルを選んでください。")});
        QVERIFY(!monitor->running());
    }

    // Closing the monitor stops the run and waits for its end.
    void closingStopsTheRun() {
        Enter(recipe, folder, database);
        QTest::mouseClick(Button("startButton"), Qt::LeftButton);
        QTRY_COMPARE_WITH_TIMEOUT(Value("bannerLabel"), QStringLiteral("画像待ち"), kPatienceMs);
        // close() returns true once the window accepts the close event.
        QVERIFY(monitor->close());
        QTRY_VERIFY(!monitor->running());
        QVERIFY(Button("startButton")->isEnabled());
    }

    void tallyOfTheLastHundredTakts() {
        LineTally tally;
        QCOMPARE(tally.yieldPercent(), std::nullopt);
        // Every third takt is NG, so 50 of the 150 are NG, and takt i takes the value i.
        for (int i = 1; i <= 150; ++i) tally.add(i % 3 == 0 ? "NG" : "OK", i);
        tally.add("ERROR", std::nullopt);
        QCOMPARE(tally.total(), uint64_t(151));
        QCOMPARE(tally.ng(), uint64_t(50));
        QCOMPARE(tally.errors(), uint64_t(1));
        // The ERROR is left out of the yield: 100 OK of 150 judged, about 66.67 %.
        QCOMPARE(*tally.yieldPercent(), 100.0 * 100 / 150);
        // The ERROR carries no takt, so the last takt is still 150.
        QCOMPARE(*tally.lastTakt(), 150.0);
        // Only the last hundred takts, 51 to 150, count towards the median: (100 + 101) / 2 =
        // 100.5.
        QCOMPARE(*tally.medianTakt(), 100.5);  // of 51 ... 150
    }

    void trendKeepsTheLastPoints() {
        TrendView trend;
        // 20 points more than the capacity are added; only kCapacity of them remain.
        for (int i = 0; i < TrendView::kCapacity + 20; ++i) trend.addPoint(i % 100, true);
        QCOMPARE(trend.pointCount(), TrendView::kCapacity);
        trend.clear();
        QCOMPARE(trend.pointCount(), 0);
    }
};

// QTest runs each private slot in order, with init before it and cleanup after it.
int RunLineMonitorTests(int argc, char** argv) {
    LineMonitorTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "LineMonitorTest.moc"
