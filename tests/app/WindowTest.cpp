// The main window driven as an operator drives it: clicks on the buttons, drags on the two
// views, the picture dialog and the message boxes answered from the test.
#include <QAction>
#include <QCommandLineParser>
#include <QDir>
#include <QDropEvent>
#include <QFileDialog>
#include <QFileInfo>
#include <QInputMethodEvent>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMimeData>
#include <QMouseEvent>
#include <QPushButton>
#include <QRegularExpression>
#include <QTest>
#include <QTimer>
#include <functional>
#include <memory>
#include <tuple>

#include "ModalAnswerer.h"
#include "TestPictures.h"
#include "app/CommandLine.h"
#include "app/PictureView.h"
#include "app/LineMonitor.h"
#include "app/MainWindow.h"
#include "engine/records/EngineState.h"
#include <kensa/Inspector.h>
#include <kensa/RecipeFile.h>

using kensa::Bitmap24;
using kensa::BoundRect;
using kensa::SlotRecord;
using kensa::Rgb;

namespace {

// Engine pixels are written blue, green, red: this is yellow, the colour of the reference window's
// outline in Image1.
constexpr Rgb kYellowPixel{0, 255, 255};
// Red in the same blue, green, red order; the inspection frame and a found pattern are outlined in
// it on Image2.
constexpr Rgb kRedPixel{0, 0, 255};

// The file label's text with no file; a reset and a first picture too small for the reference
// window both bring it back.
const QString kFileLabelEmpty = QStringLiteral("File : ");
const QString kBannerWaitingForFrame = QStringLiteral("検査枠設定待");
const QString kBannerWaitingForInspection = QStringLiteral("検査待");
const QString kBannerInspecting = QStringLiteral("判定中・・・");
const QString kSizeMismatch = QStringLiteral("画像のサイズが違います！！");

// Ties every field of a SlotRecord into one tuple, so two records compare field by field with ==;
// a field left out here is never compared by IsFreshRecord or by the damaged-recipe test.
auto Fields(const SlotRecord& r) {
    return std::tie(r.registrationState, r.referenceWindow, r.searchArea, r.descriptorArea, r.inspectionFrame, r.thresholds, r.grayConversion,
                    r.smoothing, r.gradientThreshold, r.slotKind, r.linkedSlot, r.smoothingDivisor, r.fileName, r.expectedText,
                    r.scanLines, r.separabilityPercent, r.verdict, r.number, r.squareArrangement, r.sizeClass, r.results);
}

// A record is fresh when it equals a default-constructed one except for its number, which the test
// sets to the slot's place (0 or 1 at start).
bool IsFreshRecord(const SlotRecord& record, int no) {
    SlotRecord fresh;
    fresh.number = no;
    return Fields(record) == Fields(fresh);
}

// Checks every pixel, so a bitmap with no pixels counts as uniform.
bool IsUniform(const Bitmap24& bitmap, Rgb colour) {
    for (int y = 0; y < bitmap.Height(); ++y)
        for (int x = 0; x < bitmap.Width(); ++x)
            if (bitmap.Pixel(x, y) != colour) return false;
    return true;
}

// A bitmap with no pixels contains no colour at all.
bool Contains(const Bitmap24& bitmap, Rgb colour) {
    for (int y = 0; y < bitmap.Height(); ++y)
        for (int x = 0; x < bitmap.Width(); ++x)
            if (bitmap.Pixel(x, y) == colour) return true;
    return false;
}

// The part of `picture` from (x, y) on, 320 x 240 pixels, black outside the picture.
Bitmap24 Cut(const Bitmap24& picture, int x, int y) {
    // Only the part inside the picture is copied: Cut(picture, 400, 300) of a 640 x 480 picture
    // holds 240 x 180 picture pixels and black to the right and below.
    Bitmap24 cut(320, 240);
    cut.CopyRect(0, 0, picture, x, y, 320, 240);
    return cut;
}

// Corners are inclusive: Rect(0, 0, 319, 239) is the full 320 x 240 reference window.
BoundRect Rect(int x1, int y1, int x2, int y2) { return BoundRect::FromCorners(x1, y1, x2, y2); }

// Calls `action` once, from a zero timer, the first time `watched` paints while the banner
// reads "判定中・・・": that is, from inside the engine's search, through its message pump.
class DuringInspection : public QObject {
public:
    // Installs itself as the banner's event filter; the tests keep this object on the stack across
    // the click, so the filter lasts exactly that long.
    DuringInspection(QLabel* banner, std::function<void()> action)
        : banner_(banner), action_(std::move(action)) {
        banner_->installEventFilter(this);
    }
    // Counts each paint seen while the banner reads 判定中・・・; only the first one schedules the
    // action.
    int paintsWhileInspecting = 0;
    // Set when the timer fires, and true only if the banner still read 判定中・・・ then, which shows
    // the action ran during the search and not after it.
    bool acted = false;

protected:
    // The paint is never swallowed, since false is returned, so the label still draws itself while
    // being watched.
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Paint && banner_->text() == kBannerInspecting) {
            ++paintsWhileInspecting;
            if (paintsWhileInspecting == 1)
                QTimer::singleShot(0, this, [this] {
                    acted = banner_->text() == kBannerInspecting;
                    action_();
                });
        }
        return false;
    }

private:
    QLabel* banner_;
    std::function<void()> action_;
};

}  // namespace

// Lets BoundRect travel in QTest data columns and come back out through QFETCH.
Q_DECLARE_METATYPE(BoundRect)

class WindowTest : public QObject {
    Q_OBJECT

private:
    // Owns the temporary folder that every test file goes into; it lives as long as the test
    // object, so the files written in initTestCase stay readable in every test.
    TestPictures pictures;
    // Paths set once in initTestCase, except photoTurned, which photographWorkflow writes when it
    // runs.
    QString gradient640, gradient1600, gradient320, gradient300, photo, photo300, photoTurned,
        otherScene;
    // A new window for each test function, made in init and destroyed in cleanup, so no state
    // carries over from one test to the next.
    std::unique_ptr<MainWindow> form;
    QStringList messages;  // message boxes answered during the last action

    template <class T>
    T* Child(const char* name) {
        // Children are found by object name; a missing one ends the run with its name rather than
        // crashing on a null pointer in a later check.
        T* child = form->findChild<T*>(QLatin1String(name));
        if (!child) qFatal("no child %s", name);
        return child;
    }
    QPushButton* Button(const char* name) { return Child<QPushButton>(name); }
    QLabel* Label(const char* name) { return Child<QLabel>(name); }
    PictureView* View(const char* name) { return Child<PictureView>(name); }
    QLineEdit* Edit(const char* name) { return Child<QLineEdit>(name); }
    QAction* Action(const char* name) { return Child<QAction>(name); }

    // The answerer lives across the whole click, so any message box the command opens is answered
    // and its text kept in messages, which replaces the texts of the previous action.
    void Click(const char* name) {
        ModalAnswerer answerer;
        QTest::mouseClick(Button(name), Qt::LeftButton);
        messages = answerer.Messages();
        QCOMPARE(answerer.UnexpectedDialogs(), 0);
    }

    // "画像読込", choosing `path` (an empty path cancels the dialog).
    void Load(const QString& path) {
        ModalAnswerer answerer;
        // The file is queued before the click so it is ready when the dialog appears; PendingFiles
        // being 0 afterwards shows that the dialog was really asked.
        answerer.ChooseFile(path);
        QTest::mouseClick(Button("Button1"), Qt::LeftButton);
        messages = answerer.Messages();
        QCOMPARE(answerer.PendingFiles(), 0);
        QCOMPARE(answerer.UnexpectedDialogs(), 0);
    }

    // A command of the ファイル menu; `files` answer its file dialogs in turn (an empty path
    // cancels one).
    void Trigger(const char* name, const QStringList& files = {}) {
        ModalAnswerer answerer;
        // Each file answers one file dialog, in the order given, and every queued file must be
        // taken by the end of the command.
        for (const QString& file : files) answerer.ChooseFile(file);
        Action(name)->trigger();
        messages = answerer.Messages();
        QCOMPARE(answerer.PendingFiles(), 0);
        QCOMPARE(answerer.UnexpectedDialogs(), 0);
    }
    void SaveRecipe(const QString& path) { Trigger("SaveRecipeAction", {path}); }
    void OpenRecipe(const QString& path) { Trigger("OpenRecipeAction", {path}); }

    // Sends a synthetic mouse event straight to the widget, so drags need no real pointer;
    // `button` is the button that changed and `held` the buttons down after the event.
    static void Send(QWidget* view, QEvent::Type type, QPoint at, Qt::MouseButton button,
                     Qt::MouseButtons held) {
        QMouseEvent event(type, at, view->mapToGlobal(at), button, held, Qt::NoModifier);
        QApplication::sendEvent(view, &event);
    }

    // A left-button drag: press, a move half-way, a move to the end, release there.
    static void Drag(PictureView* view, QPoint from, QPoint to) {
        Send(view, QEvent::MouseButtonPress, from, Qt::LeftButton, Qt::LeftButton);
        // QPoint division rounds each coordinate: a drag from (10, 10) to (110, 47) passes through
        // (60, 29) on its way.
        Send(view, QEvent::MouseMove, (from + to) / 2, Qt::NoButton, Qt::LeftButton);
        Send(view, QEvent::MouseMove, to, Qt::NoButton, Qt::LeftButton);
        Send(view, QEvent::MouseButtonRelease, to, Qt::LeftButton, Qt::NoButton);
    }

    // Load, draw the frame, register.
    void Register(const QString& path, QPoint press, QPoint release) {
        // Image2 shows the reference window unscaled, so press and release are given in the
        // window's own pixels.
        Load(path);
        Drag(View("Image2"), press, release);
        Click("Button2");
    }

    // Enters `text` as an input method commits it: Japanese input mode types so.
    static void CommitText(QWidget* edit, const QString& text) {
        // An input method event carrying only a commit string inserts the text at once, as
        // finishing a composition does, which lets full-width text arrive the way an input method
        // hands it over.
        QInputMethodEvent event;
        event.setCommitString(text);
        QApplication::sendEvent(edit, &event);
    }

    // The class names of the popup windows on screen.
    static QStringList VisiblePopups() {
        // Popup windows are top-level widgets, so a completer or menu left behind by the file
        // dialog would show up in this list.
        QStringList popups;
        for (QWidget* widget : QApplication::topLevelWidgets())
            if (widget->isVisible() && widget->windowType() == Qt::Popup)
                popups << QLatin1String(widget->metaObject()->className());
        return popups;
    }

    // Drags `files` onto the window and drops them; whether the window took them.
    bool DropFiles(const QStringList& files) {
        // The drag enter must be accepted before a drop is sent, as a real drag stops there too;
        // (300, 200) is a point inside the window.
        QMimeData data;
        QList<QUrl> urls;
        for (const QString& file : files) urls << QUrl::fromLocalFile(file);
        data.setUrls(urls);
        const QPoint at(300, 200);
        QDragEnterEvent enter(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(form.get(), &enter);
        // The window accepts or refuses on the data alone at the enter, so a refused enter ends
        // the drag without a drop.
        if (!enter.isAccepted()) return false;
        QDropEvent drop(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(form.get(), &drop);
        return drop.isAccepted();
    }

    QMenuBar* MenuBar() const { return form->menuBar(); }

    // The grab is written into the KENSA_APP_TEST_OUTPUT folder, its format taken from the name's
    // suffix; a failed save fails the test.
    void SaveGrab(const QString& name) {
        QVERIFY(form->grab().save(QDir(QStringLiteral(KENSA_APP_TEST_OUTPUT)).filePath(name)));
    }

    // The state after construction and after every reset: only 画像読込 and Button5 enabled, a white
    // banner text, both views white and two fresh slots.
    void VerifyStartState() {
        QCOMPARE(Label("Label1")->text(), kBannerWaitingForFrame);
        QCOMPARE(Label("Label1")->palette().color(QPalette::WindowText), QColor(255, 255, 255));
        QCOMPARE(Label("Label5")->text(), kFileLabelEmpty);
        QCOMPARE(Label("Label2")->text(), QStringLiteral("枠位置 : "));
        QVERIFY(Button("Button1")->isEnabled());
        QVERIFY(!Button("Button2")->isEnabled());
        QVERIFY(!Button("Button3")->isEnabled());
        QVERIFY(!Button("Button4")->isEnabled());
        QVERIFY(Button("Button5")->isEnabled());
        QVERIFY(IsUniform(View("Image1")->picture(), kensa::kWhite));
        QVERIFY(IsUniform(View("Image2")->picture(), kensa::kWhite));
        VerifyTwoFreshSlots();
    }

    // Goes through the window's station; after Button5 or the quit command the station is null, so
    // neither helper may be used then.
    SlotRecord& Record() { return Engine().Slots().Working()->record; }
    kensa::InspectionEngine& Engine() { return form->station()->Engine(); }

    void VerifyTwoFreshSlots() {
        // Exactly places 0 and 1 of the kMaxSlots hold a slot, and count agrees.
        QCOMPARE(Engine().Slots().count, 2);
        for (int i = 0; i < kensa::kMaxSlots; ++i) QCOMPARE(Engine().Slots().entries[i] != nullptr, i < 2);
        QVERIFY(IsFreshRecord(Engine().Slots().entries[0]->record, 0));
        QVERIFY(IsFreshRecord(Engine().Slots().entries[1]->record, 1));
    }

    // After any inspection, OK or NG, all commands except 枠位置登録 are enabled again; Button2 depends
    // only on whether a new frame was drawn.
    void VerifyButtonsAfterInspection() {
        for (const char* name : {"Button1", "Button3", "Button4", "Button5"})
            QVERIFY2(Button(name)->isEnabled(), name);
        for (const char* name : {"OpenRecipeAction", "SaveRecipeAction", "QuitAction"})
            QVERIFY2(Action(name)->isEnabled(), name);
    }

    // The tilt in degrees that the OK banner shows.
    double BannerTilt() {
        // Exactly one decimal is expected; when the banner has no tilt the run ends and prints the
        // banner, so the cause is visible.
        static const QRegularExpression tilt(QStringLiteral("傾き\\(度\\): (-?[0-9]+\\.[0-9])"));
        const QRegularExpressionMatch match = tilt.match(Label("Label1")->text());
        if (!match.hasMatch())
            qFatal("no tilt in the banner: %s", qPrintable(Label("Label1")->text()));
        return match.captured(1).toDouble();
    }

    // The judgement value that the OK banner shows.
    int BannerJudgement() {
        static const QRegularExpression judgement(QStringLiteral("判定値: ([0-9]+)"));
        const QRegularExpressionMatch match = judgement.match(Label("Label1")->text());
        if (!match.hasMatch())
            qFatal("no judgement in the banner: %s", qPrintable(Label("Label1")->text()));
        return match.captured(1).toInt();
    }

    // The refined pose the OK banner's tooltip shows: x, y, tilt, correlation.
    QList<double> TooltipPose() {
        // The tooltip's format is fixed: three decimals for position and tilt, five for the
        // correlation, and runs of two and three spaces between fields; anchoring both ends
        // catches any extra text.
        static const QRegularExpression pose(QStringLiteral(
            "^精密位置 X: (-?[0-9]+\\.[0-9]{3})  Y: (-?[0-9]+\\.[0-9]{3})   "
            "傾き\\(度\\): (-?[0-9]+\\.[0-9]{3})   相関値: ([0-9]\\.[0-9]{5})$"));
        const QRegularExpressionMatch match = pose.match(Label("Label1")->toolTip());
        if (!match.hasMatch())
            qFatal("no refined pose in the tooltip: %s", qPrintable(Label("Label1")->toolTip()));
        return {match.captured(1).toDouble(), match.captured(2).toDouble(),
                match.captured(3).toDouble(), match.captured(4).toDouble()};
    }

private slots:
    // Written once for all tests: gradients smaller than, equal to and larger than the 640 x 480
    // photograph, one of exactly the view's 320 x 240, and a 300 x 200 pair smaller than the
    // reference window.
    void initTestCase() {
        gradient640 = pictures.Write(TestPictures::Gradient(640, 480), QStringLiteral("g640.bmp"));
        gradient1600 =
            pictures.Write(TestPictures::Gradient(1600, 1200), QStringLiteral("g1600.bmp"));
        gradient320 = pictures.Write(TestPictures::Gradient(320, 240), QStringLiteral("g320.bmp"));
        gradient300 = pictures.Write(TestPictures::Gradient(300, 200), QStringLiteral("g300.bmp"));
        photo = pictures.Write(TestPictures::Photograph(), QStringLiteral("photo.bmp"));
        photo300 =
            pictures.Write(TestPictures::PhotographScaled(300, 200), QStringLiteral("photo300.bmp"));
        otherScene = pictures.Write(TestPictures::OtherScene(), QStringLiteral("coffee.bmp"));
    }

    void init() {
        form = std::make_unique<MainWindow>();
        form->show();
        // Waiting for the window to be exposed makes its sizes, geometry and grabs final before
        // any test reads them.
        QVERIFY(QTest::qWaitForWindowExposed(form.get()));
        messages.clear();
    }

    // Destroying the window takes its station, slots and pictures with it, so each test starts
    // from nothing.
    void cleanup() { form.reset(); }

    // ---- Start-up, reset, close ----------------------------------------------------------

    void startState() {
        QCOMPARE(form->windowTitle(), QStringLiteral("Form1"));
        // The window's own area keeps its size and places below the menu bar.
        QWidget* client = form->findChild<QWidget*>(QStringLiteral("ClientArea"));
        QVERIFY(client);
        // The client area keeps 681 x 410; the window adds whatever height the menu bar gets,
        // which is read, not assumed.
        QCOMPARE(client->size(), QSize(681, 410));
        // QRect::bottom() is inclusive, so the client area starts one pixel below it.
        QCOMPARE(client->geometry().top(), MenuBar()->geometry().bottom() + 1);
        QCOMPARE(form->size(), QSize(681, 410 + MenuBar()->height()));
        QCOMPARE(Label("Label1")->geometry(), QRect(8, 25, 656, 51));
        QCOMPARE(View("Image1")->geometry(), QRect(8, 98, 320, 240));
        QCOMPARE(View("Image2")->geometry(), QRect(344, 98, 320, 240));
        QCOMPARE(Label("Label1")->palette().color(QPalette::Window), QColor(0, 0, 0));
        QVERIFY(Label("Label1")->autoFillBackground());
        QCOMPARE(Label("Label6")->text(), QStringLiteral("基準枠"));
        QCOMPARE(Label("Label3")->text(), QStringLiteral("判定基準(1～100)"));
        QCOMPARE(Label("Label4")->text(), QStringLiteral("検索品質(1～100)"));
        // Both strictness boxes start at 50.
        QCOMPARE(Edit("Edit1")->text(), QStringLiteral("50"));
        QCOMPARE(Edit("Edit2")->text(), QStringLiteral("50"));
        VerifyStartState();
    }

    void pictureDialogOffersAllTypesThenBitmaps() {
        QStringList filters;
        QString selected;
        bool readOnly = false;
        bool nonNative = false;
        ModalAnswerer answerer;
        answerer.InspectFileDialogs([&](QFileDialog* dialog) {
            filters = dialog->nameFilters();
            selected = dialog->selectedNameFilter();
            readOnly = dialog->testOption(QFileDialog::ReadOnly);
            nonNative = dialog->testOption(QFileDialog::DontUseNativeDialog);
        });
        // Cancelling lets the click return as soon as the dialog has been inspected, with nothing
        // loaded.
        answerer.ChooseFile(QString());
        QTest::mouseClick(Button("Button1"), Qt::LeftButton);
        QVERIFY(filters.size() >= 2);
        // Every type the reader takes, the bitmaps first: with and without a file header.
        QVERIFY2(filters[0].startsWith(QStringLiteral("すべての画像 (*.bmp *.dib *.")),
                 qPrintable(filters[0]));
        for (const char* type : {"*.png", "*.jpg", "*.gif"})
            QVERIFY2(filters[0].contains(QLatin1String(type)), type);
        QCOMPARE(filters[1], QStringLiteral("ビットマップ ファイル (*.bmp)"));
        QCOMPARE(filters[2], QStringLiteral("DIB ファイル (*.dib)"));
        // The first time, the bitmap filter is selected, not the one for all types, though all
        // types comes first in the list.
        QCOMPARE(selected, filters[1]);
        QVERIFY(readOnly);
        QVERIFY(nonNative);
        // The dialog is made for each question: nothing of it is left once it is answered.
        QCOMPARE(form->findChild<QFileDialog*>(), nullptr);
    }

    // The dialog opens in the folder of the picture chosen last, with the type chosen last.
    void pictureDialogOpensWhereTheLastPictureWas() {
        Load(gradient640);
        QString folder;
        QString type;
        ModalAnswerer answerer;
        answerer.InspectFileDialogs([&](QFileDialog* dialog) {
            folder = dialog->directory().absolutePath();
            // The first dialog switches to the first filter and is then cancelled; the second
            // dialog shows whether that choice was kept even though nothing was loaded.
            dialog->selectNameFilter(dialog->nameFilters().first());
        });
        answerer.ChooseFile(QString());
        QTest::mouseClick(Button("Button1"), Qt::LeftButton);
        answerer.InspectFileDialogs(
            [&](QFileDialog* dialog) { type = dialog->selectedNameFilter(); });
        answerer.ChooseFile(QString());
        QTest::mouseClick(Button("Button1"), Qt::LeftButton);
        // The folder comes from the first dialog, opened after gradient640 had been loaded.
        QCOMPARE(folder, QFileInfo(gradient640).absolutePath());
        QVERIFY2(type.startsWith(QStringLiteral("すべての画像 (")), qPrintable(type));
    }

    void windowGrabIsSavedAsPng() {
        SaveGrab(QStringLiteral("window-start.png"));
        const QImage saved(QDir(QStringLiteral(KENSA_APP_TEST_OUTPUT))
                               .filePath(QStringLiteral("window-start.png")));
        // The grab holds device pixels, so the logical size is multiplied by the device pixel
        // ratio: at ratio 2 each side doubles.
        QCOMPARE(saved.size(), QSize(681, 410 + MenuBar()->height()) * form->devicePixelRatio());
    }

    // ライン > ラインモニタ… opens the line monitor, a window of its own, once.
    void lineMenuOpensTheMonitor() {
        const QList<QAction*> menus = MenuBar()->actions();
        QStringList titles;
        for (const QAction* menu : menus) titles << menu->text();
        QVERIFY2(titles.contains(QStringLiteral("ライン")), qPrintable(titles.join(QLatin1Char(','))));
        auto* open = form->findChild<QAction*>(QStringLiteral("LineMonitorAction"));
        QVERIFY(open);
        QCOMPARE(open->text(), QStringLiteral("ラインモニタ…"));
        // Triggered twice: the second trigger must show the same window again, so exactly one
        // visible monitor is found below.
        open->trigger();
        open->trigger();
        QList<LineMonitor*> monitors;
        for (QWidget* window : QApplication::topLevelWidgets())
            if (auto* monitor = qobject_cast<LineMonitor*>(window); monitor && monitor->isVisible()) monitors << monitor;
        QCOMPARE(monitors.size(), 1);
        QVERIFY(monitors[0]->isWindow());
        QCOMPARE(monitors[0]->windowTitle(), QStringLiteral("ラインモニタ"));
        // Opening the monitor does not start it.
        QVERIFY(!monitors[0]->running());
    }

    void resetAnyNumberOfTimesLeavesTwoFreshSlots() {
        // Three rounds catch a reset that works only once; after each, the engine's source picture
        // is black and its work picture white.
        for (int round = 0; round < 3; ++round) {
            Register(photo, QPoint(100, 80), QPoint(180, 120));
            QVERIFY(Button("Button4")->isEnabled());
            Click("Button4");
            VerifyStartState();
            QVERIFY(IsUniform(Engine().Picture().source, kensa::kBlack));
            QVERIFY(IsUniform(Engine().Picture().work, kensa::kWhite));
        }
    }

    void closeReleasesEverything() {
        Register(photo, QPoint(100, 80), QPoint(180, 120));
        Click("Button5");
        QVERIFY(!form->isVisible());
        QVERIFY(form->station() == nullptr);  // with it every slot and picture
    }

    // ---- Loading and the reference window ---------------------------------------------------

    void firstPicturePlacesTheReferenceWindow_data() {
        QTest::addColumn<QString>("file");
        QTest::addColumn<BoundRect>("view");
        QTest::addColumn<bool>("slotsReset");
        // 640 x 480 shows at half size, so the 320 x 240 window covers 160 x 120 view pixels, (0,
        // 0)-(159, 119).
        QTest::newRow("640 x 480") << gradient640 << Rect(0, 0, 159, 119) << false;
        // 1600 x 1200 shows at a fifth: 320 / 5 = 64 and 240 / 5 = 48 view pixels, (0, 0)-(63,
        // 47).
        QTest::newRow("1600 x 1200") << gradient1600 << Rect(0, 0, 63, 47) << false;
        // A picture of the view's own size shows at scale 1, so the window fills the whole view.
        QTest::newRow("320 x 240") << gradient320 << Rect(0, 0, 319, 239) << false;
        // Enlarged by 320 / 300, the 320 x 240 window covers 341 x 256 view pixels, (0, 0)-(340,
        // 255), more than the view; this case also resets the slots, so the file label is empty.
        QTest::newRow("300 x 200 does not fit") << gradient300 << Rect(0, 0, 340, 255) << true;
    }
    void firstPicturePlacesTheReferenceWindow() {
        QFETCH(QString, file);
        QFETCH(BoundRect, view);
        QFETCH(bool, slotsReset);
        Load(file);
        QCOMPARE(Engine().Picture().viewWindow, view);
        QCOMPARE(Record().referenceWindow, Rect(0, 0, 319, 239));
        QCOMPARE(Record().registrationState, 0);
        QCOMPARE(Label("Label5")->text(), slotsReset ? kFileLabelEmpty : file);
        const Bitmap24 picture = TestPictures::ToBitmap(QImage(file));
        // Image2 shows the window's part of the picture pixel for pixel, here from the picture's
        // top-left corner.
        QCOMPARE(View("Image2")->picture(), Cut(picture, 0, 0));
        // The yellow outline's first corner lies on the view rectangle's first corner.
        QCOMPARE(View("Image1")->picture().Pixel(view.X1, view.Y1), kYellowPixel);
        QVERIFY(!IsUniform(View("Image1")->picture(), kensa::kWhite));
    }

    void pictureOf320x240IsShownUnresampledAndCannotMove() {
        Load(gradient320);
        const Bitmap24 picture = TestPictures::ToBitmap(QImage(gradient320));
        // The one-pixel ring at the edge is left out, because the yellow outline covers it.
        Bitmap24 inside(318, 238);
        inside.CopyRect(0, 0, View("Image1")->picture(), 1, 1, 318, 238);
        Bitmap24 expected(318, 238);
        expected.CopyRect(0, 0, picture, 1, 1, 318, 238);
        QCOMPARE(inside, expected);

        // With a 320 x 240 picture the window already fills the view, so the drag cannot move it
        // anywhere.
        Drag(View("Image1"), QPoint(100, 100), QPoint(150, 130));
        QCOMPARE(Engine().Picture().viewWindow, Rect(0, 0, 319, 239));
        QCOMPARE(Record().referenceWindow, Rect(0, 0, 319, 239));
    }

    void dragReleaseMovesTheReferenceWindow() {
        Load(gradient640);
        // The drag moves (100, 37) view pixels; the view rectangle keeps its 160 x 120 size, and
        // at half scale the window moves (200, 74) picture pixels: 200 + 319 = 519 and 74 + 239 =
        // 313.
        Drag(View("Image1"), QPoint(10, 10), QPoint(110, 47));
        QCOMPARE(Engine().Picture().viewWindow, Rect(100, 37, 259, 156));
        QCOMPARE(Record().referenceWindow, Rect(200, 74, 519, 313));
        // savedReferenceWindows[1] must hold the same window as the working record.
        QCOMPARE(Engine().Slots().savedReferenceWindows[1], Record().referenceWindow);
        QCOMPARE(Label("Label6")->text(), QStringLiteral("基準枠 X:200  Y:74  W:320  H:240"));
        const Bitmap24 picture = TestPictures::ToBitmap(QImage(gradient640));
        QCOMPARE(View("Image2")->picture(), Cut(picture, 200, 74));
        QCOMPARE(View("Image1")->picture().Pixel(259, 156), kYellowPixel);
    }

    void dragStopsAtTheEdges_data() {
        QTest::addColumn<QPoint>("by");
        QTest::addColumn<BoundRect>("view");
        // Clamped so the 160 x 120 view rectangle stays inside the 320 x 240 view: 320 - 160 = 160
        // and 240 - 120 = 120.
        QTest::newRow("+500, +500: bottom-right corner")
            << QPoint(500, 500) << Rect(160, 120, 319, 239);
        QTest::newRow("-500, -500: top-left corner") << QPoint(-500, -500) << Rect(0, 0, 159, 119);
        QTest::newRow("+500, 0: right edge") << QPoint(500, 0) << Rect(160, 0, 319, 119);
    }
    void dragStopsAtTheEdges() {
        QFETCH(QPoint, by);
        QFETCH(BoundRect, view);
        Load(gradient640);
        Drag(View("Image1"), QPoint(50, 50), QPoint(50, 50) + by);
        QCOMPARE(Engine().Picture().viewWindow, view);
        // At half scale the window's corner in the picture is twice its corner in the view.
        QCOMPARE(Record().referenceWindow.X1, view.X1 * 2);
        QCOMPARE(Record().referenceWindow.Y1, view.Y1 * 2);
    }

    void noDragBeforeThePictureIsLoaded() {
        // Before any picture, the view window stays the empty BoundRect and the drag is ignored.
        Drag(View("Image1"), QPoint(10, 10), QPoint(100, 100));
        QCOMPARE(Engine().Picture().viewWindow, BoundRect{});
        QCOMPARE(Label("Label6")->text(), QStringLiteral("基準枠"));
        QVERIFY(IsUniform(View("Image1")->picture(), kensa::kWhite));
    }

    // The message names the file and both sizes.
    void secondPictureOfAnotherSizeIsRefused() {
        // Registered on the 640 x 480 photograph, so the next picture must have that size.
        Register(photo, QPoint(100, 80), QPoint(180, 120));
        Load(gradient320);
        QCOMPARE(messages, QStringList{kSizeMismatch + QStringLiteral("\nファイル: %1\n"
                                                                      "この画像: 320 x 240 ピクセル\n"
                                                                      "登録した画像: 640 x 480 ピクセル")
                                                           .arg(gradient320)});
        // The registration survives the refusal: state 3 and a registered width of 640.
        QCOMPARE(Record().registrationState, 3);
        QCOMPARE(Engine().Picture().sourceWidth, 640);
        // The refused picture is not kept: the source, Image2 and the inside of the outline in
        // Image1 are all black.
        QVERIFY(IsUniform(Engine().Picture().source, kensa::kBlack));
        QVERIFY(IsUniform(View("Image2")->picture(), kensa::kBlack));
        Bitmap24 inside(158, 118);
        inside.CopyRect(0, 0, View("Image1")->picture(), 1, 1, 158, 118);
        QVERIFY(IsUniform(inside, kensa::kBlack));

        // Nothing on display comes from a file now: registration has nothing to read.
        Drag(View("Image2"), QPoint(100, 100), QPoint(180, 140));
        // Registration with nothing read from a file is refused with one message, and the button
        // stays enabled for a later try.
        Click("Button2");
        QCOMPARE(messages.size(), 1);
        QVERIFY(Button("Button2")->isEnabled());
    }

    // After a refused picture the banner no longer shows the result of the picture before, and
    // the blanked picture cannot be inspected; a picture of the registered size can, at once.
    void refusedPictureIsNotInspected() {
        // The first inspection puts an OK and a tooltip on the banner, so the refusal below
        // visibly clears them.
        Register(photo, QPoint(100, 80), QPoint(180, 120));
        Click("Button3");
        QVERIFY(Label("Label1")->text().startsWith(QStringLiteral("OK  ")));
        QVERIFY(!Label("Label1")->toolTip().isEmpty());
        Load(gradient320);
        QCOMPARE(messages.size(), 1);
        QCOMPARE(Label("Label1")->text(), kBannerWaitingForInspection);
        QCOMPARE(Label("Label1")->palette().color(QPalette::WindowText), QColor(255, 255, 255));
        QVERIFY(Label("Label1")->toolTip().isEmpty());
        QCOMPARE(Label("Label5")->text(), gradient320);
        QVERIFY(!Button("Button3")->isEnabled());
        QVERIFY(Button("Button1")->isEnabled());
        QVERIFY(Button("Button4")->isEnabled());
        // Not even a press that reaches the handler inspects it.
        QVERIFY(QMetaObject::invokeMethod(form.get(), "onInspectClicked"));
        QCOMPARE(Label("Label1")->text(), kBannerWaitingForInspection);

        Load(photo);
        QVERIFY(messages.isEmpty());
        QVERIFY(Button("Button3")->isEnabled());
        // A picture of the registered size hands the focus to 検査, so Return inspects at once.
        QCOMPARE(form->focusWidget(), Button("Button3"));
        QTest::keyClick(form->focusWidget(), Qt::Key_Return);
        QVERIFY2(Label("Label1")->text().startsWith(QStringLiteral("OK  ")),
                 qPrintable(Label("Label1")->text()));
    }

    // Before a registration there is nothing to inspect: the focus stays on "画像読込".
    void loadingHandsTheFocusToInspection() {
        // Without a registration 検査 stays disabled and the focus remains on 画像読込.
        Load(photo);
        QVERIFY(!Button("Button3")->isEnabled());
        QCOMPARE(form->focusWidget(), Button("Button1"));
        Drag(View("Image2"), QPoint(100, 80), QPoint(180, 120));
        Click("Button2");
        QCOMPARE(form->focusWidget(), Button("Button3"));
        // Even with the focus moved back to 画像読込 by hand, loading after a registration hands it to
        // 検査.
        Button("Button1")->setFocus();
        Load(photo);
        QCOMPARE(form->focusWidget(), Button("Button3"));
    }

    // A long path is shortened in the middle to the banner's width; the tooltip has it whole.
    void longFileNameIsElidedInTheMiddle() {
        QTemporaryDir deep;
        QString folder = deep.path();
        // Four long folder names make the path longer than the label can show.
        for (int level = 0; level < 4; ++level)
            folder += QStringLiteral("/a-folder-with-a-rather-long-name-%1").arg(level);
        QVERIFY(QDir().mkpath(folder));
        const QString path = folder + QStringLiteral("/part-0001.bmp");
        QVERIFY(QFile::copy(gradient640, path));
        Load(path);
        QLabel* label = Label("Label5");
        // U+2026 is the horizontal ellipsis, which stands for the removed middle of the path.
        QVERIFY2(label->text() != path && label->text().contains(QChar(0x2026)),
                 qPrintable(label->text()));
        // The path's start is kept, so the shortening is in the middle and not at the left end.
        QVERIFY(label->text().startsWith(deep.path().left(4)));
        QVERIFY(label->text().endsWith(QStringLiteral("part-0001.bmp")));
        // The elided label ends no further right than the banner above it.
        QVERIFY(label->geometry().right() <= Label("Label1")->geometry().right());
        QCOMPARE(label->toolTip(), path);
        // A short name is shown as it is; a reset clears both.
        Load(gradient640);
        QCOMPARE(label->text(), gradient640);
        QCOMPARE(label->toolTip(), gradient640);
        Register(photo, QPoint(100, 80), QPoint(180, 120));
        Click("Button4");
        QCOMPARE(label->text(), kFileLabelEmpty);
        QVERIFY(label->toolTip().isEmpty());
    }

    // Files dropped on the window are loaded as if chosen in the dialog, one after another.
    void droppedPicturesAreLoaded() {
        Register(photo, QPoint(100, 80), QPoint(180, 120));
        ModalAnswerer answerer;
        // One drop carries both files; the loads run after the drop event returns, so the label is
        // awaited with QTRY.
        QCOMPARE(DropFiles({gradient320, otherScene}), true);
        QTRY_COMPARE(Label("Label5")->text(), otherScene);
        QCOMPARE(answerer.Messages().size(), 1);  // the first one has another size
        QVERIFY(answerer.Messages().first().contains(gradient320));
        // The last file has the registered size, so the focus ends on 検査.
        QCOMPARE(form->focusWidget(), Button("Button3"));
        // What is not a file is not taken.
        QMimeData text;
        text.setText(QStringLiteral("photo.bmp"));
        QDragEnterEvent enter(QPoint(100, 100), Qt::CopyAction, &text, Qt::LeftButton,
                              Qt::NoModifier);
        QApplication::sendEvent(form.get(), &enter);
        QVERIFY(!enter.isAccepted());
        // The edit boxes refuse drops themselves, so a drop on them cannot put text into the
        // strictness boxes.
        QVERIFY(!Edit("Edit1")->acceptDrops());
        QVERIFY(!Edit("Edit2")->acceptDrops());
    }

    // The program's command line names pictures to load at start.
    void picturesOnTheCommandLineAreLoaded() {
        // The parser is described by the program's own code, so the test reads the command line as
        // the program reads it.
        QCommandLineParser parser;
        DescribeCommandLine(parser);
        QVERIFY(parser.parse({QStringLiteral("kensa"), gradient640, photo}));
        QCOMPARE(PicturesToOpen(parser), (QStringList{gradient640, photo}));
        // Loaded in order; the last one stays on display and in the file label.
        form->openPictures(PicturesToOpen(parser));
        QCOMPARE(Label("Label5")->text(), photo);
        QCOMPARE(Engine().Picture().sourceWidth, 640);
        QCOMPARE(View("Image2")->picture(), Cut(TestPictures::ToBitmap(QImage(photo)), 0, 0));
    }

    void cancellingTheDialogChangesNothing() {
        Load(gradient640);
        const Bitmap24 image1 = View("Image1")->picture();
        const BoundRect size = Record().referenceWindow;
        // An empty path cancels the dialog: no message, and picture, window and file label stay as
        // they were.
        Load(QString());
        QVERIFY(messages.isEmpty());
        QCOMPARE(Label("Label5")->text(), gradient640);
        QCOMPARE(View("Image1")->picture(), image1);
        QCOMPARE(Record().referenceWindow, size);
        QCOMPARE(Engine().Picture().sourceWidth, 640);
    }

    void unreadableFileIsReportedAndChangesNothing() {
        Load(gradient640);
        const Bitmap24 image1 = View("Image1")->picture();
        const Bitmap24 image2 = View("Image2")->picture();
        const QString garbage = pictures.WriteGarbage(QStringLiteral("garbage.bmp"));
        // A file named .bmp that holds text must be reported and leave the loaded picture in
        // place.
        Load(garbage);
        QCOMPARE(messages, QStringList{QStringLiteral("画像ファイル「%1」を読み込めません。\n"
                                                      "読み込める形式の画像ファイルではありません。")
                                           .arg(garbage)});
        QCOMPARE(Label("Label5")->text(), gradient640);
        QCOMPARE(View("Image1")->picture(), image1);
        QCOMPARE(View("Image2")->picture(), image2);
        QCOMPARE(Engine().Picture().source.Width(), 640);
        QVERIFY(Button("Button1")->isEnabled());
    }

    // A picture chosen by typing its name leaves nothing of the dialog on screen, so the first
    // click on "検査" inspects.
    void typedPathLeavesNoPopupBehind() {
        // Registering first makes the dialog open in the photograph's folder, where the bare file
        // name is then found.
        Register(photo, QPoint(100, 80), QPoint(180, 120));  // the dialog opens in its folder
        ModalAnswerer answerer;
        // Only the file name is typed, as an operator would into the dialog's name box.
        answerer.TypeFile(QFileInfo(photo).fileName());
        QTest::mouseClick(Button("Button1"), Qt::LeftButton);
        QCOMPARE(answerer.PendingFiles(), 0);
        QCOMPARE(answerer.UnexpectedDialogs(), 0);
        // Pending events are handled before checking for popups, so a popup closed late still
        // counts as gone.
        QCoreApplication::processEvents();
        QCOMPARE(QApplication::activePopupWidget(), nullptr);
        QCOMPARE(VisiblePopups(), QStringList());
        // Clearing the banner first makes a click that does not inspect show as an empty text, not
        // as an old result.
        Label("Label1")->clear();
        QTest::mouseClick(Button("Button3"), Qt::LeftButton);
        QVERIFY2(Label("Label1")->text().startsWith(QStringLiteral("OK  ")),
                 qPrintable(Label("Label1")->text()));
    }

    // ---- The inspection frame ---------------------------------------------------------------

    void inspectionFrame_data() {
        QTest::addColumn<QPoint>("press");
        QTest::addColumn<QPoint>("release");
        QTest::addColumn<QString>("label");
        QTest::addColumn<int>("mode");
        // Corners are inclusive: 100..180 gives W 81 and 100..140 gives H 41, within the limits,
        // so nothing changes.
        QTest::newRow("wide, fits the limits")
            << QPoint(100, 100) << QPoint(180, 140)
            << QStringLiteral("検査枠 X:100  Y:100  W:81  H:41") << 3;
        QTest::newRow("wide, limited across")
            << QPoint(100, 100) << QPoint(300, 150)
            << QStringLiteral("検査枠 X:101  Y:99  W:121  H:53") << 3;
        QTest::newRow("tall, limited down")
            << QPoint(100, 50) << QPoint(110, 200)
            << QStringLiteral("検査枠 X:99  Y:51  W:13  H:121") << 3;
        // A 2 x 2 drag grows to a 5 x 5 frame around the pressed point.
        QTest::newRow("tiny") << QPoint(150, 100) << QPoint(151, 101)
                              << QStringLiteral("検査枠 X:149  Y:99  W:5  H:5") << 3;
        // A frame at the window's top-left corner cannot be used: it is withdrawn as all zeros and
        // the registration is gone (state 0).
        QTest::newRow("does not fit: withdrawn")
            << QPoint(0, 0) << QPoint(50, 30) << QStringLiteral("検査枠 X:0  Y:0  W:0  H:0") << 0;
    }
    // Drawn after a registration, so a frame that does not fit visibly withdraws it.
    void inspectionFrame() {
        QFETCH(QPoint, press);
        QFETCH(QPoint, release);
        QFETCH(QString, label);
        QFETCH(int, mode);
        Register(photo, QPoint(100, 80), QPoint(180, 120));
        // Redrawing after a registration replaces the frame; state 3 remains only if the new frame
        // fits.
        Drag(View("Image2"), press, release);
        QCOMPARE(Label("Label2")->text(), label);
        QCOMPARE(Record().registrationState, mode);
        QVERIFY(Button("Button2")->isEnabled());
        const BoundRect frame = Record().inspectionFrame;
        if (mode == 0) {
            QVERIFY(!Contains(View("Image2")->picture(), kRedPixel));
            // "検査" does nothing without a registration.
            Click("Button3");
            QCOMPARE(Label("Label1")->text(), kBannerWaitingForInspection);
        } else {
            // The red outline runs through the frame's own corners.
            QCOMPARE(View("Image2")->picture().Pixel(frame.X1, frame.Y1), kRedPixel);
            QCOMPARE(View("Image2")->picture().Pixel(frame.X2, frame.Y2), kRedPixel);
        }
    }

    void frameWhileDraggingHoldsTheRawCorners() {
        PictureView* view = View("Image2");
        Send(view, QEvent::MouseButtonPress, QPoint(100, 100), Qt::LeftButton, Qt::LeftButton);
        Send(view, QEvent::MouseMove, QPoint(90, 100), Qt::NoButton, Qt::LeftButton);
        // While dragging the frame keeps press and move points unsorted; the last two values are
        // 90 - 100 + 1 = -9 and 100 - 100 + 1 = 1.
        QCOMPARE(Record().inspectionFrame, (BoundRect{100, 100, 90, 100, -9, 1}));
        Send(view, QEvent::MouseButtonRelease, QPoint(90, 100), Qt::LeftButton, Qt::NoButton);
        // On release the corners are put in order.
        QCOMPARE(Record().inspectionFrame.X1 <= Record().inspectionFrame.X2, true);
    }

    // ---- Registration -------------------------------------------------------------------------

    void registrationEnablesInspection() {
        Register(photo, QPoint(100, 80), QPoint(180, 120));
        QVERIFY(messages.isEmpty());
        QCOMPARE(Record().registrationState, 3);
        QCOMPARE(Record().smoothingDivisor, 42);
        // The registration file is exactly the path loaded, kept as a std::string.
        QCOMPARE(Engine().Picture().registrationFile, photo.toStdString());
        QCOMPARE(Label("Label1")->text(), kBannerWaitingForInspection);
        QCOMPARE(Label("Label1")->palette().color(QPalette::WindowText), QColor(255, 255, 255));
        QVERIFY(Button("Button3")->isEnabled());
        QVERIFY(Button("Button4")->isEnabled());
        QVERIFY(!Button("Button2")->isEnabled());
    }

    // A first picture that does not fit the view resets the file label; registration still
    // reads the picture on display.
    void registrationReadsThePictureOnDisplay() {
        // photo300 is smaller than the window, so as a first picture it resets the file label;
        // registration must still find its file.
        Register(photo300, QPoint(100, 80), QPoint(180, 120));
        QVERIFY(messages.isEmpty());
        QCOMPARE(Label("Label5")->text(), kFileLabelEmpty);
        QCOMPARE(Engine().Picture().registrationFile, photo300.toStdString());
        QCOMPARE(Record().registrationState, 3);
    }

    // A pattern that would not be found again where it was drawn is refused with the reason;
    // the window stays unregistered, the frame on display for the operator to redraw.
    void registrationRefusals_data() {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QPoint>("windowDrag");  // view pixels, from the top-left corner
        QTest::addColumn<QPoint>("press");
        QTest::addColumn<QPoint>("release");
        QTest::addColumn<QString>("reason");
        // The 512 x 512 photograph shows at s = 0.46875: the drag puts the window at (160, 41).
        QTest::newRow("frame in the lower right corner of the window")
            << QStringLiteral(KENSA_PHOTO_DIR "/astronaut.png") << QPoint(75, 19)
            << QPoint(266, 182) << QPoint(316, 232)
            << QStringLiteral("検査枠が基準枠の端に近すぎて、検索が届きません。模様が基準枠の内側に来る"
                              "ように基準枠を動かすか、検査枠をもっと内側に描き直してください。");
        QTest::newRow("frame on the white background")
            << QStringLiteral(KENSA_PHOTO_DIR "/horse.png") << QPoint(0, 0) << QPoint(100, 80)
            << QPoint(180, 120)
            << QStringLiteral("検査枠の中の模様が少なすぎて、同じ場所を見つけ直せません。模様のはっきり"
                              "した部分に検査枠を描き直してください。");
    }
    void registrationRefusals() {
        QFETCH(QString, file);
        QFETCH(QPoint, windowDrag);
        QFETCH(QPoint, press);
        QFETCH(QPoint, release);
        QFETCH(QString, reason);
        Load(file);
        // A null windowDrag means no drag; otherwise the drag starts at (1, 1), inside the view,
        // and moves the window by that many view pixels.
        if (!windowDrag.isNull()) Drag(View("Image1"), QPoint(1, 1), QPoint(1, 1) + windowDrag);
        Drag(View("Image2"), press, release);
        // Read before the click, to check below that the refused frame still stands red on
        // display.
        const BoundRect frame = Record().inspectionFrame;
        Click("Button2");
        QCOMPARE(messages, QStringList{QStringLiteral("この検査枠は登録できません。\n") + reason});
        QCOMPARE(Record().registrationState, 0);
        QCOMPARE(Label("Label1")->text(), kBannerWaitingForFrame);
        QVERIFY(Button("Button2")->isEnabled());
        // The focus goes back to 枠位置登録, so the operator can redraw the frame and try again at
        // once.
        QCOMPARE(form->focusWidget(), Button("Button2"));
        QVERIFY(!Button("Button3")->isEnabled());
        QVERIFY(!Button("Button4")->isEnabled());
        QCOMPARE(View("Image2")->picture().Pixel(frame.X2, frame.Y2), kRedPixel);
        // Each refusal gets its own screenshot, named after the data tag with spaces turned to
        // dashes.
        SaveGrab(QStringLiteral("registration-refused-%1.png").arg(QTest::currentDataTag()).replace(QLatin1Char(' '), QLatin1Char('-')));
    }

    void registrationWithoutAPictureIsRefused() {
        // With no picture loaded there is nothing to read: one message, state 0, and the button
        // stays enabled.
        Drag(View("Image2"), QPoint(100, 100), QPoint(180, 140));
        Click("Button2");
        QCOMPARE(messages.size(), 1);
        QCOMPARE(Record().registrationState, 0);
        QCOMPARE(Label("Label1")->text(), kBannerWaitingForFrame);
        QVERIFY(Button("Button2")->isEnabled());
        QVERIFY(!Button("Button3")->isEnabled());
    }

    void registrationOfAVanishedFileIsReported() {
        const QString doomed =
            pictures.Write(TestPictures::Gradient(640, 480), QStringLiteral("doomed.bmp"));
        Load(doomed);
        Drag(View("Image2"), QPoint(100, 100), QPoint(180, 140));
        // Removed between loading and registering, so only the registration's own reading of the
        // file can fail.
        QVERIFY(QFile::remove(doomed));
        Click("Button2");
        QCOMPARE(messages.size(), 1);
        QVERIFY2(messages.first().contains(doomed), qPrintable(messages.first()));
        QCOMPARE(Label("Label1")->text(), kBannerWaitingForFrame);
        QVERIFY(Button("Button2")->isEnabled());
        QCOMPARE(form->focusWidget(), Button("Button2"));  // ready for another try
        QVERIFY(!Button("Button3")->isEnabled());
        // Nothing was registered: the next picture may have any size.
        QCOMPARE(Record().registrationState, 0);
        Load(gradient320);
        QVERIFY(messages.isEmpty());
        QCOMPARE(Engine().Picture().sourceWidth, 320);
    }

    // ---- Result display -------------------------------------------------------------------------

    void resultBanner_data() {
        QTest::addColumn<int>("code");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QColor>("colour");
        // t0 + 453 clock ticks show as タクト 0.45 seconds.
        QTest::newRow("found")
            << 1
            << QStringLiteral(
                   "OK   判定値: 85   検索品質値: 43   傾き(度): -3.0   タクト(秒): 0.45")
            << QColor(0, 255, 0);
        QTest::newRow("not found") << 2 << QStringLiteral("NG") << QColor(255, 0, 0);
        // Any code other than 1 and 2 shows 判定なし in white, whatever the results hold.
        QTest::newRow("invalid slot") << 0 << QStringLiteral("判定なし") << QColor(255, 255, 255);
        QTest::newRow("unknown code") << 7 << QStringLiteral("判定なし") << QColor(255, 255, 255);
    }
    void resultBanner() {
        QFETCH(int, code);
        QFETCH(QString, text);
        QFETCH(QColor, colour);
        Load(gradient640);
        SlotRecord& record = Record();
        record.results[7] = 85123;
        record.results[2] = 60000;
        record.results[5] = 55000;
        record.results[6] = 5236;
        // Four corner points of the found frame, x and y in turn, copied into results 8 to 15;
        // only code 1 draws the red outline through them, so (180, 104) is red only then.
        const int corners[8] = {100, 100, 180, 104, 176, 144, 96, 140};
        std::copy(std::begin(corners), std::end(corners), record.results.begin() + 8);
        const uint32_t t0 = 0xFFFFFF00u;  // the clock wraps during the search
        // 0xFFFFFF00 + 453 passes 2^32 and wraps to 197, smaller than the start, yet the time
        // shown must still be 0.45 seconds.
        form->showInspectionResult(code, t0, t0 + 453u);
        QCOMPARE(Label("Label1")->text(), text);
        QCOMPARE(Label("Label1")->palette().color(QPalette::WindowText), colour);
        QCOMPARE(View("Image2")->picture().Pixel(180, 104) == kRedPixel, code == 1);
        QCOMPARE(Contains(View("Image2")->picture(), kRedPixel), code == 1);
    }

    // ---- Inspection
    // -------------------------------------------------------------------------------

    // The whole workflow on a photograph: the same scene, moved and turned by 4 degrees, is found.
    void photographWorkflow() {
        Load(photo);
        Drag(View("Image1"), QPoint(20, 20), QPoint(120, 100));  // window at picture (200, 160)
        // (100, 80) view pixels at half scale place the window at (200, 160) in the picture; 200 +
        // 319 = 519 and 160 + 239 = 399.
        QCOMPARE(Record().referenceWindow, Rect(200, 160, 519, 399));
        // The engine block of the motorcycle: cylinder fins, a textured area.
        Drag(View("Image2"), QPoint(100, 80), QPoint(180, 120));
        Click("Button2");
        QCOMPARE(Label("Label1")->text(), kBannerWaitingForInspection);

        // The frame's centre in picture pixels: the window's origin (200, 160) plus (140, 100),
        // the middle of the frame (100, 80)-(180, 120).
        const QPointF frameCentre(200 + 140, 160 + 100);
        // Turned 4 degrees about that centre and moved (6, 4), so the pattern is near where it was
        // registered, shifted and tilted.
        photoTurned = pictures.Write(TestPictures::PhotographMoved(frameCentre, 4.0, QPointF(6, 4)),
                                     QStringLiteral("photo-turned.bmp"));
        Load(photoTurned);
        QVERIFY(messages.isEmpty());
        Click("Button3");
        QVERIFY2(Label("Label1")->text().startsWith(QStringLiteral("OK  ")),
                 qPrintable(Label("Label1")->text()));
        QCOMPARE(Label("Label1")->palette().color(QPalette::WindowText), QColor(0, 255, 0));
        // The engine finds the turn in steps of about 1.4 degrees at this frame size.
        QVERIFY2(qAbs(BannerTilt() - 4.0) <= 1.5, qPrintable(Label("Label1")->text()));
        // The tooltip refines it: the frame centre's pixel (340, 260) covers (340.5, 260.5) in
        // the painter's coordinates, which the turn and move take to (346.464, 264.534), the
        // pixel (345.964, 264.034). Qt's smooth transform is not exact to the last hundredth.
        const QList<double> pose = TooltipPose();
        QVERIFY2(qAbs(pose[0] - 345.964) <= 0.1, qPrintable(Label("Label1")->toolTip()));
        QVERIFY2(qAbs(pose[1] - 264.034) <= 0.1, qPrintable(Label("Label1")->toolTip()));
        QVERIFY2(qAbs(pose[2] - 4.0) <= 0.1, qPrintable(Label("Label1")->toolTip()));
        // The correlation times 100 is at least the judgement value the banner shows.
        QVERIFY(pose[3] * 100 >= BannerJudgement());
        QVERIFY(Contains(View("Image2")->picture(), kRedPixel));
        VerifyButtonsAfterInspection();
        SaveGrab(QStringLiteral("screenshot-ok.png"));

        Click("Button4");
        VerifyStartState();
    }

    // A frame registered on a pattern and inspected on the same picture shows no tilt, whether
    // the frame is wide or tall.
    void samePictureShowsNoTilt_data() {
        QTest::addColumn<QPoint>("press");
        QTest::addColumn<QPoint>("release");
        QTest::newRow("wide") << QPoint(100, 80) << QPoint(180, 120);
        QTest::newRow("tall") << QPoint(120, 60) << QPoint(160, 160);
    }
    void samePictureShowsNoTilt() {
        QFETCH(QPoint, press);
        QFETCH(QPoint, release);
        Register(photo, press, release);
        Click("Button3");
        QVERIFY2(Label("Label1")->text().startsWith(QStringLiteral("OK  ")),
                 qPrintable(Label("Label1")->text()));
        const double tilt = BannerTilt();
        // A tilt close to 360 counts as none too: 359.5 gives qMin(359.5, 0.5) = 0.5.
        QVERIFY2(qMin(qAbs(tilt), qAbs(360.0 - tilt)) <= 1.5, qPrintable(Label("Label1")->text()));
    }

    // The banner's tooltip holds the refined pose after an OK only: on the registered picture
    // the frame centre itself, untilted; after an NG nothing.
    void refinedPoseTooltipFollowsTheVerdict() {
        Register(photo, QPoint(100, 80), QPoint(180, 120));
        QVERIFY(Label("Label1")->toolTip().isEmpty());
        Click("Button3");
        // On the registered picture the frame centre is (140, 100), the middle of (100, 80)-(180,
        // 120), found untilted with correlation 1.
        QCOMPARE(Label("Label1")->toolTip(),
                 QStringLiteral("精密位置 X: 140.000  Y: 100.000   傾き(度): 0.000   相関値: 1.00000"));
        Load(otherScene);
        Click("Button3");
        QCOMPARE(Label("Label1")->text(), QStringLiteral("NG"));
        QVERIFY(Label("Label1")->toolTip().isEmpty());
    }

    void patternNotFoundShowsNg() {
        Register(photo, QPoint(100, 80), QPoint(180, 120));
        Load(otherScene);
        Click("Button3");
        QCOMPARE(Label("Label1")->text(), QStringLiteral("NG"));
        QCOMPARE(Label("Label1")->palette().color(QPalette::WindowText), QColor(255, 0, 0));
        // An NG draws no red outline anywhere on Image2.
        QVERIFY(!Contains(View("Image2")->picture(), kRedPixel));
        VerifyButtonsAfterInspection();
        SaveGrab(QStringLiteral("screenshot-ng.png"));

        Click("Button4");
        VerifyStartState();
    }

    // While the engine searches it lets events through: the banner repaints, a close request
    // waits for the end, and drags, drops, typing and registration change nothing.
    void inspectionHoldsOffTheOperator() {
        Register(photo, QPoint(100, 80), QPoint(180, 120));
        Drag(View("Image2"), QPoint(100, 80), QPoint(180, 120));  // "枠位置登録" enabled again
        const BoundRect view = Engine().Picture().viewWindow;
        const BoundRect frame = Record().inspectionFrame;
        QStringList enabledDuring;
        BoundRect viewAfterDrags;
        BoundRect frameAfterDrags;
        // Both start as the wrong answer, so the checks pass only if the action actually set them.
        bool closedDuring = true;
        bool droppedDuring = true;
        // The action runs from inside the search and tries what an operator could: reading which
        // commands are enabled, dragging on both views, typing, dropping a file and closing.
        DuringInspection during(Label("Label1"), [&] {
            for (const char* name : {"Button1", "Button2", "Button3", "Button4", "Button5"})
                if (Button(name)->isEnabled()) enabledDuring << QLatin1String(name);
            for (const char* name : {"OpenRecipeAction", "SaveRecipeAction", "QuitAction"})
                if (Action(name)->isEnabled()) enabledDuring << QLatin1String(name);
            Drag(View("Image1"), QPoint(10, 10), QPoint(100, 100));
            Drag(View("Image2"), QPoint(20, 20), QPoint(60, 50));
            // A typed 9 must not reach Edit2, which still reads 50 afterwards.
            QTest::keyClicks(Edit("Edit2"), QStringLiteral("9"));
            droppedDuring = DropFiles({gradient640});
            viewAfterDrags = Engine().Picture().viewWindow;
            frameAfterDrags = Record().inspectionFrame;
            // close() returns false while the search runs: the request is held until the search
            // has ended.
            closedDuring = form->close();
        });
        Click("Button3");
        QVERIFY(during.acted);
        QVERIFY(enabledDuring.isEmpty());
        QCOMPARE(viewAfterDrags, view);
        QCOMPARE(frameAfterDrags, frame);
        QCOMPARE(Edit("Edit2")->text(), QStringLiteral("50"));
        QVERIFY(!closedDuring);
        QVERIFY(!droppedDuring);
        // The close request is carried out once the inspection has ended.
        QVERIFY(!form->isVisible());
        QVERIFY(form->station() == nullptr);
    }

    void inspectionKeepsButton2State() {
        // The redrawn frame enables 枠位置登録 again; the inspection must leave it enabled and the
        // quality box editable.
        Register(photo, QPoint(100, 80), QPoint(180, 120));
        Drag(View("Image2"), QPoint(100, 80), QPoint(180, 120));
        Click("Button3");
        QVERIFY(Button("Button2")->isEnabled());
        QVERIFY(!Edit("Edit2")->isReadOnly());
    }

    // The search's thresholds come from "検索品質" (Edit2); "判定基準" (Edit1) sets only the
    // verdict's.
    void thresholdsComeFromTheQualityBox_data() {
        QTest::addColumn<QString>("quality");
        QTest::addColumn<double>("compare0");
        QTest::addColumn<double>("compare1");
        QTest::addColumn<double>("compare2");
        // The expected values follow q / 100 for thresholds[2], 0.9 q / 100 for [1] and 0.2 + 0.8
        // q / 100 for [0]: q = 99 gives 0.99, 0.891 and 0.992.
        QTest::newRow("100") << QStringLiteral("100") << 1.0 << 0.9 << 1.0;
        // Text that is no number, and an empty box, both count as 50.
        QTest::newRow("not a number counts as 50") << QStringLiteral("abc") << 0.6 << 0.45 << 0.5;
        QTest::newRow("empty counts as 50") << QString() << 0.6 << 0.45 << 0.5;
        // Full-width digits count as their values: ９９ is 99.
        QTest::newRow("full-width digits") << QStringLiteral("９９") << 0.992 << 0.891 << 0.99;
    }
    void thresholdsComeFromTheQualityBox() {
        QFETCH(QString, quality);
        QFETCH(double, compare0);
        QFETCH(double, compare1);
        QFETCH(double, compare2);
        Register(photo, QPoint(100, 80), QPoint(180, 120));
        // Edit1 set to 1 shows that 判定基準 plays no part in the thresholds.
        Edit("Edit1")->setText(QStringLiteral("1"));
        Edit("Edit2")->clear();
        // Committed as an input method does, so the full-width digits arrive as an operator in
        // Japanese input mode would type them.
        CommitText(Edit("Edit2"), quality);
        QCOMPARE(Edit("Edit2")->text(), quality);
        Click("Button3");
        QCOMPARE(Record().thresholds[0], compare0);
        QCOMPARE(Record().thresholds[1], compare1);
        QCOMPARE(Record().thresholds[2], compare2);
    }

    // "判定基準" decides the verdict: a photograph found with 判定値 J is OK up to 判定基準 J
    // and NG above it, with the reason in the banner's tooltip.
    void judgementThresholdDecidesTheVerdict() {
        // Turned about (140, 100), the frame centre in a reference window left at the picture's
        // top-left corner.
        const QString turned =
            pictures.Write(TestPictures::PhotographMoved(QPointF(140, 100), 4.0, QPointF(6, 4)),
                           QStringLiteral("turned-at-origin.bmp"));
        Register(photo, QPoint(100, 80), QPoint(180, 120));
        Load(turned);
        Click("Button3");
        QVERIFY2(Label("Label1")->text().startsWith(QStringLiteral("OK  ")),
                 qPrintable(Label("Label1")->text()));
        const int judgement = BannerJudgement();
        // A judgement below 100 leaves room for judgement + 1 to stay inside 1..100.
        QVERIFY2(judgement > 50 && judgement < 100, qPrintable(Label("Label1")->text()));
        // Only the part before タクト is kept, since the time differs from one run to the next.
        const QString okBanner = Label("Label1")->text().section(QStringLiteral("タクト"), 0, 0);

        // One above the found value turns the verdict into NG, with no message box.
        Edit("Edit1")->setText(QString::number(judgement + 1));
        Click("Button3");
        QVERIFY(messages.isEmpty());
        QCOMPARE(Label("Label1")->text(), QStringLiteral("NG"));
        QCOMPARE(Label("Label1")->toolTip(),
                 QStringLiteral("パターンは見つかりましたが、判定値 %1 が判定基準に届きません。")
                     .arg(judgement));
        QVERIFY(!Contains(View("Image2")->picture(), kRedPixel));

        // Typed in Japanese input mode: full-width digits.
        QString fullWidth;
        // U+FF10 is the full-width 0, so digit d becomes U+FF10 + d: 85 becomes ８５.
        for (const QChar digit : QString::number(judgement))
            fullWidth += QChar(0xFF10 + digit.digitValue());
        Edit("Edit1")->clear();
        CommitText(Edit("Edit1"), fullWidth);
        Click("Button3");
        // Back at exactly the found value, the verdict is OK again with the same figures as
        // before.
        QCOMPARE(Label("Label1")->text().section(QStringLiteral("タクト"), 0, 0), okBanner);
    }

    // A whole number outside 1..100 in either box is refused, naming the box; nothing is
    // inspected and the box is ready to be typed over.
    void strictnessOutsideTheRangeIsRefused_data() {
        QTest::addColumn<QString>("box");
        QTest::addColumn<QString>("text");
        const QString judgement = QStringLiteral("Edit1");
        const QString quality = QStringLiteral("Edit2");
        QTest::newRow("判定基準 0") << judgement << QStringLiteral("0");
        QTest::newRow("判定基準 101") << judgement << QStringLiteral("101");
        QTest::newRow("検索品質 -5") << quality << QStringLiteral("-5");
        QTest::newRow("検索品質 1000000") << quality << QStringLiteral("1000000");
        // A number past 32 bits is refused like any other out of range, not wrapped into it.
        QTest::newRow("検索品質 beyond 32 bits") << quality << QStringLiteral("99999999999");
        // The full-width ０ is 0, so it is out of range too.
        QTest::newRow("検索品質 full-width 0") << quality << QStringLiteral("０");
    }
    void strictnessOutsideTheRangeIsRefused() {
        QFETCH(QString, box);
        QFETCH(QString, text);
        Register(photo, QPoint(100, 80), QPoint(180, 120));
        // The first inspection gives a banner and thresholds that the refused one must leave as
        // they were.
        Click("Button3");
        const QString banner = Label("Label1")->text();
        const auto thresholds = Record().thresholds;
        // The pointer from qPrintable lives until the end of the full expression, which is long
        // enough for Edit to look the child up.
        QLineEdit* edit = Edit(qPrintable(box));
        edit->clear();
        CommitText(edit, text);
        Click("Button3");
        const QString name = box == QLatin1String("Edit1") ? QStringLiteral("判定基準")
                                                           : QStringLiteral("検索品質");
        QCOMPARE(messages,
                 QStringList{name + QStringLiteral("は 1 から 100 までの整数で入力してください。")});
        QCOMPARE(Label("Label1")->text(), banner);
        QCOMPARE(Record().thresholds, thresholds);
        VerifyButtonsAfterInspection();
        // Focus on the box and its whole text selected let the operator type straight over the
        // refused value.
        QCOMPARE(form->focusWidget(), edit);
        QCOMPARE(edit->selectedText(), text);
    }

    // ---- Keyboard ---------------------------------------------------------------------------

    // The pressed button keeps the keyboard focus through its command, so Space or Return
    // repeats it. Registration hands the focus on to "検査": "枠位置登録" stays disabled until
    // a new frame is drawn.
    void keyboardFocusStaysOnThePressedButton_data() {
        QTest::addColumn<int>("key");
        QTest::newRow("Space") << int(Qt::Key_Space);
        QTest::newRow("Return") << int(Qt::Key_Return);
        QTest::newRow("Enter") << int(Qt::Key_Enter);
    }
    void keyboardFocusStaysOnThePressedButton() {
        QFETCH(int, key);
        Register(photo, QPoint(100, 80), QPoint(180, 120));
        QCOMPARE(form->focusWidget(), Button("Button3"));
        Click("Button3");
        QCOMPARE(form->focusWidget(), Button("Button3"));
        for (int round = 0; round < 2; ++round) {
            Label("Label1")->clear();
            // Qt::Key(key) turns the int column back into a key; Space, Return and Enter each
            // press the focused button.
            QTest::keyClick(form->focusWidget(), Qt::Key(key));
            QVERIFY2(Label("Label1")->text().startsWith(QStringLiteral("OK  ")),
                     qPrintable(Label("Label1")->text()));
            QCOMPARE(form->focusWidget(), Button("Button3"));
        }
    }

    // A large picture is resampled for the view and inspected while the window keeps painting.
    void largePictureIsInspectedWhileTheWindowPaints() {
        const QString large =
            pictures.Write(TestPictures::PhotographScaled(4000, 3000), QStringLiteral("large.bmp"));
        Load(large);
        QCOMPARE(Engine().Picture().viewWindow, Rect(0, 0, 25, 18));  // s = 0.08
        Drag(View("Image1"), QPoint(5, 5), QPoint(5 + 100, 5 + 80));
        Drag(View("Image2"), QPoint(100, 80), QPoint(180, 120));
        Click("Button2");
        // An empty action: only the paint count matters here.
        DuringInspection during(Label("Label1"), [] {});
        Click("Button3");
        // Paints during the search show that the window kept painting while the large picture was
        // inspected.
        QVERIFY(during.paintsWhileInspecting > 0);
        QVERIFY2(Label("Label1")->text().startsWith(QStringLiteral("OK  ")),
                 qPrintable(Label("Label1")->text()));
        VerifyButtonsAfterInspection();
    }

    void resetInAnyState_data() {
        QTest::addColumn<QString>("state");
        QTest::newRow("registered") << QStringLiteral("registered");
        QTest::newRow("new frame after registration") << QStringLiteral("new frame");
        QTest::newRow("refused picture") << QStringLiteral("refused");
        QTest::newRow("after a first picture that does not fit") << QStringLiteral("reset by load");
    }
    void resetInAnyState() {
        QFETCH(QString, state);
        Register(photo, QPoint(100, 80), QPoint(180, 120));
        if (state == QLatin1String("new frame"))
            Drag(View("Image2"), QPoint(30, 30), QPoint(90, 60));
        if (state == QLatin1String("refused")) Load(gradient320);
        if (state == QLatin1String("reset by load")) {
            // A reset first, so photo300 is a first picture again, which does not fit and resets
            // the file label.
            Click("Button4");
            Register(photo300, QPoint(100, 80), QPoint(180, 120));
        }
        Click("Button4");
        VerifyStartState();
        Load(gradient1600);  // any size is accepted again
        QVERIFY(messages.isEmpty());
        QCOMPARE(Engine().Picture().sourceWidth, 1600);
    }

    // ---- The ファイル menu and recipes ------------------------------------------------------

    void fileMenuHoldsTheRecipeCommandsAndQuit() {
        // ファイル first, then ライン (the line monitor).
        const QList<QAction*> menus = form->menuBar()->actions();
        // Exactly two menus, ファイル first and ライン second.
        QCOMPARE(menus.size(), 2);
        QCOMPARE(menus[1]->text(), QStringLiteral("ライン"));
        QMenu* file = menus.first()->menu();
        QVERIFY(file);
        QCOMPARE(file->title(), QStringLiteral("ファイル"));
        const QList<QAction*> entries = file->actions();
        QCOMPARE(entries.size(), 4);
        QCOMPARE(entries[0]->text(), QStringLiteral("レシピを開く…"));
        QCOMPARE(entries[0]->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_O));
        QCOMPARE(entries[1]->text(), QStringLiteral("レシピを保存…"));
        QCOMPARE(entries[1]->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_S));
        QVERIFY(entries[2]->isSeparator());
        QCOMPARE(entries[3]->text(), QStringLiteral("終了"));
        // 終了 has no shortcut, unlike the two recipe commands.
        QVERIFY(entries[3]->shortcut().isEmpty());
        for (QAction* entry : entries) QVERIFY(entry->isEnabled());
    }

    void quitInTheMenuClosesAsTheButtonDoes() {
        Register(photo, QPoint(100, 80), QPoint(180, 120));
        // QuitAction hides the window and frees the station, as Button5 does.
        Trigger("QuitAction");
        QVERIFY(!form->isVisible());
        QVERIFY(form->station() == nullptr);
    }

    // The menu bar sits above the client area, which keeps its size and every control the
    // place and size it has always had, also once a recipe is open.
    void controlsKeepTheirPlacesInTheClientArea() {
        QWidget* client = form->centralWidget();
        const int menuHeight = form->menuBar()->height();
        QVERIFY(menuHeight > 0);
        QCOMPARE(form->menuBar()->geometry(), QRect(0, 0, 681, menuHeight));
        QCOMPARE(client->geometry(), QRect(0, menuHeight, 681, 410));
        QCOMPARE(form->size(), QSize(681, 410 + menuHeight));
        QCOMPARE(form->windowTitle(), QStringLiteral("Form1"));
        // Maps each widget's origin into the client area, so places are checked against it and not
        // against the window with its menu bar.
        const auto inClient = [client](QWidget* widget) {
            return QRect(widget->mapTo(client, QPoint(0, 0)), widget->size());
        };
        const QList<std::pair<const char*, QRect>> placed = {
            {"Image1", QRect(8, 98, 320, 240)},   {"Image2", QRect(344, 98, 320, 240)},
            {"Label1", QRect(8, 25, 656, 51)},    {"Button1", QRect(165, 344, 75, 49)},
            {"Button2", QRect(344, 344, 89, 49)}, {"Button3", QRect(589, 344, 75, 50)},
            {"Button4", QRect(256, 344, 72, 50)}, {"Edit1", QRect(543, 346, 40, 21)},
            {"Edit2", QRect(542, 373, 41, 21)},   {"Button5", QRect(8, 344, 72, 48)},
        };
        // The other labels size themselves to their text.
        const QList<std::pair<const char*, QPoint>> labels = {
            {"Label2", QPoint(344, 82)}, {"Label3", QPoint(445, 350)}, {"Label4", QPoint(445, 377)},
            {"Label5", QPoint(8, 6)},    {"Label6", QPoint(8, 82)},
        };
        // Checked once before and once after a recipe is opened, which must not move or resize
        // anything.
        const auto verify = [&] {
            for (const auto& [name, rect] : placed) QCOMPARE(inClient(Child<QWidget>(name)), rect);
            for (const auto& [name, at] : labels)
                QCOMPARE(inClient(Label(name)), QRect(at, Label(name)->sizeHint()));
            QCOMPARE(client->geometry(), QRect(0, menuHeight, 681, 410));
        };
        verify();
        QCOMPARE(Label("Label3")->text(), QStringLiteral("判定基準(1～100)"));
        QCOMPARE(Label("Label4")->text(), QStringLiteral("検索品質(1～100)"));

        QTemporaryDir folder;
        const QString recipe = folder.filePath(QStringLiteral("places.kensa"));
        Register(photo, QPoint(100, 80), QPoint(180, 120));
        SaveRecipe(recipe);
        Click("Button4");
        OpenRecipe(recipe);
        QVERIFY(messages.isEmpty());
        verify();
    }

    // Before a registration there is nothing to save: a message says so, and no dialog opens.
    void saveBeforeARegistrationIsRefused() {
        const QStringList refusal{
            QStringLiteral("まだ何も登録されていません。レシピを保存する前に検査枠を登録してください。")};
        // No dialog is queued: the refusal must come before any dialog, as UnexpectedDialogs 0
        // confirms.
        Trigger("SaveRecipeAction");
        QCOMPARE(messages, refusal);
        Load(photo);
        Drag(View("Image2"), QPoint(100, 80), QPoint(180, 120));  // drawn, not registered
        Trigger("SaveRecipeAction");
        QCOMPARE(messages, refusal);

        // Ctrl+S is the same command.
        form->activateWindow();
        // The shortcut reaches the action only once the window is active.
        QVERIFY(QTest::qWaitForWindowActive(form.get()));
        {
            ModalAnswerer answerer;
            QTest::keyClick(form.get(), Qt::Key_S, Qt::ControlModifier);
            QCOMPARE(answerer.Messages(), refusal);
            QCOMPARE(answerer.UnexpectedDialogs(), 0);
        }
        // A registration undone by a reset leaves nothing either.
        Click("Button2");
        // Button2 just registered the frame drawn earlier; this reset undoes the registration, so
        // saving is refused again.
        Click("Button4");
        Trigger("SaveRecipeAction");
        QCOMPARE(messages, refusal);
    }

    // The strictness saved is the one in the boxes, refused as "検査" refuses it.
    void saveRefusesStrictnessOutsideTheRange() {
        QTemporaryDir folder;
        Register(photo, QPoint(100, 80), QPoint(180, 120));
        Edit("Edit1")->setText(QStringLiteral("101"));
        Trigger("SaveRecipeAction");
        QCOMPARE(messages, QStringList{QStringLiteral("判定基準は 1 から 100 までの整数で入力してください。")});
        QCOMPARE(form->focusWidget(), Edit("Edit1"));
        QCOMPARE(Edit("Edit1")->selectedText(), QStringLiteral("101"));
        Edit("Edit1")->setText(QStringLiteral("50"));
        // The full-width ０ is 0 and is refused for 検索品質, after 判定基準 was made valid.
        Edit("Edit2")->setText(QStringLiteral("０"));
        Trigger("SaveRecipeAction");
        QCOMPARE(messages, QStringList{QStringLiteral("検索品質は 1 から 100 までの整数で入力してください。")});

        Edit("Edit1")->setText(QStringLiteral("65"));
        // The full-width ７５ is saved as 75.
        Edit("Edit2")->setText(QStringLiteral("７５"));
        const QString path = folder.filePath(QStringLiteral("strict.kensa"));
        SaveRecipe(path);
        QVERIFY(messages.isEmpty());
        const kensa::Recipe saved = kensa::ReadRecipe(path.toStdString());
        QCOMPARE(saved.slotList.size(), size_t(1));
        QCOMPARE(saved.slotList[0].quality, 75);
        QCOMPARE(saved.slotList[0].judgement, 65);
    }

    // Both dialogs offer Kensa recipes; Ctrl+O and Ctrl+S open them. Cancelled, they do nothing.
    void recipeDialogsOfferKensaRecipes() {
        QTemporaryDir folder;
        Register(photo, QPoint(100, 80), QPoint(180, 120));
        QStringList names;
        QStringList filters;
        QStringList suffixes;
        QList<bool> saving;
        bool nonNative = true;
        ModalAnswerer answerer;
        answerer.InspectFileDialogs([&](QFileDialog* dialog) {
            names << dialog->objectName();
            filters << dialog->nameFilters();
            suffixes << dialog->defaultSuffix();
            saving << (dialog->acceptMode() == QFileDialog::AcceptSave);
            nonNative = nonNative && dialog->testOption(QFileDialog::DontUseNativeDialog);
            // Each dialog is pointed at the empty temporary folder, which must still be empty
            // afterwards since both dialogs are cancelled.
            dialog->setDirectory(folder.path());
        });
        // Two cancels, one for the open dialog from Ctrl+O and one for the save dialog from
        // Ctrl+S.
        answerer.ChooseFile(QString());
        answerer.ChooseFile(QString());
        form->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(form.get()));
        QTest::keyClick(form.get(), Qt::Key_O, Qt::ControlModifier);
        form->activateWindow();  // back from the dialog
        QVERIFY(QTest::qWaitForWindowActive(form.get()));
        QTest::keyClick(form.get(), Qt::Key_S, Qt::ControlModifier);
        QCOMPARE(answerer.PendingFiles(), 0);
        QCOMPARE(answerer.UnexpectedDialogs(), 0);
        QVERIFY(answerer.Messages().isEmpty());
        QCOMPARE(names, (QStringList{QStringLiteral("OpenRecipeDialog1"), QStringLiteral("SaveRecipeDialog1")}));
        const QString recipes = QStringLiteral("Kensa レシピ (*.kensa)");
        QCOMPARE(filters, (QStringList{recipes, recipes}));
        // Only the save dialog adds a default suffix.
        QCOMPARE(suffixes, (QStringList{QString(), QStringLiteral("kensa")}));
        QCOMPARE(saving, (QList<bool>{false, true}));
        QVERIFY(nonNative);
        QCOMPARE(form->findChild<QFileDialog*>(), nullptr);
        // Nothing was written and the banner is unchanged: cancelling did nothing.
        QVERIFY(QDir(folder.path()).isEmpty());
        QCOMPARE(Label("Label1")->text(), kBannerWaitingForInspection);
    }

    // Register, save, reset, open, load the same part and inspect: the same verdict and numbers
    // as after the registration itself.
    void recipeRoundTripInspectsAsTheRegistrationDid() {
        QTemporaryDir folder;
        Load(photo);
        Drag(View("Image1"), QPoint(20, 20), QPoint(120, 100));  // window at picture (200, 160)
        Drag(View("Image2"), QPoint(100, 80), QPoint(180, 120));
        Click("Button2");
        QCOMPARE(Record().referenceWindow, Rect(200, 160, 519, 399));
        const Bitmap24 registeredWindow = View("Image2")->picture();
        const BoundRect registeredView = Engine().Picture().viewWindow;
        const QString frameText = Label("Label2")->text();
        const QString windowText = Label("Label6")->text();
        Edit("Edit1")->setText(QStringLiteral("60"));
        Edit("Edit2")->setText(QStringLiteral("70"));
        // (340, 260) is the frame centre in the picture: the window at (200, 160) plus (140, 100).
        const QString part =
            pictures.Write(TestPictures::PhotographMoved(QPointF(340, 260), 4.0, QPointF(6, 4)),
                           QStringLiteral("part-for-recipe.bmp"));
        Load(part);
        Click("Button3");
        const QString banner = Label("Label1")->text();
        QVERIFY2(banner.startsWith(QStringLiteral("OK  ")), qPrintable(banner));
        const QString pose = Label("Label1")->toolTip();
        // The results are copied now to compare with the inspection after the recipe has been
        // reopened.
        const auto results = Record().results;

        // Saved under a name without the suffix: the dialog adds it.
        const QString name = folder.filePath(QStringLiteral("motorcycle"));
        SaveRecipe(name);
        QVERIFY(messages.isEmpty());
        const QString recipe = name + QStringLiteral(".kensa");
        QVERIFY(QFileInfo::exists(recipe));
        QVERIFY(!QFileInfo::exists(name));

        Click("Button4");
        // The boxes are set back to 50, so 60 and 70 afterwards can only come from the recipe.
        Edit("Edit1")->setText(QStringLiteral("50"));
        Edit("Edit2")->setText(QStringLiteral("50"));
        OpenRecipe(recipe);
        QVERIFY(messages.isEmpty());
        QCOMPARE(Label("Label1")->text(), kBannerWaitingForInspection);
        QCOMPARE(Label("Label1")->palette().color(QPalette::WindowText), QColor(255, 255, 255));
        QCOMPARE(Label("Label5")->text(), recipe);
        QCOMPARE(Label("Label5")->toolTip(), recipe);
        QCOMPARE(Label("Label2")->text(), frameText);
        QCOMPARE(Label("Label6")->text(), windowText);
        QCOMPARE(Edit("Edit1")->text(), QStringLiteral("60"));
        QCOMPARE(Edit("Edit2")->text(), QStringLiteral("70"));
        QVERIFY(Button("Button1")->isEnabled());
        QVERIFY(!Button("Button2")->isEnabled());
        QVERIFY(Button("Button3")->isEnabled());
        QVERIFY(Button("Button4")->isEnabled());
        QCOMPARE(form->focusWidget(), Button("Button3"));
        // The registration picture: the reference window as registered, with its frame; the
        // rest of the picture is black.
        QCOMPARE(View("Image2")->picture(), registeredWindow);
        QCOMPARE(Engine().Picture().viewWindow, registeredView);
        const Bitmap24 source = Engine().Picture().source;
        QCOMPARE(source.Width(), 640);
        QCOMPARE(source.Height(), 480);
        // Only the registered window (200, 160)-(519, 399) comes back from the recipe; the pixels
        // just outside its corners are black.
        QCOMPARE(Cut(source, 200, 160), Cut(TestPictures::ToBitmap(QImage(photo)), 200, 160));
        QCOMPARE(source.Pixel(199, 159), kensa::kBlack);
        QCOMPARE(source.Pixel(520, 400), kensa::kBlack);
        QCOMPARE(View("Image1")->picture().Pixel(registeredView.X1, registeredView.Y1), kYellowPixel);
        // (50, 40) in the view is (100, 80) in the picture at half scale, outside the window, and
        // therefore black.
        QCOMPARE(View("Image1")->picture().Pixel(50, 40), kensa::kBlack);
        SaveGrab(QStringLiteral("window-recipe-opened.png"));

        Load(part);
        QVERIFY(messages.isEmpty());
        QCOMPARE(form->focusWidget(), Button("Button3"));
        Click("Button3");
        QVERIFY(messages.isEmpty());
        // Compared up to タクト, since the time is not the same from run to run.
        QCOMPARE(Label("Label1")->text().section(QStringLiteral("タクト"), 0, 0),
                 banner.section(QStringLiteral("タクト"), 0, 0));
        QCOMPARE(Label("Label1")->toolTip(), pose);
        QCOMPARE(Record().results, results);
        VerifyButtonsAfterInspection();

        // The recipe's own picture is inspected too: the pattern where it was registered.
        Click("Button4");
        OpenRecipe(recipe);
        Click("Button3");
        // The recipe's own picture has the pattern at (340, 260), untilted and with correlation 1.
        QCOMPARE(Label("Label1")->toolTip(),
                 QStringLiteral("精密位置 X: 340.000  Y: 260.000   傾き(度): 0.000   相関値: 1.00000"));
    }

    // A recipe that cannot be opened is reported with the file and the reason, in Japanese;
    // everything on display and in the station stays as it was.
    void damagedRecipeIsRefusedAndChangesNothing_data() {
        QTest::addColumn<QString>("damage");
        QTest::addColumn<QString>("reason");
        // A reason ending in （ is only the start of the message, the rest being the parser's
        // detail.
        QTest::newRow("cut short") << QStringLiteral("cut") << QStringLiteral("レシピが完全な JSON ではありません（");
        QTest::newRow("a value out of range")
            << QStringLiteral("quality")
            << QStringLiteral("スロット 1 の \"quality\" の値 500 が 1～100 の範囲の外です。");
        QTest::newRow("a frame registration does not make")
            << QStringLiteral("frame")
            << QStringLiteral("スロット 1: 検査枠 (101, 80)-(181, 120) は、枠位置登録が整えた 320 x 240 "
                              "の基準枠の検査枠ではありません。");
        QTest::newRow("a window outside the picture")
            << QStringLiteral("window")
            << QStringLiteral("スロット 1: (400, 160) の 320 x 240 の基準枠が 640 x 480 の画像からはみ出します。");
        QTest::newRow("no recipe") << QStringLiteral("empty object")
                                   << QStringLiteral("Kensa のレシピではありません（形式の版 \"kensa_recipe\" がありません）。");
        // A BMP file is not JSON either, so it fails like a file cut short.
        QTest::newRow("a picture") << QStringLiteral("picture") << QStringLiteral("レシピが完全な JSON ではありません（");
        QTest::newRow("missing") << QStringLiteral("missing") << QStringLiteral("ファイルが存在しません。");
    }
    void damagedRecipeIsRefusedAndChangesNothing() {
        QFETCH(QString, damage);
        QFETCH(QString, reason);
        QTemporaryDir folder;
        const QString good = folder.filePath(QStringLiteral("good.kensa"));
        Register(photo, QPoint(100, 80), QPoint(180, 120));
        SaveRecipe(good);
        QVERIFY(messages.isEmpty());

        QFile file(good);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray text = file.readAll();
        file.close();
        QJsonObject json = QJsonDocument::fromJson(text).object();
        QJsonArray slotArray = json[QStringLiteral("slots")].toArray();
        QJsonObject slot = slotArray[0].toObject();
        // Confirms the saved slot holds the frame as drawn, (100, 80)-(180, 120), before the edits
        // below change it.
        QCOMPARE(slot[QStringLiteral("frame")].toArray(), (QJsonArray{100, 80, 180, 120}));
        QByteArray damaged;
        // Half the bytes leave the JSON unfinished.
        if (damage == QLatin1String("cut")) damaged = text.left(text.size() / 2);
        if (damage == QLatin1String("empty object")) damaged = "{}";
        if (damage == QLatin1String("picture")) {
            QFile picture(photo);
            QVERIFY(picture.open(QIODevice::ReadOnly));
            damaged = picture.readAll();
        }
        if (damage == QLatin1String("quality")) slot[QStringLiteral("quality")] = 500;
        if (damage == QLatin1String("frame")) slot[QStringLiteral("frame")] = QJsonArray{101, 80, 181, 120};
        if (damage == QLatin1String("window")) slot[QStringLiteral("reference_window")] = QJsonArray{400, 160};
        // Only the edits to the JSON leave damaged empty; the edited slot is then put back into
        // the array and the array into the object.
        if (damaged.isEmpty()) {
            slotArray[0] = slot;
            json[QStringLiteral("slots")] = slotArray;
            damaged = QJsonDocument(json).toJson();
        }
        const QString path = folder.filePath(QStringLiteral("damaged.kensa"));
        // For the missing case no file is written at all.
        if (damage != QLatin1String("missing")) {
            QFile out(path);
            QVERIFY(out.open(QIODevice::WriteOnly));
            QCOMPARE(out.write(damaged), damaged.size());
        }

        // A state with something to lose: another picture inspected, a new frame drawn.
        Load(otherScene);
        // Inspecting the other scene and drawing a new frame give the window something that a
        // failed open could lose.
        Click("Button3");
        Drag(View("Image2"), QPoint(30, 30), QPoint(90, 60));
        Edit("Edit2")->setText(QStringLiteral("42"));
        // The pointer is kept to check that the station afterwards is the same object and was not
        // replaced.
        const kensa::InspectionStation* station = form->station();
        const SlotRecord record = Record();
        const Bitmap24 image1 = View("Image1")->picture();
        const Bitmap24 image2 = View("Image2")->picture();
        const Bitmap24 source = Engine().Picture().source;
        QStringList texts;
        QList<bool> enabled;
        // Takes label texts and tooltips, box texts and button states, so the state before and
        // after the open can be compared in one step.
        const auto snapshot = [&] {
            QStringList t;
            for (const char* name : {"Label1", "Label2", "Label5", "Label6"})
                t << Label(name)->text() << Label(name)->toolTip();
            t << Edit("Edit1")->text() << Edit("Edit2")->text();
            QList<bool> e;
            for (const char* name : {"Button1", "Button2", "Button3", "Button4", "Button5"})
                e << Button(name)->isEnabled();
            return std::pair(t, e);
        };
        std::tie(texts, enabled) = snapshot();

        if (damage == QLatin1String("missing")) {
            // The dialog takes only a file that is there; this one went after it was chosen.
            ModalAnswerer answerer;
            // The answerer still collects the message box that openRecipe shows.
            form->openRecipe(path);
            messages = answerer.Messages();
        } else {
            OpenRecipe(path);
        }
        QCOMPARE(messages.size(), 1);
        const QString opening = QStringLiteral("レシピファイル「%1」を開けません。\n").arg(path);
        QVERIFY2(messages.first().startsWith(opening + reason), qPrintable(messages.first()));
        // A reason without the trailing （ is the whole rest of the message and is compared
        // exactly.
        if (!reason.endsWith(QStringLiteral("（"))) QCOMPARE(messages.first(), opening + reason);

        QCOMPARE(form->station(), station);
        QVERIFY(Fields(Record()) == Fields(record));
        QCOMPARE(View("Image1")->picture(), image1);
        QCOMPARE(View("Image2")->picture(), image2);
        QCOMPARE(Engine().Picture().source, source);
        QCOMPARE(snapshot(), std::pair(texts, enabled));
        // The window goes on: the new frame registers.
        Click("Button2");
        // The frame drawn before the failed open registers without a message.
        QVERIFY(messages.isEmpty());
        QCOMPARE(Label("Label1")->text(), kBannerWaitingForInspection);
    }

    // The window inspects with one pattern; a recipe of several slots or of a barcode is for
    // kensa-cli, and the window says so and stays as it was.
    void recipeTheWindowCannotInspectWithIsRefused_data() {
        QTest::addColumn<bool>("barcode");
        QTest::newRow("two pattern slots") << false;
        QTest::newRow("a barcode slot") << true;
    }
    void recipeTheWindowCannotInspectWithIsRefused() {
        QFETCH(bool, barcode);
        QTemporaryDir folder;
        const QString path = folder.filePath(QStringLiteral("line.kensa"));
        // The recipe the window cannot use is built with the library's Inspector, without the
        // window.
        kensa::Inspector inspector;
        inspector.SetThreadCount(2);
        inspector.UsePicture(TestPictures::ToBitmap(QImage(photo)), "photo");
        if (barcode) {
            kensa::BarcodeSettings label;
            label.region = {20, 20, 200, 100};
            label.expected = "AB12";
            inspector.RegisterBarcode(label);
        } else {
            // Two pattern slots with the same frame: AddSlot makes the second before it is
            // registered.
            inspector.SetInspectionFrame({100, 80}, {180, 120});
            inspector.Register();
            inspector.AddSlot();
            inspector.SetInspectionFrame({100, 80}, {180, 120});
            inspector.Register();
        }
        kensa::SaveRecipe(inspector, path.toStdString());

        Register(photo, QPoint(100, 80), QPoint(180, 120));
        const kensa::InspectionStation* station = form->station();
        const Bitmap24 image2 = View("Image2")->picture();
        OpenRecipe(path);
        const QString expected =
            barcode ? QStringLiteral("レシピファイル「%1」はこのウィンドウでは開けません。\n"
                                     "このレシピのスロットはバーコードを読みますが、このウィンドウはバーコードを"
                                     "読みません。このレシピでの検査は kensa-cli でできます。")
                    : QStringLiteral("レシピファイル「%1」はこのウィンドウでは開けません。\n"
                                     "このウィンドウは 1 つのパターンで検査しますが、このレシピにはスロットが 2 "
                                     "個あります。このレシピでの検査は kensa-cli でできます。");
        QCOMPARE(messages, QStringList{expected.arg(path)});
        // The refused recipe leaves the same station and the same picture on display.
        QCOMPARE(form->station(), station);
        QCOMPARE(View("Image2")->picture(), image2);
        QCOMPARE(Label("Label5")->text(), photo);
        QCOMPARE(Label("Label1")->text(), kBannerWaitingForInspection);
    }

    // A file that is there already is replaced only when the operator says so; a name with
    // another ending gets ".kensa", and the file that then names is asked about too.
    void savingOverARecipeAsksFirst() {
        // Every name here lies in this temporary folder, which is removed at the end of the test.
        QTemporaryDir folder;
        const auto savedQuality = [](const QString& path) {
            return kensa::ReadRecipe(path.toStdString()).slotList.at(0).quality;
        };
        Register(photo, QPoint(100, 80), QPoint(180, 120));
        const QString line = folder.filePath(QStringLiteral("line.kensa"));
        Edit("Edit2")->setText(QStringLiteral("70"));
        SaveRecipe(line);
        QVERIFY(messages.isEmpty());
        Edit("Edit2")->setText(QStringLiteral("80"));
        SaveRecipe(line);
        QCOMPARE(messages.size(), 1);  // the dialog's question, answered yes
        QCOMPARE(savedQuality(line), 80);

        // line.v2 has another ending, so the dialog saves line.v2.kensa and never a file named
        // line.v2.
        const QString other = folder.filePath(QStringLiteral("line.v2"));
        SaveRecipe(other);
        QVERIFY(messages.isEmpty());
        QVERIFY(!QFileInfo::exists(other));
        const QString recipe = other + QStringLiteral(".kensa");
        QCOMPARE(savedQuality(recipe), 80);
        Edit("Edit2")->setText(QStringLiteral("90"));
        {
            ModalAnswerer answerer;
            // Answering no to the replace question makes the dialog ask for a name again, and the
            // queued empty path cancels that.
            answerer.AnswerQuestions(QMessageBox::No);
            answerer.ChooseFile(other);
            answerer.ChooseFile(QString());  // asked again for a name: cancelled
            Action("SaveRecipeAction")->trigger();
            QCOMPARE(answerer.Messages(),
                     QStringList{QStringLiteral("%1 はすでにあります。\n置き換えますか?").arg(recipe)});
            QCOMPARE(answerer.PendingFiles(), 0);
        }
        // The quality stays 80: nothing was written after the no.
        QCOMPARE(savedQuality(recipe), 80);
        // Through Trigger the question is answered yes this time, so 90 replaces the file.
        SaveRecipe(other);
        QCOMPARE(messages.size(), 1);
        QCOMPARE(savedQuality(recipe), 90);
        // Exactly two files: nothing without the .kensa ending was ever written.
        QCOMPARE(QDir(folder.path()).entryList(QDir::Files),
                 (QStringList{QStringLiteral("line.kensa"), QStringLiteral("line.v2.kensa")}));
    }
};

int RunWindowTests(int argc, char** argv) {
    WindowTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "WindowTest.moc"
