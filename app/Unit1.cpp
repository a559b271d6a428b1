/*
 * The inspection window. Image1 shows the whole loaded picture shrunk to the view, with a yellow
 * frame that marks the reference window; dragging it moves that window. Image2 shows the source
 * pixels inside the reference window at full scale, and dragging there draws the red inspection
 * frame. Then come registration (Button2) and inspection (Button3). The picture, the slots and the
 * view state live in the kensa namespace, and the handlers keep them in step through
 * WorkingRecord. The inspecting flag and BeginInspection hold off every other action while the
 * engine runs, because the engine lets events through.
 */
#include "app/Unit1.h"

#include <QCloseEvent>
#include <QFileDialog>
#include <QImageReader>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QTimer>

#include "app/KensaApplication.h"
#include "app/PictureView.h"
#include "bitmap/BitmapUtils.h"
#include "imaging/OperatorLogic.h"
#include "imaging/PolarTables.h"
#include "imaging/PoseRefinement.h"
#include "platform/BitmapImage.h"
#include "platform/QtMessagePump.h"

using kensa::TBoundRect;

namespace {

constexpr int kClientWidth = 681;
constexpr int kClientHeight = 410;
constexpr int kTimerIntervalMs = 100;
// A working record whose Mode is below this has not been registered, and Button3Click does
// nothing.
constexpr int kRegisteredMode = 3;
constexpr int kResultFound = 1;
// RunInspection codes: found gives the OK banner, not found gives NG, and any other code gives
// "not judged".
constexpr int kResultNotFound = 2;
using kensa::kViewHeight;
using kensa::kViewWidth;

const QColor kWhite(255, 255, 255);
const QColor kYellow(255, 255, 0);
const QColor kLime(0, 255, 0);
const QColor kRed(255, 0, 0);
const QColor kBannerBackground(0, 0, 0);

const QString kBannerWaitingForFrame = QStringLiteral("検査枠設定待");
const QString kBannerWaitingForInspection = QStringLiteral("検査待");
const QString kBannerInspecting = QStringLiteral("判定中・・・");
const QString kBannerOkPrefix = QStringLiteral("OK  ");
const QString kBannerNg = QStringLiteral("NG");
const QString kBannerNotJudged = QStringLiteral("判定なし");
const QString kFileLabelEmpty = QStringLiteral("File : ");
const QString kFrameLabelEmpty = QStringLiteral("枠位置 : ");
const QString kSizeMismatch = QStringLiteral("画像のサイズが違います！！");
const QString kNothingToRegister =
    QStringLiteral("登録する画像がありません。先に画像を読み込んでください。");
const QString kBitmapFilter = QStringLiteral("Bitmap files (*.bmp)");

// Corners in drawing order, so a closed outline traces the rectangle with its right and bottom
// edges at X2 and Y2.
QPolygon Outline(const TBoundRect& r) {
    return QPolygon(
        {QPoint(r.X1, r.Y1), QPoint(r.X2, r.Y1), QPoint(r.X2, r.Y2), QPoint(r.X1, r.Y2)});
}

// The found pattern: corners top-left, top-right, bottom-right, bottom-left in intDt[8..15].
QPolygon FoundOutline(const kensa::TImageData& record) {
    // Corner i takes its x from index 8 + 2i and its y from the next index, so the bottom-right
    // corner (i = 2) is read from 12 and 13.
    constexpr int kFirstCorner = 8;
    QPolygon corners;
    for (int i = 0; i < 4; ++i)
        corners << QPoint(record.intDt[kFirstCorner + 2 * i],
                          record.intDt[kFirstCorner + 2 * i + 1]);
    return corners;
}

// Components carry their names, so that they can be found as the window knows them.
template <class T>
T* Named(T* object, const char* name) {
    // Returns the object, so creation and naming fit in one expression.
    object->setObjectName(QLatin1String(name));
    return object;
}

// Labels other than the banner size themselves to their text.
void SetLabelText(QLabel* label, const QString& text) {
    label->setText(text);
    // The banner keeps its fixed geometry; other labels grow or shrink so that a long file path is
    // not clipped.
    label->adjustSize();
}

// First an entry covering every picture type the reader knows, then bitmaps, then each type.
QStringList PictureFilters() {
    QStringList patterns;
    QStringList perType;
    for (const QByteArray& format : QImageReader::supportedImageFormats()) {
        const QString suffix = QString::fromLatin1(format).toLower();
        patterns << QStringLiteral("*.") + suffix;
        if (suffix != QLatin1String("bmp"))
            perType << suffix.toUpper() + QStringLiteral(" files (*.") + suffix + QLatin1Char(')');
    }
    // If the reader knows bmp and png, the list is "All pictures (*.bmp *.png)", "Bitmap files
    // (*.bmp)", "PNG files (*.png)".
    return QStringList{QStringLiteral("All pictures (") + patterns.join(QLatin1Char(' ')) +
                           QLatin1Char(')'),
                       kBitmapFilter} +
           perType;
}

QFont WindowFont() {
    QFont font;
    // Qt uses the first of these families that it finds on the machine.
    font.setFamilies(
        {QStringLiteral("Tahoma"), QStringLiteral("DejaVu Sans"), QStringLiteral("IPAGothic")});
    font.setPixelSize(11);
    return font;
}

QFont BannerFont() {
    QFont font;
    font.setFamilies({QStringLiteral("ＭＳ ゴシック"), QStringLiteral("IPAGothic"),
                      QStringLiteral("IPAゴシック")});
    // If none of the families is present, the hint asks Qt for a fixed-pitch substitute.
    font.setStyleHint(QFont::Monospace);
    font.setPixelSize(16);
    return font;
}

// The sub-pixel pose after an OK inspection, for the banner's tooltip: thousandths of a pixel
// and a degree, the correlation on the engine's scale. Empty when there is nothing to refine.
const QString kRefinedPoseTip = QStringLiteral("精密位置 X: %1  Y: %2   傾き(度): %3   相関値: %4");
constexpr int kPoseDecimals = 3;
constexpr int kCorrelationDecimals = 5;

QString DecimalQText(double value, int digits) {
    return QString::fromStdString(kensa::DecimalText(value, digits));
}

QString RefinedPoseText(const kensa::TImgPrcData* slot) {
    if (!slot) return {};
    // Refines against the grey picture kensa::imgGray within the slot's reference window.
    const kensa::RefinedPose pose = kensa::RefinePose(kensa::imgGray, *slot, slot->rcdIdat.rctSize);
    // An invalid result empties the tooltip rather than showing stale numbers.
    if (!pose.valid) return {};
    return kRefinedPoseTip.arg(DecimalQText(pose.x, kPoseDecimals),
                               DecimalQText(pose.y, kPoseDecimals),
                               DecimalQText(pose.tiltDeg, kPoseDecimals),
                               DecimalQText(pose.correlation, kCorrelationDecimals));
}

}  // namespace

TForm1::TForm1(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("Form1"));
    setWindowTitle(QStringLiteral("Form1"));
    setFont(WindowFont());
    resize(kClientWidth, kClientHeight);
    // The steps must run in this order: placing and connecting use the widgets CreateComponents
    // makes, and FormCreate fills the polar tables before any inspection.
    CreateComponents();
    PlaceComponents();
    ConnectHandlers();
    FormCreate();
}

// Also releases everything when the window is destroyed without a close event.
TForm1::~TForm1() { ReleaseAll(); }

// ---- Layout --------------------------------------------------------------------------------

void TForm1::CreateComponents() {
    Image1 = Named(new PictureView(this), "Image1");
    Image2 = Named(new PictureView(this), "Image2");
    Label1 = Named(new QLabel(kBannerWaitingForFrame, this), "Label1");
    Label2 = Named(new QLabel(QStringLiteral("検査枠"), this), "Label2");
    Label3 = Named(new QLabel(QStringLiteral("判定基準(1～100)"), this), "Label3");
    Label4 = Named(new QLabel(QStringLiteral("検索品質(1～100)"), this), "Label4");
    Label5 = Named(new QLabel(QStringLiteral("File"), this), "Label5");
    Label6 = Named(new QLabel(QStringLiteral("基準枠"), this), "Label6");
    Button1 = Named(new QPushButton(QStringLiteral("画像読込"), this), "Button1");
    Button2 = Named(new QPushButton(QStringLiteral("枠位置登録"), this), "Button2");
    Button3 = Named(new QPushButton(QStringLiteral("検査"), this), "Button3");
    Button4 = Named(new QPushButton(QStringLiteral("リセット"), this), "Button4");
    Edit1 = Named(new QLineEdit(QStringLiteral("50"), this), "Edit1");
    Edit2 = Named(new QLineEdit(QStringLiteral("50"), this), "Edit2");
    Button5 = Named(new QPushButton(QStringLiteral("終了"), this), "Button5");
    Timer1 = Named(new QTimer(this), "Timer1");
    // A single dialog lives as long as the window, so its folder and chosen type entry carry over
    // from one load to the next.
    OpenPictureDialog1 = Named(new QFileDialog(this), "OpenPictureDialog1");

    Label1->setAlignment(Qt::AlignCenter);
    // Without auto-fill the label would not paint its black Window colour.
    Label1->setAutoFillBackground(true);
    Label1->setFont(BannerFont());
    QPalette banner = Label1->palette();
    banner.setColor(QPalette::Window, kBannerBackground);
    banner.setColor(QPalette::WindowText, kWhite);
    Label1->setPalette(banner);

    // Each step enables the next: a drawn inspection frame enables Button2, and a registration
    // enables Button3 and Button4.
    Button2->setEnabled(false);
    Button3->setEnabled(false);
    Button4->setEnabled(false);

    Timer1->setInterval(kTimerIntervalMs);

    OpenPictureDialog1->setOption(QFileDialog::DontUseNativeDialog);
    OpenPictureDialog1->setOption(QFileDialog::ReadOnly);
    OpenPictureDialog1->setFileMode(QFileDialog::ExistingFile);
    OpenPictureDialog1->setAcceptMode(QFileDialog::AcceptOpen);
    OpenPictureDialog1->setNameFilters(PictureFilters());
    OpenPictureDialog1->selectNameFilter(kBitmapFilter);
    OpenPictureDialog1->setSizeGripEnabled(true);
}

void TForm1::PlaceComponents() {
    Image1->setGeometry(8, 98, kViewWidth, kViewHeight);
    Image2->setGeometry(344, 98, kViewWidth, kViewHeight);
    Label1->setGeometry(8, 25, 656, 51);
    Label2->setGeometry(344, 82, 36, 13);
    Label3->setGeometry(445, 350, 92, 13);
    Label4->setGeometry(445, 377, 92, 13);
    Label5->setGeometry(8, 6, 16, 13);
    Label6->setGeometry(8, 82, 36, 13);
    for (QLabel* label : {Label2, Label3, Label4, Label5, Label6}) label->adjustSize();
    Button1->setGeometry(165, 344, 75, 49);
    Button2->setGeometry(344, 344, 89, 49);
    Button3->setGeometry(589, 344, 75, 50);
    Button4->setGeometry(256, 344, 72, 50);
    Edit1->setGeometry(543, 346, 40, 21);
    Edit2->setGeometry(542, 373, 41, 21);
    Button5->setGeometry(8, 344, 72, 48);

    setTabOrder(Button1, Button2);
    setTabOrder(Button2, Button3);
    setTabOrder(Button3, Button4);
    setTabOrder(Button4, Edit1);
    setTabOrder(Edit1, Edit2);
    setTabOrder(Edit2, Button5);
}

void TForm1::ConnectHandlers() {
    connect(Button1, &QPushButton::clicked, this, &TForm1::Button1Click);
    connect(Button2, &QPushButton::clicked, this, &TForm1::Button2Click);
    connect(Button3, &QPushButton::clicked, this, &TForm1::Button3Click);
    connect(Button4, &QPushButton::clicked, this, &TForm1::Button4Click);
    connect(Button5, &QPushButton::clicked, this, &TForm1::Button5Click);
    connect(Image1, &PictureView::pressed, this, &TForm1::Image1MouseDown);
    connect(Image1, &PictureView::moved, this, &TForm1::Image1MouseMove);
    connect(Image1, &PictureView::released, this, &TForm1::Image1MouseUp);
    connect(Image2, &PictureView::pressed, this, &TForm1::Image2MouseDown);
    connect(Image2, &PictureView::moved, this, &TForm1::Image2MouseMove);
    connect(Image2, &PictureView::released, this, &TForm1::Image2MouseUp);
    connect(Timer1, &QTimer::timeout, this, &TForm1::Timer1Timer);
}

// ---- Life of the window ---------------------------------------------------------------------

void TForm1::showEvent(QShowEvent* event) {
    // Centring and FormShow run on the first show only; showing the window again after a hide
    // changes neither.
    if (!shown) {
        shown = true;
        if (QScreen* desktop = screen())
            move(desktop->availableGeometry().center() - rect().center());
        FormShow();
    }
    QWidget::showEvent(event);
}

void TForm1::closeEvent(QCloseEvent* event) {
    if (inspecting) {
        closeRequested = true;
        // Ignoring the event keeps the window open while the engine runs; CloseIfRequested closes
        // it once the run ends.
        event->ignore();
        return;
    }
    FormClose();
    event->accept();
}

void TForm1::FormCreate() { kensa::FillPolarTables(); }

void TForm1::FormShow() {
    Image1->Picture().SetSize(kViewWidth, kViewHeight, kensa::kWhite);
    Image2->Picture() = Image1->Picture();
    // Must exist before the first load, because MakeViewPicture copies into it for pictures of
    // view size.
    bmpView = std::make_unique<kensa::Bitmap24>(kViewWidth, kViewHeight);
    ImgPrc = kensa::StartUpSession();
    // The session is given the reader and the pump before anything can use it.
    ImgPrc->SetPictureReader(&pictureReader);
    ImgPrc->SetMessagePump(kensa::MakeQtMessagePump());
    kensa::rctView = TBoundRect{};
    // ScaleX and ScaleY at zero mark "no picture yet", which Image1MouseDown checks.
    kensa::ScaleX = 0;
    kensa::ScaleY = 0;
    ResetData();
    Timer1->start();
}

void TForm1::FormClose() {
    Timer1->stop();
    ReleaseAll();
}

void TForm1::ReleaseAll() {
    for (auto& slot : kensa::PrcData) slot.reset();
    // Cleared together with the slots, so no pointer is left into a released slot.
    kensa::pCurIdat = nullptr;
    ImgPrc.reset();
    kensa::bmpWork = kensa::Bitmap24();
    kensa::bmpSource = kensa::Bitmap24();
    bmpView.reset();
}

void TForm1::Timer1Timer() {}

kensa::TImageData& TForm1::WorkingRecord() { return kensa::WorkingSlot()->rcdIdat; }

// ---- Reset and close ------------------------------------------------------------------------

void TForm1::ResetData() {
    kensa::ResetSlots();
    SetBanner(kBannerWaitingForFrame, kWhite);
    SetLabelText(Label5, kFileLabelEmpty);
    SetLabelText(Label2, kFrameLabelEmpty);
    Button2->setEnabled(false);
    Button3->setEnabled(false);
    Button4->setEnabled(false);
}

void TForm1::Button4Click() {
    ResetData();
    Image1->Picture().Fill(kensa::kWhite);
    Image2->Picture().Fill(kensa::kWhite);
    kensa::bmpSource.Fill(kensa::kBlack);
    kensa::bmpWork.Fill(kensa::kWhite);
    loadedFileName.clear();
    Image1->update();
    Image2->update();
}

void TForm1::Button5Click() { close(); }

// ---- Loading and the reference window -------------------------------------------------------

void TForm1::Button1Click() {
    if (OpenPictureDialog1->exec() != QDialog::Accepted) return;
    const QStringList chosen = OpenPictureDialog1->selectedFiles();
    if (chosen.isEmpty()) return;
    try {
        // Mode 0 means no picture has been placed, so the first load sets the source size that
        // later loads must match.
        if (WorkingRecord().Mode == 0)
            LoadFirstImage(chosen.first());
        else
            LoadNextImage(chosen.first());
    } catch (const std::exception& error) {
        KensaApplication::ReportError(error);
    }
}

// Reads the file into bmpSource and names it in Label5. A file that cannot be read is reported
// and changes nothing.
bool TForm1::ReadPicture(const QString& fileName) {
    try {
        pictureReader.ReadPicture(fileName.toStdString(), kensa::bmpSource);
    } catch (const std::exception& error) {
        KensaApplication::ReportError(error);
        return false;
    }
    // Label5 changes only after a read that succeeded.
    SetLabelText(Label5, fileName);
    return true;
}

void TForm1::LoadFirstImage(const QString& fileName) {
    if (!ReadPicture(fileName)) return;
    loadedFileName = fileName.toStdString();
    // ResetData is handed to PlaceFirstPicture as a callback.
    kensa::PlaceFirstPicture([this] { ResetData(); });
    MakeViewPicture();
    DrawRefFrame();
    ShowRefWindow();
    Image1->update();
    Image2->update();
}

void TForm1::LoadNextImage(const QString& fileName) {
    if (!ReadPicture(fileName)) return;
    loadedFileName = fileName.toStdString();
    if (kensa::bmpSource.Width() != kensa::SrcWidth ||
        kensa::bmpSource.Height() != kensa::SrcHeight) {
        ShowMessage(kSizeMismatch);
        // The picture is blanked to black rather than kept, and clearing the name below makes
        // Button2Click refuse to register it.
        kensa::bmpSource.Fill(kensa::kBlack);
        loadedFileName.clear();  // the blanked picture on display is no file's
    }
    MakeViewPicture();
    DrawRefFrame();
    ShowRefWindow();
    Image1->update();
    Image2->update();
}

// The whole picture at 320 x 240: a picture of exactly that size as it is, any other resampled.
void TForm1::MakeViewPicture() {
    if (kensa::SrcWidth == kViewWidth && kensa::SrcHeight == kViewHeight) {
        // Copied into the view's own 320 x 240 so that a refused picture of another size
        // cannot change the view's size.
        bmpView->CopyRect(0, 0, kensa::bmpSource, 0, 0, kViewWidth, kViewHeight);
    } else {
        // Any other size is resampled to the view: 640 x 480 becomes 320 x 240.
        bmpView = kensa::ResampleBitmap(kensa::bmpSource, kViewWidth, kViewHeight);
    }
}

void TForm1::DrawRefFrame() {
    // Rebuilt from the clean view picture each time, so the previous frame outline does not stay
    // behind.
    Image1->Picture() = *bmpView;
    kensa::DrawClosedOutline(Image1->Picture(), Outline(kensa::rctView), kYellow);
}

void TForm1::ShowRefWindow() {
    const TBoundRect& window = WorkingRecord().rctSize;
    // One source pixel per view pixel, starting at the window's top-left corner.
    Image2->Picture().CopyRect(0, 0, kensa::bmpSource, window.X1, window.Y1, kViewWidth,
                               kViewHeight);
}

void TForm1::Image1MouseDown(QPoint position, Qt::MouseButton button) {
    image1Dragging = false;
    // Before the first picture there is no reference window to move.
    const bool pictureLoaded = kensa::ScaleX > 0 && kensa::ScaleY > 0;
    if (button != Qt::LeftButton || inspecting || !pictureLoaded) return;
    DragX = position.x();
    DragY = position.y();
    image1Dragging = true;
}

void TForm1::Image1MouseMove(QPoint position) {
    if (!image1Dragging || inspecting) return;
    // Moves by the change since the last event, then takes the new position as the base: a press
    // at x = 100 with moves to 103 and 105 moves the window by 3 and then by 2.
    kensa::MoveViewWindow(position.x() - DragX, position.y() - DragY);
    DragX = position.x();
    DragY = position.y();
    DrawRefFrame();
    Image1->update();
}

void TForm1::Image1MouseUp(QPoint position, Qt::MouseButton) {
    if (image1Dragging && !inspecting) {
        kensa::MoveViewWindow(position.x() - DragX, position.y() - DragY);
        // The last change is applied before the commit, so a release away from the last move still
        // counts.
        kensa::CommitViewWindow();
        SetLabelText(Label6,
                     QString::fromStdString(kensa::ReferenceWindowLabel(WorkingRecord().rctSize)));
        DrawRefFrame();
        ShowRefWindow();
        Image1->update();
        Image2->update();
    }
    image1Dragging = false;
}

// ---- The inspection frame -------------------------------------------------------------------

void TForm1::Image2MouseDown(QPoint position, Qt::MouseButton button) {
    image2Dragging = false;
    if (button != Qt::LeftButton || inspecting) return;
    DragX = position.x();
    DragY = position.y();
    image2Dragging = true;
    // A new drag starts from a clean copy of the window, which wipes the old red outline off
    // Image2.
    ShowRefWindow();
    Image2->update();
}

void TForm1::Image2MouseMove(QPoint position) {
    if (!image2Dragging || inspecting) return;
    const kensa::TPoint corner =
        kensa::LimitFramePoint({DragX, DragY}, {position.x(), position.y()});
    // The free corner is limited first, so the frame shown during the drag obeys the same limits
    // as the one set on release.
    WorkingRecord().rctResave = TBoundRect::FromCorners(DragX, DragY, corner.X, corner.Y);
    ShowRefWindow();
    DrawInspectFrame();
    Image2->update();
}

void TForm1::Image2MouseUp(QPoint position, Qt::MouseButton) {
    if (image2Dragging && !inspecting) {
        // The frame is set from the limited release corner; Button2 becomes usable only once a
        // frame exists.
        SetInspectFrame(kensa::LimitFramePoint({DragX, DragY}, {position.x(), position.y()}));
        SetLabelText(
            Label2, QString::fromStdString(kensa::InspectionFrameLabel(WorkingRecord().rctResave)));
        Button2->setEnabled(true);
        Image2->update();
    }
    image2Dragging = false;
}

void TForm1::SetInspectFrame(kensa::TPoint release) {
    kensa::SetInspectFrame({DragX, DragY}, release);
    ShowRefWindow();
    DrawInspectFrame();
}

void TForm1::DrawInspectFrame() {
    kensa::DrawClosedOutline(Image2->Picture(), Outline(WorkingRecord().rctResave), kRed);
}

// ---- Registration ---------------------------------------------------------------------------

void TForm1::Button2Click() {
    // The engine reads the picture again from its file: the one on display.
    if (loadedFileName.empty()) {
        ShowMessage(kNothingToRegister);
        return;
    }
    // Disabled during registration so it cannot be pressed twice while the engine works.
    Button2->setEnabled(false);
    kensa::TImageData& record = WorkingRecord();
    const int32_t modeBefore = record.Mode;
    const int32_t noiseBefore = record.Noise;
    try {
        kensa::RegisterWorkingSlot(*ImgPrc, loadedFileName);
    } catch (const std::exception& error) {
        // Nothing was registered: the slot stays as it was, and the frame is still there
        // for another try.
        record.Mode = modeBefore;
        // Mode and Noise are put back to their values from before the call, so a failed
        // registration leaves the slot unchanged.
        record.Noise = noiseBefore;
        Button2->setEnabled(true);
        KensaApplication::ReportError(error);
        return;
    }
    SetBanner(kBannerWaitingForInspection, kWhite);
    Button3->setEnabled(true);
    Button4->setEnabled(true);
}

// ---- Inspection -----------------------------------------------------------------------------

void TForm1::Button3Click() {
    if (WorkingRecord().Mode < kRegisteredMode) return;
    BeginInspection();
    SetBanner(kBannerInspecting, kYellow);
    ShowRefWindow();
    Image2->update();
    kensa::InspectionRun run;
    try {
        // Edit2's text goes to the engine exactly as typed; it is not checked or parsed here.
        run = kensa::RunInspection(*ImgPrc, Edit2->text().toStdString());
    } catch (const std::exception& error) {
        // Controls come back before the error is reported, and a close asked for during the run
        // happens last.
        EndInspection();
        SetBanner(kBannerWaitingForInspection, kWhite);
        KensaApplication::ReportError(error);
        CloseIfRequested();
        return;
    }
    ShowInspectionResult(run.code, run.t0, run.t1);
    EndInspection();
    CloseIfRequested();
}

void TForm1::ShowInspectionResult(int32_t code, uint32_t t0, uint32_t t1) {
    if (code == kResultFound) {
        const kensa::TImageData& record = WorkingRecord();
        const kensa::InspectionResult result = kensa::ComputeInspectionResult(record, t0, t1);
        kensa::DrawClosedOutline(Image2->Picture(), FoundOutline(record), kRed);
        // SetBanner clears the tooltip, so the refined pose must be set after it.
        SetBanner(kBannerOkPrefix + QString::fromStdString(result.line), kLime);
        Label1->setToolTip(RefinedPoseText(kensa::WorkingSlot()));
    } else if (code == kResultNotFound) {
        SetBanner(kBannerNg, kRed);
    } else {
        SetBanner(kBannerNotJudged, kWhite);
    }
    Image2->update();
}

// Disables what the operator must not use while the engine runs; the engine lets events
// through, so registration, the edit boxes and the drags are held off as well.
void TForm1::BeginInspection() {
    inspecting = true;
    Button1->setEnabled(false);
    Button3->setEnabled(false);
    Button4->setEnabled(false);
    Button5->setEnabled(false);
    // Saved so that EndInspection can restore Button2 exactly as it was, since it is on only when
    // a frame awaits registration.
    button2WasEnabled = Button2->isEnabled();
    Button2->setEnabled(false);
    Edit1->setReadOnly(true);
    Edit2->setReadOnly(true);
}

void TForm1::EndInspection() {
    // Runs after every inspection, whether it succeeded or failed.
    ImgPrc->DataInit();
    Button1->setEnabled(true);
    Button3->setEnabled(true);
    Button4->setEnabled(true);
    Button5->setEnabled(true);
    Button2->setEnabled(button2WasEnabled);
    Edit1->setReadOnly(false);
    Edit2->setReadOnly(false);
    // Cleared last, so no handler sees the controls half restored with the flag already off.
    inspecting = false;
}

void TForm1::CloseIfRequested() {
    if (!closeRequested) return;
    // The flag is cleared before close(), so closeEvent sees no pending request and closes
    // normally.
    closeRequested = false;
    close();
}

// ---- Small helpers --------------------------------------------------------------------------

void TForm1::SetBanner(const QString& text, const QColor& colour) {
    QPalette palette = Label1->palette();
    palette.setColor(QPalette::WindowText, colour);
    Label1->setPalette(palette);
    Label1->setText(text);
    // Every banner change drops the tooltip, so a pose from an earlier OK never shows under a
    // later banner.
    Label1->setToolTip({});
}

void TForm1::ShowMessage(const QString& text) {
    // A modal box with no icon, titled with the application's name.
    QMessageBox box(QMessageBox::NoIcon, QApplication::applicationName(), text, QMessageBox::Ok,
                    this);
    box.exec();
}
