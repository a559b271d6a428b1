#pragma once
// The main window: load a picture, place the reference window, draw the inspection frame,
// register it and inspect further pictures; save what is registered as a recipe and open one
// again (the ファイル menu).
#include <QMainWindow>
#include <QMessageBox>
#include <QStringList>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include <kensa/Bitmap24.h>
#include <kensa/Recipe.h>
#include "app/PictureDialog.h"
#include "app/RecipeDialog.h"
#include "station/InspectionStation.h"
#include "platform/QtPictureReader.h"

class LineMonitor;
class PictureView;
class QAction;
class QLabel;
class QLineEdit;
class QPushButton;
class QTimer;

// The controls sit on the central widget at the places they have always had; the menu bar is
// above it, outside that client area.
class MainWindow : public QMainWindow {
    Q_OBJECT

public:
    // Creating the window prepares the polar lookup table (prepareLookupTables).
    explicit MainWindow(QWidget* parent = nullptr);
    ~MainWindow() override;

    // Shows the outcome of one inspection of the working slot: the banner and, for a found
    // pattern (code 1), its outline on referenceView. t0 and t1 are the clock readings around the search.
    void showInspectionResult(int32_t code, uint32_t t0, uint32_t t1);

    // The inspection station behind the window; null before the window is first shown.
    kensa::InspectionStation* station() const { return inspector.get(); }

    // Loads the files one after another, each as if chosen in the picture dialog: the program's
    // command line and pictures dropped on the window come here. Nothing is loaded while an
    // inspection runs.
    void openPictures(const QStringList& fileNames);

    // Opens the recipe file as if chosen in the recipe dialog: the window then shows its
    // registration, ready to inspect. When it cannot be opened the window stays as it was.
    void openRecipe(const QString& fileName);

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private slots:
    void onLoadClicked();
    void onRegisterClicked();
    void onInspectClicked();
    void onResetClicked();
    void onQuitClicked();
    void onOpenRecipeTriggered();
    void onSaveRecipeTriggered();
    void onPictureViewPressed(QPoint position, Qt::MouseButton button);
    void onPictureViewMoved(QPoint position);
    void onPictureViewReleased(QPoint position, Qt::MouseButton button);
    void onReferenceViewPressed(QPoint position, Qt::MouseButton button);
    void onReferenceViewMoved(QPoint position);
    void onReferenceViewReleased(QPoint position, Qt::MouseButton button);
    void onIdleTimer();
    void onLineMonitorTriggered();

private:
    void prepareLookupTables();
    void startSession();
    void endSession();
    void resetData();
    // The banner, labels and buttons as they are with fresh slots.
    void showFreshState();
    void showLoadedPicture();
    void drawReferenceFrame();
    void showReferenceWindow();
    void setInspectionFrame(kensa::Point release);

    // ライン: the line monitor, beside ファイル.
    void createLineMenu();
    void createWidgets();
    void placeWidgets();
    void createActions();
    void createMenus();
    void connectSignals();

    kensa::SlotRecord& workingRecord();
    // Loads the picture and names it in fileLabel; false, with the error shown, when it cannot be read.
    bool loadPicture(const QString& fileName, kensa::PictureLoad& load);
    void openPicture(const QString& fileName);
    // A picture of another size than the registered one was blanked: nothing to inspect.
    void refusePictureSize(const QString& fileName);
    void showFileName(const QString& fileName);
    // Whether the window can take a recipe of these slots; else says why.
    bool acceptsRecipe(const QString& fileName, const kensa::Recipe& recipe);
    void showOpenedRecipe(const QString& fileName, const kensa::RecipeSlot& slot);
    void saveRecipe(const QString& fileName, int32_t quality, int32_t judgement);
    bool acceptsPictures() const;
    void makeViewPicture();
    void drawInspectionFrame();
    void setBanner(const QString& text, const QColor& colour);
    void showMessage(const QString& text, QMessageBox::Icon icon = QMessageBox::NoIcon);
    std::optional<int32_t> strictnessIn(QLineEdit* box, const QString& refusal);
    void showReport(const kensa::InspectionReport& report);
    void beginInspection();
    void endInspection();
    void closeIfRequested();
    void releaseAll();

    // The central widget, every control's parent.
    QWidget* clientArea = nullptr;
    QTimer* idleTimer = nullptr;
    // pictureView shows the whole picture with the reference window on it; referenceView the
    // reference window itself, where the inspection frame is drawn.
    PictureView* pictureView = nullptr;
    PictureView* referenceView = nullptr;
    QPushButton* loadButton = nullptr;
    PictureDialog openPictureDialog{this};
    QPushButton* registerButton = nullptr;
    QPushButton* inspectButton = nullptr;
    QPushButton* resetButton = nullptr;
    QLabel* bannerLabel = nullptr;
    QLabel* frameLabel = nullptr;
    QLabel* judgementLabel = nullptr;
    QLabel* qualityLabel = nullptr;
    QLineEdit* judgementEdit = nullptr;
    QLineEdit* qualityEdit = nullptr;
    QLabel* fileLabel = nullptr;
    QPushButton* quitButton = nullptr;
    QLabel* referenceWindowLabel = nullptr;

    QAction* openRecipeAction = nullptr;
    QAction* saveRecipeAction = nullptr;
    QAction* quitAction = nullptr;
    RecipeDialog recipeDialog{this};

    std::unique_ptr<kensa::InspectionStation> inspector;
    // A window of its own, made when it is first opened; a run it has stops as it is deleted.
    std::unique_ptr<LineMonitor> lineMonitor;
    std::unique_ptr<kensa::Bitmap24> viewPicture;
    kensa::QtPictureReader pictureReader;

    int dragX = 0;
    int dragY = 0;
    bool movingReferenceWindow = false;
    bool drawingFrame = false;

    bool shown = false;
    // While an inspection runs the engine lets events through: a close request waits for its
    // end, and nothing the engine reads may be changed meanwhile.
    bool inspecting = false;
    bool closeRequested = false;
    bool registerWasEnabled = false;
};
