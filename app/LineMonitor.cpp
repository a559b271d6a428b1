/*
 * The operator's window for line mode, holding the settings for a run, Start and Stop, the live
 * part with its banner, the counts, a trend of judgement values and a status line. Start checks
 * the entered settings, clears the display and creates a LineRun held in run, whose signals reach
 * the window through queued connections. Each recorded part updates the tally, the counts, the
 * trend and the live view. When the run finishes it is deleted later and run goes back to null. A
 * non-null run marks a run in progress, and Start, Stop, closing and the destructor all go by it.
 */
#include "app/LineMonitor.h"

#include <QApplication>
#include <QCloseEvent>
#include <QFileDialog>
#include <QFileInfo>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QVBoxLayout>

#include "app/ErrorMessages.h"
#include "app/KensaApplication.h"
#include "app/PictureView.h"
#include "app/TrendView.h"
#include "app/VerdictDisplay.h"
#include "line/LineInspection.h"
#include "platform/BitmapImage.h"

namespace {

// Shown for a value that does not exist yet, such as a takt or yield before the first part.
const QString kNoValue = QStringLiteral("-");

// Sets the object name and hands the same object back, so a widget can be created and named in one
// expression.
template <class T>
T* Named(T* object, const char* name) {
    object->setObjectName(QLatin1String(name));
    return object;
}

QString CountText(uint64_t count) { return QString::number(count); }

// Three decimals: 1.23456 s shows as "1.235", and no value shows as "-".
QString SecondsText(std::optional<double> seconds) {
    return seconds ? QString::number(*seconds, 'f', 3) : kNoValue;
}

// A counter's value: large, right-aligned.
QLabel* ValueLabel(const char* name, QWidget* parent) {
    // Starts at "-" until showCounts fills it.
    auto* label = Named(new QLabel(kNoValue, parent), name);
    QFont font = label->font();
    // Scaled by 1.4, so a 10-point font becomes 14 points.
    font.setPointSizeF(font.pointSizeF() * 1.4);
    font.setBold(true);
    label->setFont(font);
    label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    label->setMinimumWidth(90);
    return label;
}

QPushButton* BrowseButton(const char* name, QWidget* parent) {
    return Named(new QPushButton(LineMonitor::tr("Browse…"), parent), name);
}

}  // namespace

// The widgets are created before they are placed and connected. setRunning(false) then enables the
// settings and disables Stop.
LineMonitor::LineMonitor(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("LineMonitor"));
    setWindowTitle(tr("Line Monitor"));
    createWidgets();
    placeWidgets();
    connectSignals();
    setRunning(false);
}

// run is null when no run is going, and deleting a null pointer does nothing.
LineMonitor::~LineMonitor() {
    // The run's end is not shown any more: it is stopped and waited for as it is deleted.
    delete run;
}

void LineMonitor::createWidgets() {
    recipeEdit = Named(new QLineEdit(this), "recipeEdit");
    recipeButton = BrowseButton("recipeButton", this);
    folderChoice = Named(new QRadioButton(tr("Folder"), this), "folderChoice");
    cameraChoice = Named(new QRadioButton(tr("Camera"), this), "cameraChoice");
    folderEdit = Named(new QLineEdit(this), "folderEdit");
    cameraEdit = Named(new QLineEdit(this), "cameraEdit");
    cameraEdit->setPlaceholderText(tr("e.g. Fake_1, or 192.168.0.10?rate=20&trigger=software"));
    folderButton = BrowseButton("folderButton", this);
    databaseEdit = Named(new QLineEdit(this), "databaseEdit");
    databaseButton = BrowseButton("databaseButton", this);
    ngFolderEdit = Named(new QLineEdit(this), "ngFolderEdit");
    ngFolderEdit->setPlaceholderText(tr("optional: NG pictures are kept here"));
    ngFolderButton = BrowseButton("ngFolderButton", this);
    startButton = Named(new QPushButton(tr("Start"), this), "startButton");
    stopButton = Named(new QPushButton(tr("Stop"), this), "stopButton");
    for (QPushButton* button : {startButton, stopButton}) button->setMinimumSize(96, 40);

    // Folder is the default source. Without camera support the camera choice stays disabled, with
    // a tooltip saying why.
    folderChoice->setChecked(true);
#if KENSA_HAS_CAMERA
    cameraChoice->setEnabled(true);
#else
    cameraChoice->setEnabled(false);
    cameraChoice->setToolTip(tr("This Kensa was built without camera support."));
#endif

    bannerLabel = Named(new QLabel(this), "bannerLabel");
    MakeBanner(bannerLabel);
    bannerLabel->setMinimumHeight(51);
    // The banner stays white with "Not running" until a run starts.
    SetBannerText(bannerLabel, tr("Not running"), kBannerWhite);
    liveView = Named(new PictureView(this), "liveView");
    // Fixed at the picture view's own size, so the layout never scales the live picture.
    liveView->setFixedSize(PictureView::kWidth, PictureView::kHeight);

    totalValue = ValueLabel("totalValue", this);
    okValue = ValueLabel("okValue", this);
    ngValue = ValueLabel("ngValue", this);
    errorValue = ValueLabel("errorValue", this);
    yieldValue = ValueLabel("yieldValue", this);
    lostValue = ValueLabel("lostValue", this);
    lastTaktValue = ValueLabel("lastTaktValue", this);
    medianTaktValue = ValueLabel("medianTaktValue", this);
    trendView = Named(new TrendView(this), "trendView");
    statusLabel = Named(new QLabel(this), "statusLabel");
    // Plain text, so a path or message holding markup characters is shown as written.
    statusLabel->setTextFormat(Qt::PlainText);
    // A long path is cut off at the window's edge instead of widening the window.
    statusLabel->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
}

// From top to bottom: the settings grid with Start and Stop beside it, the banner, the live view
// next to the counts, the trend and the status line.
void LineMonitor::placeWidgets() {
    auto* settings = new QGroupBox(tr("Settings"), this);
    auto* grid = new QGridLayout(settings);
    auto* sources = new QHBoxLayout;
    sources->addWidget(folderChoice);
    sources->addWidget(cameraChoice);
    sources->addStretch();
    grid->addWidget(new QLabel(tr("Recipe:"), settings), 0, 0);
    grid->addWidget(recipeEdit, 0, 1);
    grid->addWidget(recipeButton, 0, 2);
    grid->addWidget(new QLabel(tr("Source:"), settings), 1, 0);
    // The Folder and Camera choices span the last two columns.
    grid->addLayout(sources, 1, 1, 1, 2);
    grid->addWidget(new QLabel(tr("Folder:"), settings), 2, 0);
    grid->addWidget(folderEdit, 2, 1);
    grid->addWidget(folderButton, 2, 2);
    grid->addWidget(new QLabel(tr("Camera:"), settings), 3, 0);
    // The camera field has no Browse button, so it spans both columns.
    grid->addWidget(cameraEdit, 3, 1, 1, 2);
    grid->addWidget(new QLabel(tr("Database:"), settings), 4, 0);
    grid->addWidget(databaseEdit, 4, 1);
    grid->addWidget(databaseButton, 4, 2);
    grid->addWidget(new QLabel(tr("NG pictures:"), settings), 5, 0);
    grid->addWidget(ngFolderEdit, 5, 1);
    grid->addWidget(ngFolderButton, 4, 2);

    auto* buttons = new QVBoxLayout;
    buttons->addWidget(startButton);
    buttons->addWidget(stopButton);
    buttons->addStretch();
    auto* top = new QHBoxLayout;
    // Stretch 1 gives the settings box the spare width, and the buttons column keeps its own
    // width.
    top->addWidget(settings, 1);
    top->addLayout(buttons);

    auto* counts = new QGroupBox(tr("Counts"), this);
    auto* form = new QFormLayout(counts);
    form->addRow(tr("Total"), totalValue);
    form->addRow(QStringLiteral("OK"), okValue);
    form->addRow(QStringLiteral("NG"), ngValue);
    form->addRow(tr("Errors"), errorValue);
    form->addRow(tr("Yield"), yieldValue);
    form->addRow(tr("Lost frames"), lostValue);
    form->addRow(tr("Takt, last (s)"), lastTaktValue);
    // The label states the tally's takt window, so it follows LineTally::kTaktWindow.
    form->addRow(tr("Takt, median of the last %1 (s)").arg(LineTally::kTaktWindow), medianTaktValue);
    auto* middle = new QHBoxLayout;
    middle->addWidget(liveView, 0, Qt::AlignTop);
    middle->addWidget(counts, 1);

    auto* trend = new QGroupBox(tr("Judgement values of the last %1 parts").arg(TrendView::kCapacity), this);
    auto* trendLayout = new QVBoxLayout(trend);
    trendLayout->addWidget(trendView);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(bannerLabel);
    layout->addLayout(middle);
    // The trend box takes the spare height.
    layout->addWidget(trend, 1);
    layout->addWidget(statusLabel);
}

// The two folder buttons share chooseFolder and differ only in the field they fill and the dialog
// title.
void LineMonitor::connectSignals() {
    connect(recipeButton, &QPushButton::clicked, this, &LineMonitor::chooseRecipe);
    connect(folderButton, &QPushButton::clicked, this, [this] { chooseFolder(folderEdit, tr("Folder to watch")); });
    connect(databaseButton, &QPushButton::clicked, this, &LineMonitor::chooseDatabase);
    connect(ngFolderButton, &QPushButton::clicked, this,
            [this] { chooseFolder(ngFolderEdit, tr("Folder for NG pictures")); });
    connect(startButton, &QPushButton::clicked, this, &LineMonitor::onStartClicked);
    connect(stopButton, &QPushButton::clicked, this, &LineMonitor::onStopClicked);
}

// ---- Settings -------------------------------------------------------------------------------

void LineMonitor::chooseRecipe() {
    // The dialog starts at the path already entered. Cancelling returns an empty name, which
    // leaves the field as it was.
    const QString chosen = QFileDialog::getOpenFileName(this, tr("Recipe"), recipeEdit->text(),
                                                        tr("Kensa recipes (*.kensa);;All files (*)"));
    if (!chosen.isEmpty()) recipeEdit->setText(chosen);
}

void LineMonitor::chooseFolder(QLineEdit* edit, const QString& title) {
    // An empty result means the dialog was cancelled, and the field keeps its text.
    const QString chosen = QFileDialog::getExistingDirectory(this, title, edit->text());
    if (!chosen.isEmpty()) edit->setText(chosen);
}

// A database that exists already is added to, as a restarted line does.
void LineMonitor::chooseDatabase() {
    // A save dialog, so the operator can also name a database that does not exist yet.
    const QString chosen = QFileDialog::getSaveFileName(this, tr("Database"), databaseEdit->text(),
                                                        tr("Databases (*.sqlite *.db);;All files (*)"), nullptr,
                                                        QFileDialog::DontConfirmOverwrite);
    if (!chosen.isEmpty()) databaseEdit->setText(chosen);
}

// Reads every field trimmed and checks them in order: the recipe, the folder (only for the folder
// source), the database and, if given, the NG folder. The first failure is shown in a warning box,
// its field gets the focus and nullopt is returned. The camera field is not required here.
std::optional<LineRunSettings> LineMonitor::enteredSettings() {
    LineRunSettings settings;
    settings.recipe = recipeEdit->text().trimmed();
    settings.source = cameraChoice->isChecked() ? LineRunSettings::Source::Camera : LineRunSettings::Source::Folder;
    settings.folder = folderEdit->text().trimmed();
    settings.camera = cameraEdit->text().trimmed();
    settings.database = databaseEdit->text().trimmed();
    settings.ngFolder = ngFolderEdit->text().trimmed();
    if (settings.recipe.isEmpty()) {
        showMessage(tr("Choose the recipe file."));
        recipeEdit->setFocus();
        return std::nullopt;
    }
    if (settings.source == LineRunSettings::Source::Folder && settings.folder.isEmpty()) {
        showMessage(tr("Choose the folder to watch for pictures."));
        folderEdit->setFocus();
        return std::nullopt;
    }
    if (settings.database.isEmpty()) {
        showMessage(tr("Choose the database file the results are recorded in."));
        databaseEdit->setFocus();
        return std::nullopt;
    }
    // An empty NG folder is accepted. A non-empty one must be an existing folder, so a path naming
    // a file is refused.
    if (!settings.ngFolder.isEmpty() && !QFileInfo(settings.ngFolder).isDir()) {
        showMessage(tr("The folder for NG pictures %1 does not exist.").arg(settings.ngFolder));
        ngFolderEdit->setFocus();
        return std::nullopt;
    }
    return settings;
}

// ---- The run --------------------------------------------------------------------------------

void LineMonitor::onStartClicked() {
    // A second Start during a run does nothing.
    if (run) return;
    const std::optional<LineRunSettings> settings = enteredSettings();
    if (!settings) return;
    // The display is cleared before the run is created, so nothing of the previous run remains.
    // The trend has no threshold until onRunStarted supplies one.
    tally.clear();
    trendView->clear();
    trendView->setThreshold(std::nullopt);
    liveView->picture().Fill(kensa::kWhite);
    liveView->update();
    showCounts();
    showLostFrames(0);
    SetBannerText(bannerLabel, tr("Starting…"), kBannerWhite);
    setStatus(tr("Opening the recipe, the database and the source…"));

    // The run is a child of this window, and run stays set until onRunFinished clears it.
    run = new LineRun(*settings, this);
    // Connected before start(), so no signal of the run can go out before its slot is connected.
    // Queued, so each slot runs as an event in this window's event loop.
    connect(run, &LineRun::started, this, &LineMonitor::onRunStarted, Qt::QueuedConnection);
    connect(run, &LineRun::recorded, this, &LineMonitor::onRecorded, Qt::QueuedConnection);
    connect(run, &LineRun::warned, this, &LineMonitor::onWarned, Qt::QueuedConnection);
    connect(run, &LineRun::finished, this, &LineMonitor::onRunFinished, Qt::QueuedConnection);
    setRunning(true);
    run->start();
}

void LineMonitor::onStopClicked() {
    if (!run) return;
    // Stop is disabled at once so it cannot be pressed twice. Start stays disabled until
    // onRunFinished.
    stopButton->setEnabled(false);
    setStatus(tr("Stopping: the pictures in hand are finished…"));
    // Only asks the run to end; the window learns of the end through finished.
    run->stop();
}

void LineMonitor::onRunStarted(std::optional<int> judgement) {
    // The threshold the run reports, or none, is passed to the trend from now on.
    trendView->setThreshold(judgement);
    SetBannerText(bannerLabel, tr("Waiting for pictures"), kBannerWhite);
    // setRunning keeps cameraChoice disabled during a run, so it still tells which source the run
    // uses.
    setStatus(cameraChoice->isChecked() ? tr("Running.") : tr("Running: watching %1").arg(folderEdit->text()));
}

void LineMonitor::onRecorded(const LineResult& result) {
    const kensa::RecordRow& row = result.row;
    // Every row is counted, error rows included, but an error row adds no point to the trend. A
    // point is marked OK only for an OK row.
    tally.add(row.verdict, row.taktS);
    showCounts();
    // The lost frames come with each result from the run, not from the tally.
    showLostFrames(result.lostFrames);
    if (row.verdict != kensa::kRowError) trendView->addPoint(row.judgement, row.verdict == kensa::kRowOk);
    showPart(result);
}

// The part as the operator console shows an inspection: its reference window with the outline
// of the pattern found OK, and the banner.
void LineMonitor::showPart(const LineResult& result) {
    // An error row shows the not-judged banner and a status with the reason, translated when it is
    // of a known kind and in English otherwise. The live picture keeps the previous part.
    const kensa::RecordRow& row = result.row;
    const QString name = QFileInfo(QString::fromStdString(row.source)).fileName();
    if (row.verdict == kensa::kRowError) {
        SetBannerText(bannerLabel, NotJudgedBanner().text, NotJudgedBanner().colour);
        const QString reason = QString::fromStdString(row.reason);
        const QString known = PictureReasonText(reason);
        setStatus(tr("%1 was not inspected: %2").arg(name, known.isEmpty() ? reason : known));
        return;
    }
    // A result may come without a view. Then the previous picture stays, and only the banner and
    // status change.
    if (result.view) {
        liveView->picture() = result.view->referenceWindow;
        const std::optional<kensa::InspectionReport>& pattern = result.view->pattern;
        // The found pattern's outline is drawn only when the pattern report is OK.
        if (pattern && pattern->verdict == kensa::Verdict::Ok)
            kensa::DrawClosedOutline(liveView->picture(), FoundOutline(*pattern), kFoundOutlineColour);
        liveView->update();
    }
    // NG unless the row is OK. An OK row gets the banner made from its pattern report when there
    // is one, and otherwise a plain OK banner with no extra text.
    BannerText banner = NgBanner();
    if (row.verdict == kensa::kRowOk) {
        const bool shown = result.view && result.view->pattern;
        banner = shown ? VerdictBanner(*result.view->pattern) : OkBanner(QString());
    }
    SetBannerText(bannerLabel, banner.text, banner.colour);
    setStatus(tr("Last part: %1 (record %2)").arg(name).arg(result.id));
}

// A failed save of an NG picture is reported only in the status line.
void LineMonitor::onWarned(const QString& message) { setStatus(tr("An NG picture could not be saved: %1").arg(message)); }

// Returns when no run is held, so a repeated finished signal changes nothing.
void LineMonitor::onRunFinished(std::exception_ptr failure, quint64 lostFrames) {
    if (!run) return;
    // The object is deleted once control returns to the event loop, not inside this slot. run
    // becomes null, so Start can begin a new run.
    run->deleteLater();
    run = nullptr;
    showLostFrames(lostFrames);
    setRunning(false);
    setStatus(tr("Stopped."));
    // After a run that recorded at least one part, the last part's banner stays up.
    if (tally.total() == 0) SetBannerText(bannerLabel, tr("Not running"), kBannerWhite);
    if (!failure) return;
    setStatus(tr("Stopped by an error."));
    // The stored failure is rethrown so it can be caught as a std::exception and shown by
    // KensaApplication::reportError in a modal box.
    try {
        std::rethrow_exception(failure);
    } catch (const std::exception& error) {
        KensaApplication::reportError(error);
    }
}

// First shown in the middle of the screen, as the main window is.
void LineMonitor::showEvent(QShowEvent* event) {
    // Only the first show centres the window, so a later show keeps the position the operator left
    // it at.
    if (!shown) {
        shown = true;
        // On an available area of 1920 x 1040 at (0, 0) with an 800 x 600 window, the centres are
        // (959, 519) and (399, 299), so the window moves to (560, 220).
        if (QScreen* desktop = screen()) move(desktop->availableGeometry().center() - rect().center());
    }
    QWidget::showEvent(event);
}

// Closing during a run stops it and blocks until it has ended, so the pictures in hand are
// finished first. run stays set, and the destructor deletes it.
void LineMonitor::closeEvent(QCloseEvent* event) {
    if (run) {
        setStatus(tr("Stopping: the pictures in hand are finished…"));
        run->stop();
        run->wait();
    }
    event->accept();
}

// ---- Display --------------------------------------------------------------------------------

void LineMonitor::setRunning(bool running) {
    // The settings are enabled exactly when no run is going, and Start and Stop always take
    // opposite states.
    for (QWidget* setting : std::initializer_list<QWidget*>{recipeEdit, recipeButton, folderChoice, folderEdit,
                                                            folderButton, databaseEdit, databaseButton,
                                                            ngFolderEdit, ngFolderButton})
        setting->setEnabled(!running);
#if KENSA_HAS_CAMERA
    cameraChoice->setEnabled(!running);
    cameraEdit->setEnabled(!running);
#else
    // Without camera support, the camera field stays disabled whether a run is going or not, and
    // cameraChoice keeps the disabled state createWidgets gave it.
    cameraEdit->setEnabled(false);
#endif
    startButton->setEnabled(!running);
    stopButton->setEnabled(running);
}

void LineMonitor::showCounts() {
    totalValue->setText(CountText(tally.total()));
    okValue->setText(CountText(tally.ok()));
    ngValue->setText(CountText(tally.ng()));
    errorValue->setText(CountText(tally.errors()));
    // The yield shows with one decimal and a percent sign, so 95 shows as "95.0 %", and it shows
    // "-" while the tally gives none.
    const std::optional<double> yield = tally.yieldPercent();
    yieldValue->setText(yield ? QString::number(*yield, 'f', 1) + QStringLiteral(" %") : kNoValue);
    lastTaktValue->setText(SecondsText(tally.lastTakt()));
    medianTaktValue->setText(SecondsText(tally.medianTakt()));
}

// Start sets this to 0, and each result and the run's end update it.
void LineMonitor::showLostFrames(uint64_t lostFrames) { lostValue->setText(CountText(lostFrames)); }

// The tooltip repeats the text because the label may be cut off at the window's edge.
void LineMonitor::setStatus(const QString& text) {
    statusLabel->setText(text);
    statusLabel->setToolTip(text);
}

// A modal warning over this window, used for settings that cannot start a run.
void LineMonitor::showMessage(const QString& text) {
    QMessageBox box(QMessageBox::Warning, QApplication::applicationName(), text, QMessageBox::Ok, this);
    box.exec();
}
