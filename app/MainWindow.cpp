#include "app/MainWindow.h"

#include <QAction>
#include <QCloseEvent>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QMimeData>
#include <QPushButton>
#include <QScreen>
#include <QTimer>
#include <QUrl>
#include <QVBoxLayout>

#include "app/ErrorMessages.h"
#include "app/KensaApplication.h"
#include "app/LineMonitor.h"
#include "app/PictureView.h"
#include "app/VerdictDisplay.h"
#include "bitmap/BitmapUtils.h"
#include <kensa/Errors.h>
#include <kensa/RecipeFile.h>
#include "operator/OperatorLogic.h"
#include "engine/tables/PolarTables.h"
#include "engine/refinement/PoseRefinement.h"
#include "operator/PoseText.h"
#include "platform/BitmapImage.h"
#include "platform/QtMessagePump.h"
#include "station/StationRecipe.h"

using kensa::BoundRect;

namespace {

constexpr int kClientWidth = 681;
constexpr int kClientHeight = 410;
constexpr int kTimerIntervalMs = 100;
using kensa::kViewHeight;
using kensa::kViewWidth;

const QColor kWhite(255, 255, 255);
const QColor kYellow(255, 255, 0);
const QColor kRed(255, 0, 0);

const QString kBannerWaitingForFrame = QStringLiteral("検査枠設定待");
const QString kBannerWaitingForInspection = QStringLiteral("検査待");
const QString kBannerInspecting = QStringLiteral("判定中・・・");
const QString kFileLabelEmpty = QStringLiteral("File : ");
const QString kFrameLabelEmpty = QStringLiteral("枠位置 : ");
const QString kSizeMismatch = QStringLiteral("画像のサイズが違います！！");
const QString kNothingToRegister =
    QStringLiteral("登録する画像がありません。先に画像を読み込んでください。");
const char* const kJudgementRange = QT_TRANSLATE_NOOP(
    "MainWindow", "Enter a whole number from %1 to %2 for the judgement threshold.");
const char* const kQualityRange =
    QT_TRANSLATE_NOOP("MainWindow", "Enter a whole number from %1 to %2 for the search quality.");
const char* const kBelowJudgement = QT_TRANSLATE_NOOP(
    "MainWindow", "The pattern was found, but its judgement value %1 is below the judgement threshold.");
const char* const kNothingToSave = QT_TRANSLATE_NOOP(
    "MainWindow", "Nothing is registered yet. Register an inspection frame before saving a recipe.");
const char* const kRecipeOfSeveralSlots = QT_TRANSLATE_NOOP(
    "MainWindow",
    "The recipe file %1 cannot be opened in this window.\nThe window inspects with one pattern, "
    "and this recipe has %2 slots; kensa-cli inspects with it.");
const char* const kRecipeOfABarcode = QT_TRANSLATE_NOOP(
    "MainWindow",
    "The recipe file %1 cannot be opened in this window.\nIts slot reads a barcode, which the "
    "window does not; kensa-cli inspects with it.");

QPolygon Outline(const BoundRect& r) {
    return QPolygon(
        {QPoint(r.X1, r.Y1), QPoint(r.X2, r.Y1), QPoint(r.X2, r.Y2), QPoint(r.X1, r.Y2)});
}

// Widgets carry the object names they have always had; tests and tools find them by these.
template <class T>
T* Named(T* object, const char* name) {
    object->setObjectName(QLatin1String(name));
    return object;
}

// Labels other than the banner size themselves to their text.
void SetLabelText(QLabel* label, const QString& text) {
    label->setText(text);
    label->adjustSize();
}

// The files among what is dragged onto the window, in the order given.
QStringList LocalFiles(const QMimeData* data) {
    QStringList files;
    if (!data || !data->hasUrls()) return files;
    for (const QUrl& url : data->urls())
        if (url.isLocalFile()) files << url.toLocalFile();
    return files;
}

QFont WindowFont() {
    QFont font;
    font.setFamilies(
        {QStringLiteral("Tahoma"), QStringLiteral("DejaVu Sans"), QStringLiteral("IPAGothic")});
    font.setPixelSize(11);
    return font;
}

// The sub-pixel pose after an OK inspection, for the banner's tooltip: thousandths of a pixel
// and a degree, the correlation on the engine's scale. Empty when there is nothing to refine.
const QString kRefinedPoseTip = QStringLiteral("精密位置 X: %1  Y: %2   傾き(度): %3   相関値: %4");
using kensa::kCorrelationDecimals;
using kensa::kPoseDecimals;

QString DecimalQText(double value, int digits) {
    return QString::fromStdString(kensa::DecimalText(value, digits));
}

QString RefinedPoseText(const kensa::InspectionStation& inspector) {
    const kensa::RefinedPose pose = inspector.RefineLastPose();
    if (!pose.valid) return {};
    return kRefinedPoseTip.arg(DecimalQText(pose.x, kPoseDecimals),
                               DecimalQText(pose.y, kPoseDecimals),
                               DecimalQText(pose.tiltDeg, kPoseDecimals),
                               DecimalQText(pose.correlation, kCorrelationDecimals));
}

// The station the recipe in `path` sets up; what is wrong in the recipe is named as
// kensa::OpenRecipe names it.
std::unique_ptr<kensa::InspectionStation> OpenedStation(const std::string& path, const kensa::Recipe& recipe) {
    try {
        return kensa::StationFromRecipe(recipe);
    } catch (const kensa::Error& error) {
        throw kensa::RecipeError(path, error.what());
    }
}

}  // namespace

MainWindow::MainWindow(QWidget* parent) : QMainWindow(parent) {
    setObjectName(QStringLiteral("Form1"));
    setWindowTitle(QStringLiteral("Form1"));
    setFont(WindowFont());
    clientArea = Named(new QWidget(this), "ClientArea");
    setCentralWidget(clientArea);
    createWidgets();
    placeWidgets();
    createActions();
    createMenus();
    connectSignals();
    prepareLookupTables();
    // The client area keeps its size; the menu bar comes on top of it.
    resize(kClientWidth, kClientHeight + menuBar()->sizeHint().height());
}

MainWindow::~MainWindow() { releaseAll(); }

// ---- Layout --------------------------------------------------------------------------------

void MainWindow::createLineMenu() {
    QMenu* line = Named(menuBar()->addMenu(tr("Line")), "LineMenu");
    QAction* monitor = line->addAction(tr("Line Monitor…"), this, &MainWindow::onLineMonitorTriggered);
    monitor->setObjectName(QStringLiteral("LineMonitorAction"));
}

void MainWindow::createWidgets() {
    QWidget* client = clientArea;
    pictureView = Named(new PictureView(client), "Image1");
    referenceView = Named(new PictureView(client), "Image2");
    bannerLabel = Named(new QLabel(kBannerWaitingForFrame, client), "Label1");
    frameLabel = Named(new QLabel(QStringLiteral("検査枠"), client), "Label2");
    judgementLabel = Named(new QLabel(QStringLiteral("判定基準(1～100)"), client), "Label3");
    qualityLabel = Named(new QLabel(QStringLiteral("検索品質(1～100)"), client), "Label4");
    fileLabel = Named(new QLabel(QStringLiteral("File"), client), "Label5");
    referenceWindowLabel = Named(new QLabel(QStringLiteral("基準枠"), client), "Label6");
    loadButton = Named(new QPushButton(QStringLiteral("画像読込"), client), "Button1");
    registerButton = Named(new QPushButton(QStringLiteral("枠位置登録"), client), "Button2");
    inspectButton = Named(new QPushButton(QStringLiteral("検査"), client), "Button3");
    resetButton = Named(new QPushButton(QStringLiteral("リセット"), client), "Button4");
    judgementEdit = Named(new QLineEdit(QStringLiteral("50"), client), "Edit1");
    qualityEdit = Named(new QLineEdit(QStringLiteral("50"), client), "Edit2");
    quitButton = Named(new QPushButton(QStringLiteral("終了"), client), "Button5");
    idleTimer = Named(new QTimer(this), "Timer1");

    MakeBanner(bannerLabel);

    registerButton->setEnabled(false);
    inspectButton->setEnabled(false);
    resetButton->setEnabled(false);
    // Return and Enter press the focused button, as Space does; outside a dialog Qt's buttons
    // take them only when they are auto-default.
    for (QPushButton* button : {loadButton, registerButton, inspectButton, resetButton, quitButton})
        button->setAutoDefault(true);

    // A picture dropped anywhere on the window is loaded, the edit boxes included, which would
    // otherwise take the dropped file's name as text.
    setAcceptDrops(true);
    judgementEdit->setAcceptDrops(false);
    qualityEdit->setAcceptDrops(false);

    idleTimer->setInterval(kTimerIntervalMs);
}

void MainWindow::placeWidgets() {
    pictureView->setGeometry(8, 98, kViewWidth, kViewHeight);
    referenceView->setGeometry(344, 98, kViewWidth, kViewHeight);
    bannerLabel->setGeometry(8, 25, 656, 51);
    frameLabel->setGeometry(344, 82, 36, 13);
    judgementLabel->setGeometry(445, 350, 92, 13);
    qualityLabel->setGeometry(445, 377, 92, 13);
    fileLabel->setGeometry(8, 6, 16, 13);
    referenceWindowLabel->setGeometry(8, 82, 36, 13);
    for (QLabel* label : {frameLabel, judgementLabel, qualityLabel, fileLabel, referenceWindowLabel}) label->adjustSize();
    loadButton->setGeometry(165, 344, 75, 49);
    registerButton->setGeometry(344, 344, 89, 49);
    inspectButton->setGeometry(589, 344, 75, 50);
    resetButton->setGeometry(256, 344, 72, 50);
    judgementEdit->setGeometry(543, 346, 40, 21);
    qualityEdit->setGeometry(542, 373, 41, 21);
    quitButton->setGeometry(8, 344, 72, 48);

    setTabOrder(loadButton, registerButton);
    setTabOrder(registerButton, inspectButton);
    setTabOrder(inspectButton, resetButton);
    setTabOrder(resetButton, judgementEdit);
    setTabOrder(judgementEdit, qualityEdit);
    setTabOrder(qualityEdit, quitButton);
}

void MainWindow::createActions() {
    openRecipeAction = Named(new QAction(tr("&Open Recipe..."), this), "OpenRecipeAction");
    openRecipeAction->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_O));
    saveRecipeAction = Named(new QAction(tr("&Save Recipe..."), this), "SaveRecipeAction");
    saveRecipeAction->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_S));
    quitAction = Named(new QAction(tr("&Quit"), this), "QuitAction");
}

void MainWindow::createMenus() {
    menuBar()->setObjectName(QStringLiteral("MainMenu1"));
    QMenu* fileMenu = Named(menuBar()->addMenu(tr("&File")), "FileMenu");
    fileMenu->addAction(openRecipeAction);
    fileMenu->addAction(saveRecipeAction);
    fileMenu->addSeparator();
    fileMenu->addAction(quitAction);
    createLineMenu();
}

void MainWindow::connectSignals() {
    connect(loadButton, &QPushButton::clicked, this, &MainWindow::onLoadClicked);
    connect(registerButton, &QPushButton::clicked, this, &MainWindow::onRegisterClicked);
    connect(inspectButton, &QPushButton::clicked, this, &MainWindow::onInspectClicked);
    connect(resetButton, &QPushButton::clicked, this, &MainWindow::onResetClicked);
    connect(quitButton, &QPushButton::clicked, this, &MainWindow::onQuitClicked);
    connect(openRecipeAction, &QAction::triggered, this, &MainWindow::onOpenRecipeTriggered);
    connect(saveRecipeAction, &QAction::triggered, this, &MainWindow::onSaveRecipeTriggered);
    connect(quitAction, &QAction::triggered, this, &MainWindow::onQuitClicked);
    connect(pictureView, &PictureView::pressed, this, &MainWindow::onPictureViewPressed);
    connect(pictureView, &PictureView::moved, this, &MainWindow::onPictureViewMoved);
    connect(pictureView, &PictureView::released, this, &MainWindow::onPictureViewReleased);
    connect(referenceView, &PictureView::pressed, this, &MainWindow::onReferenceViewPressed);
    connect(referenceView, &PictureView::moved, this, &MainWindow::onReferenceViewMoved);
    connect(referenceView, &PictureView::released, this, &MainWindow::onReferenceViewReleased);
    connect(idleTimer, &QTimer::timeout, this, &MainWindow::onIdleTimer);
}

// ---- Life of the window ---------------------------------------------------------------------

void MainWindow::showEvent(QShowEvent* event) {
    if (!shown) {
        shown = true;
        if (QScreen* desktop = screen())
            move(desktop->availableGeometry().center() - rect().center());
        startSession();
    }
    QWidget::showEvent(event);
}

void MainWindow::closeEvent(QCloseEvent* event) {
    if (inspecting) {
        closeRequested = true;
        event->ignore();
        return;
    }
    endSession();
    event->accept();
}

void MainWindow::prepareLookupTables() { kensa::PreparePolarTables(); }

void MainWindow::startSession() {
    pictureView->picture().SetSize(kViewWidth, kViewHeight, kensa::kWhite);
    referenceView->picture() = pictureView->picture();
    viewPicture = std::make_unique<kensa::Bitmap24>(kViewWidth, kViewHeight);
    inspector = std::make_unique<kensa::InspectionStation>();
    inspector->SetPictureReader(&pictureReader);
    inspector->SetMessagePump(kensa::MakeQtMessagePump());
    resetData();
    idleTimer->start();
}

void MainWindow::endSession() {
    idleTimer->stop();
    releaseAll();
}

void MainWindow::releaseAll() {
    inspector.reset();
    viewPicture.reset();
}

void MainWindow::onIdleTimer() {}

void MainWindow::onLineMonitorTriggered() {
    if (!lineMonitor) lineMonitor = std::make_unique<LineMonitor>();
    lineMonitor->show();
    lineMonitor->raise();
    lineMonitor->activateWindow();
}

kensa::SlotRecord& MainWindow::workingRecord() { return inspector->WorkingRecord(); }

// ---- Reset and close ------------------------------------------------------------------------

void MainWindow::resetData() {
    inspector->ResetSlots();
    showFreshState();
}

void MainWindow::showFreshState() {
    setBanner(kBannerWaitingForFrame, kWhite);
    SetLabelText(fileLabel, kFileLabelEmpty);
    fileLabel->setToolTip({});
    SetLabelText(frameLabel, kFrameLabelEmpty);
    registerButton->setEnabled(false);
    inspectButton->setEnabled(false);
    resetButton->setEnabled(false);
}

void MainWindow::onResetClicked() {
    resetData();
    pictureView->picture().Fill(kensa::kWhite);
    referenceView->picture().Fill(kensa::kWhite);
    inspector->Reset();
    pictureView->update();
    referenceView->update();
}

void MainWindow::onQuitClicked() { close(); }

// ---- Loading and the reference window -------------------------------------------------------

void MainWindow::onLoadClicked() {
    const QString chosen = openPictureDialog.choose();
    if (chosen.isEmpty()) return;
    openPicture(chosen);
}

void MainWindow::openPictures(const QStringList& fileNames) {
    for (const QString& fileName : fileNames) {
        if (!acceptsPictures()) return;
        openPicture(fileName);
    }
}

// Pictures are taken whenever "画像読込" could be pressed.
bool MainWindow::acceptsPictures() const {
    return inspector && !inspecting && loadButton->isEnabled();
}

// After the picture is on display the keyboard focus waits on "検査", so that Return inspects.
void MainWindow::openPicture(const QString& fileName) {
    try {
        kensa::PictureLoad load;
        if (!loadPicture(fileName, load)) return;
        if (load == kensa::PictureLoad::FirstAfterReset) showFreshState();
        if (load == kensa::PictureLoad::SizeMismatch)
            refusePictureSize(fileName);
        else if (inspector->Registered())
            inspectButton->setEnabled(true);
        showLoadedPicture();
        if (inspectButton->isEnabled()) inspectButton->setFocus();
    } catch (const std::exception& error) {
        KensaApplication::reportError(error);
    }
}

// The blanked picture is not inspected, and the banner no longer shows the result of the
// picture before it; a picture of the registered size makes "検査" usable again.
void MainWindow::refusePictureSize(const QString& fileName) {
    setBanner(kBannerWaitingForInspection, kWhite);
    inspectButton->setEnabled(false);
    const kensa::PictureSize refused = inspector->RefusedPictureSize();
    const kensa::PictureSize required = inspector->RequiredPictureSize();
    showMessage(kSizeMismatch + QLatin1Char('\n') +
                tr("File: %1\nThis picture: %2 x %3 pixels\nRegistered picture: %4 x %5 pixels")
                    .arg(fileName)
                    .arg(refused.width)
                    .arg(refused.height)
                    .arg(required.width)
                    .arg(required.height));
}

bool MainWindow::loadPicture(const QString& fileName, kensa::PictureLoad& load) {
    try {
        load = inspector->LoadPicture(fileName.toStdString());
    } catch (const kensa::PictureError& error) {
        KensaApplication::reportError(error);
        return false;
    }
    showFileName(fileName);
    return true;
}

// A long path is shortened in the middle to the banner's width, keeping its folder's start
// and the file's name; the tooltip holds all of it.
void MainWindow::showFileName(const QString& fileName) {
    const int room = bannerLabel->geometry().right() - fileLabel->x() + 1;
    SetLabelText(fileLabel, fileLabel->fontMetrics().elidedText(fileName, Qt::ElideMiddle, room));
    fileLabel->setToolTip(fileName);
}

void MainWindow::dragEnterEvent(QDragEnterEvent* event) {
    if (acceptsPictures() && !LocalFiles(event->mimeData()).isEmpty())
        event->acceptProposedAction();
}

void MainWindow::dropEvent(QDropEvent* event) {
    const QStringList files = LocalFiles(event->mimeData());
    if (!acceptsPictures() || files.isEmpty()) return;
    event->acceptProposedAction();
    // Loaded once the drop is over, so that a message box does not keep the program the files
    // came from waiting for the drop's end.
    QTimer::singleShot(0, this, [this, files] { openPictures(files); });
}

void MainWindow::showLoadedPicture() {
    makeViewPicture();
    drawReferenceFrame();
    showReferenceWindow();
    pictureView->update();
    referenceView->update();
}

// The whole picture at 320 x 240: a picture of exactly that size as it is, any other resampled.
void MainWindow::makeViewPicture() {
    const kensa::PictureState& picture = inspector->Picture();
    if (picture.sourceWidth == kViewWidth && picture.sourceHeight == kViewHeight) {
        // Copied into the view's own 320 x 240 so that a refused picture of another size
        // cannot change the view's size.
        viewPicture->CopyRect(0, 0, picture.source, 0, 0, kViewWidth, kViewHeight);
    } else {
        viewPicture = kensa::ResampleBitmap(picture.source, kViewWidth, kViewHeight);
    }
}

void MainWindow::drawReferenceFrame() {
    pictureView->picture() = *viewPicture;
    kensa::DrawClosedOutline(pictureView->picture(), Outline(inspector->Picture().viewWindow), kYellow);
}

void MainWindow::showReferenceWindow() {
    const BoundRect& window = workingRecord().referenceWindow;
    referenceView->picture().CopyRect(0, 0, inspector->Picture().source, window.X1, window.Y1, kViewWidth,
                               kViewHeight);
}

void MainWindow::onPictureViewPressed(QPoint position, Qt::MouseButton button) {
    movingReferenceWindow = false;
    // Before the first picture there is no reference window to move.
    const bool pictureLoaded = inspector->Picture().Placed();
    if (button != Qt::LeftButton || inspecting || !pictureLoaded) return;
    dragX = position.x();
    dragY = position.y();
    movingReferenceWindow = true;
}

void MainWindow::onPictureViewMoved(QPoint position) {
    if (!movingReferenceWindow || inspecting) return;
    inspector->MoveViewWindow(position.x() - dragX, position.y() - dragY);
    dragX = position.x();
    dragY = position.y();
    drawReferenceFrame();
    pictureView->update();
}

void MainWindow::onPictureViewReleased(QPoint position, Qt::MouseButton) {
    if (movingReferenceWindow && !inspecting) {
        inspector->MoveViewWindow(position.x() - dragX, position.y() - dragY);
        inspector->CommitViewWindow();
        SetLabelText(referenceWindowLabel,
                     QString::fromStdString(kensa::ReferenceWindowLabel(workingRecord().referenceWindow)));
        drawReferenceFrame();
        showReferenceWindow();
        pictureView->update();
        referenceView->update();
    }
    movingReferenceWindow = false;
}

// ---- The inspection frame -------------------------------------------------------------------

void MainWindow::onReferenceViewPressed(QPoint position, Qt::MouseButton button) {
    drawingFrame = false;
    if (button != Qt::LeftButton || inspecting) return;
    dragX = position.x();
    dragY = position.y();
    drawingFrame = true;
    showReferenceWindow();
    referenceView->update();
}

void MainWindow::onReferenceViewMoved(QPoint position) {
    if (!drawingFrame || inspecting) return;
    const kensa::Point corner =
        kensa::LimitFramePoint({dragX, dragY}, {position.x(), position.y()});
    workingRecord().inspectionFrame = BoundRect::FromCorners(dragX, dragY, corner.X, corner.Y);
    showReferenceWindow();
    drawInspectionFrame();
    referenceView->update();
}

void MainWindow::onReferenceViewReleased(QPoint position, Qt::MouseButton) {
    if (drawingFrame && !inspecting) {
        setInspectionFrame(kensa::LimitFramePoint({dragX, dragY}, {position.x(), position.y()}));
        SetLabelText(
            frameLabel, QString::fromStdString(kensa::InspectionFrameLabel(workingRecord().inspectionFrame)));
        registerButton->setEnabled(true);
        referenceView->update();
    }
    drawingFrame = false;
}

void MainWindow::setInspectionFrame(kensa::Point release) {
    inspector->SetInspectionFrame({dragX, dragY}, release, kensa::FrameCorner::AsGiven);
    showReferenceWindow();
    drawInspectionFrame();
}

void MainWindow::drawInspectionFrame() {
    kensa::DrawClosedOutline(referenceView->picture(), Outline(workingRecord().inspectionFrame), kRed);
}

// ---- Registration ---------------------------------------------------------------------------

void MainWindow::onRegisterClicked() {
    // The engine reads the picture again from its file: the one on display.
    if (inspector->CurrentFile().empty()) {
        showMessage(kNothingToRegister);
        return;
    }
    registerButton->setEnabled(false);
    try {
        inspector->Register();
    } catch (const kensa::RegistrationRefused& refusal) {
        // The pattern would not be found again where it was drawn. The window stays as it was
        // before the press, the refused frame on display; "枠位置登録" stays usable, since moving
        // the reference window may put a better pattern under the same frame.
        registerButton->setEnabled(true);
        registerButton->setFocus();
        showMessage(RegistrationRefusalText(refusal.problem()), QMessageBox::Warning);
        return;
    } catch (const std::exception& error) {
        // Nothing was registered: the slot stays as it was, and the frame is still there
        // for another try.
        registerButton->setEnabled(true);
        registerButton->setFocus();
        KensaApplication::reportError(error);
        return;
    }
    setBanner(kBannerWaitingForInspection, kWhite);
    inspectButton->setEnabled(true);
    resetButton->setEnabled(true);
    // Disabling the pressed button moved the focus on; it goes to the next step, "検査",
    // since "枠位置登録" stays disabled until a new frame is drawn.
    inspectButton->setFocus();
}

// ---- Recipes --------------------------------------------------------------------------------

// A recipe holds the working slot as its registration took it (a frame drawn since is not
// registered), with the strictness in the two boxes, refused as "検査" refuses it.
void MainWindow::onSaveRecipeTriggered() {
    if (!inspector || inspecting) return;
    if (!inspector->Registered()) {
        showMessage(tr(kNothingToSave));
        return;
    }
    const std::optional<int32_t> judgement = strictnessIn(judgementEdit, tr(kJudgementRange));
    if (!judgement) return;
    const std::optional<int32_t> quality = strictnessIn(qualityEdit, tr(kQualityRange));
    if (!quality) return;
    const QString chosen = recipeDialog.chooseToSave();
    if (chosen.isEmpty()) return;
    saveRecipe(chosen, *quality, *judgement);
}

void MainWindow::saveRecipe(const QString& fileName, int32_t quality, int32_t judgement) {
    try {
        kensa::Recipe recipe = kensa::StationRecipe(*inspector);
        for (kensa::RecipeSlot& slot : recipe.slotList) {
            slot.quality = quality;
            slot.judgement = judgement;
        }
        kensa::SaveRecipe(recipe, fileName.toStdString());
    } catch (const std::exception& error) {
        KensaApplication::reportError(error);
    }
}

void MainWindow::onOpenRecipeTriggered() {
    if (!inspector || inspecting) return;
    const QString chosen = recipeDialog.chooseToOpen();
    if (chosen.isEmpty()) return;
    openRecipe(chosen);
}

// The recipe is read and a station set up by it before anything on display changes, so that
// a recipe that cannot be opened leaves the window as it was.
void MainWindow::openRecipe(const QString& fileName) {
    if (!inspector || inspecting) return;
    const std::string path = fileName.toStdString();
    kensa::Recipe recipe;
    std::unique_ptr<kensa::InspectionStation> opened;
    try {
        recipe = kensa::ReadRecipe(path);
        if (!acceptsRecipe(fileName, recipe)) return;
        opened = OpenedStation(path, recipe);
    } catch (const std::exception& error) {
        KensaApplication::reportError(error);
        return;
    }
    opened->SetPictureReader(&pictureReader);
    opened->SetMessagePump(kensa::MakeQtMessagePump());
    inspector = std::move(opened);
    showOpenedRecipe(fileName, recipe.slotList.front());
}

// The window inspects with the working slot alone, a pattern.
bool MainWindow::acceptsRecipe(const QString& fileName, const kensa::Recipe& recipe) {
    if (recipe.slotList.size() != 1) {
        showMessage(tr(kRecipeOfSeveralSlots).arg(fileName).arg(recipe.slotList.size()), QMessageBox::Warning);
        return false;
    }
    if (recipe.slotList.front().kind != kensa::SlotKind::Pattern) {
        showMessage(tr(kRecipeOfABarcode).arg(fileName), QMessageBox::Warning);
        return false;
    }
    return true;
}

// The window as "枠位置登録" leaves it: the registration picture (the recipe's reference
// window, black around it) with the reference window and the frame, "検査待", the recipe's
// strictness in the boxes and "検査" ready for the next picture.
void MainWindow::showOpenedRecipe(const QString& fileName, const kensa::RecipeSlot& slot) {
    movingReferenceWindow = false;
    drawingFrame = false;
    setBanner(kBannerWaitingForInspection, kWhite);
    showFileName(fileName);
    SetLabelText(referenceWindowLabel,
                 QString::fromStdString(kensa::ReferenceWindowLabel(workingRecord().referenceWindow)));
    SetLabelText(frameLabel, QString::fromStdString(kensa::InspectionFrameLabel(workingRecord().inspectionFrame)));
    qualityEdit->setText(QString::number(slot.quality));
    judgementEdit->setText(QString::number(slot.judgement));
    registerButton->setEnabled(false);
    inspectButton->setEnabled(true);
    resetButton->setEnabled(true);
    showLoadedPicture();
    drawInspectionFrame();
    referenceView->update();
    inspectButton->setFocus();
}

// ---- Inspection -----------------------------------------------------------------------------

void MainWindow::onInspectClicked() {
    // A blanked picture of the wrong size comes from no file and is not inspected.
    if (!inspector->Registered() || inspector->CurrentFile().empty()) return;
    const std::optional<int32_t> judgement = strictnessIn(judgementEdit, tr(kJudgementRange));
    if (!judgement) return;
    const std::optional<int32_t> quality = strictnessIn(qualityEdit, tr(kQualityRange));
    if (!quality) return;
    beginInspection();
    setBanner(kBannerInspecting, kYellow);
    showReferenceWindow();
    referenceView->update();
    kensa::InspectionReport report;
    try {
        report = inspector->Inspect(*quality, *judgement);
    } catch (const std::exception& error) {
        endInspection();
        setBanner(kBannerWaitingForInspection, kWhite);
        KensaApplication::reportError(error);
        closeIfRequested();
        return;
    }
    showReport(report);
    endInspection();
    closeIfRequested();
}

// The number in a strictness box (a text that is not a whole number counts as 50). A whole
// number outside 1..100 is refused with `refusal`, and the box is made ready for another.
std::optional<int32_t> MainWindow::strictnessIn(QLineEdit* box, const QString& refusal) {
    const std::optional<int32_t> value = kensa::StrictnessFromText(box->text().toStdString());
    if (value) return value;
    showMessage(refusal.arg(kensa::kMinStrictness).arg(kensa::kMaxStrictness), QMessageBox::Warning);
    box->setFocus();
    box->selectAll();
    return std::nullopt;
}

void MainWindow::showInspectionResult(int32_t code, uint32_t t0, uint32_t t1) {
    showReport(kensa::MakeInspectionReport(workingRecord(), code, t0, t1));
}

// A pattern found with a 判定値 below 判定基準 is NG; the banner's tooltip says so.
void MainWindow::showReport(const kensa::InspectionReport& report) {
    const BannerText banner = VerdictBanner(report);
    setBanner(banner.text, banner.colour);
    if (report.verdict == kensa::Verdict::Ok) {
        kensa::DrawClosedOutline(referenceView->picture(), FoundOutline(report), kFoundOutlineColour);
        bannerLabel->setToolTip(RefinedPoseText(*inspector));
    } else if (report.verdict == kensa::Verdict::Ng && report.belowJudgement) {
        bannerLabel->setToolTip(tr(kBelowJudgement).arg(report.judgement));
    }
    referenceView->update();
}

// Disables what the operator must not use while the engine runs; the engine lets events
// through, so registration, the edit boxes and the drags are held off as well.
void MainWindow::beginInspection() {
    inspecting = true;
    loadButton->setEnabled(false);
    inspectButton->setEnabled(false);
    resetButton->setEnabled(false);
    quitButton->setEnabled(false);
    registerWasEnabled = registerButton->isEnabled();
    registerButton->setEnabled(false);
    judgementEdit->setReadOnly(true);
    qualityEdit->setReadOnly(true);
    for (QAction* action : {openRecipeAction, saveRecipeAction, quitAction}) action->setEnabled(false);
}

void MainWindow::endInspection() {
    loadButton->setEnabled(true);
    inspectButton->setEnabled(true);
    resetButton->setEnabled(true);
    quitButton->setEnabled(true);
    registerButton->setEnabled(registerWasEnabled);
    judgementEdit->setReadOnly(false);
    qualityEdit->setReadOnly(false);
    for (QAction* action : {openRecipeAction, saveRecipeAction, quitAction}) action->setEnabled(true);
    // Disabling the button moved the focus on; it comes back, so that Space inspects again.
    inspectButton->setFocus();
    inspecting = false;
}

void MainWindow::closeIfRequested() {
    if (!closeRequested) return;
    closeRequested = false;
    close();
}

// ---- Small helpers --------------------------------------------------------------------------

void MainWindow::setBanner(const QString& text, const QColor& colour) {
    SetBannerText(bannerLabel, text, colour);
    bannerLabel->setToolTip({});
}

void MainWindow::showMessage(const QString& text, QMessageBox::Icon icon) {
    QMessageBox box(icon, QApplication::applicationName(), text, QMessageBox::Ok, this);
    box.exec();
}
