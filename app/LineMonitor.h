#pragma once
// The line monitor: runs the line unattended from the window, as kensa-cli line does (the same
// rows in the same record), and shows it as it goes: the last part's reference window with its
// found outline and the verdict banner, the counts, the yield and the takt, and a trend of the
// judgement values against the threshold.
#include <QWidget>
#include <exception>
#include <optional>

#include "app/LineRun.h"
#include "app/LineTally.h"

class PictureView;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class TrendView;

class LineMonitor : public QWidget {
    Q_OBJECT

public:
    explicit LineMonitor(QWidget* parent = nullptr);
    // Stops a run and waits for its end.
    ~LineMonitor() override;

    // Whether a run is under way (from 開始 until its end has been shown).
    bool running() const { return run != nullptr; }

protected:
    void showEvent(QShowEvent* event) override;
    // Closing the monitor stops the run and waits for the pictures in hand.
    void closeEvent(QCloseEvent* event) override;

private slots:
    void onStartClicked();
    void onStopClicked();
    void onRunStarted(std::optional<int> judgement);
    void onRecorded(const LineResult& result);
    void onWarned(const QString& message);
    void onRunFinished(std::exception_ptr failure, quint64 lostFrames);

private:
    void createWidgets();
    void placeWidgets();
    void connectSignals();
    void chooseRecipe();
    void chooseFolder(QLineEdit* edit, const QString& title);
    void chooseDatabase();
    // The settings as they are entered; empty, with the operator told what is missing, when
    // a run cannot start from them.
    std::optional<LineRunSettings> enteredSettings();
    void setRunning(bool running);
    void showCounts();
    void showLostFrames(uint64_t lostFrames);
    void showPart(const LineResult& result);
    void setStatus(const QString& text);
    void showMessage(const QString& text);

    QLineEdit* recipeEdit = nullptr;
    QPushButton* recipeButton = nullptr;
    QRadioButton* folderChoice = nullptr;
    QRadioButton* cameraChoice = nullptr;
    QLineEdit* folderEdit = nullptr;
    QLineEdit* cameraEdit = nullptr;  // the camera's settings text, e.g. Fake_1?rate=20
    QPushButton* folderButton = nullptr;
    QLineEdit* databaseEdit = nullptr;
    QPushButton* databaseButton = nullptr;
    QLineEdit* ngFolderEdit = nullptr;
    QPushButton* ngFolderButton = nullptr;
    QPushButton* startButton = nullptr;
    QPushButton* stopButton = nullptr;

    QLabel* bannerLabel = nullptr;
    PictureView* liveView = nullptr;
    QLabel* totalValue = nullptr;
    QLabel* okValue = nullptr;
    QLabel* ngValue = nullptr;
    QLabel* errorValue = nullptr;
    QLabel* yieldValue = nullptr;
    QLabel* lostValue = nullptr;
    QLabel* lastTaktValue = nullptr;
    QLabel* medianTaktValue = nullptr;
    TrendView* trendView = nullptr;
    QLabel* statusLabel = nullptr;

    LineRun* run = nullptr;
    LineTally tally;
    bool shown = false;
};
