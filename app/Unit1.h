#pragma once
// The main window: load a picture, place the reference window, draw the inspection frame,
// register it and inspect further pictures.
#include <QWidget>
#include <cstdint>
#include <memory>
#include <string>

#include "bitmap/Bitmap24.h"
#include "imaging/ImageData.h"
#include "imaging/ImageProcess.h"
#include "platform/QtPictureReader.h"

class PictureView;
class QFileDialog;
class QLabel;
class QLineEdit;
class QPushButton;
class QTimer;

class TForm1 : public QWidget {
    Q_OBJECT

public:
    // Creating the window builds the polar lookup tables (FormCreate).
    explicit TForm1(QWidget* parent = nullptr);
    ~TForm1() override;

    // Shows the outcome of one inspection of the working slot: the banner and, for a found
    // pattern (code 1), its outline on Image2. t0 and t1 are the clock readings around the search.
    void ShowInspectionResult(int32_t code, uint32_t t0, uint32_t t1);

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private slots:
    void FormClose();
    void FormCreate();
    void FormShow();
    void Button2Click();
    void Button4Click();
    void Button3Click();
    void Image1MouseDown(QPoint position, Qt::MouseButton button);
    void Image1MouseMove(QPoint position);
    void Image1MouseUp(QPoint position, Qt::MouseButton button);
    void Image2MouseDown(QPoint position, Qt::MouseButton button);
    void Image2MouseMove(QPoint position);
    void Image2MouseUp(QPoint position, Qt::MouseButton button);
    void Button1Click();
    void Button5Click();
    void Timer1Timer();

private:
    void ResetData();
    void LoadFirstImage(const QString& fileName);
    void LoadNextImage(const QString& fileName);
    void DrawRefFrame();
    void ShowRefWindow();
    void SetInspectFrame(kensa::TPoint release);

    void CreateComponents();
    void PlaceComponents();
    void ConnectHandlers();

    kensa::TImageData& WorkingRecord();
    bool ReadPicture(const QString& fileName);
    void MakeViewPicture();
    void DrawInspectFrame();
    void SetBanner(const QString& text, const QColor& colour);
    void ShowMessage(const QString& text);
    void BeginInspection();
    void EndInspection();
    void CloseIfRequested();
    void ReleaseAll();

    // Components, in the order the window declares them.
    QTimer* Timer1 = nullptr;
    PictureView* Image1 = nullptr;
    PictureView* Image2 = nullptr;
    QPushButton* Button1 = nullptr;
    QFileDialog* OpenPictureDialog1 = nullptr;
    QPushButton* Button2 = nullptr;
    QPushButton* Button3 = nullptr;
    QPushButton* Button4 = nullptr;
    QLabel* Label1 = nullptr;
    QLabel* Label2 = nullptr;
    QLabel* Label3 = nullptr;
    QLabel* Label4 = nullptr;
    QLineEdit* Edit1 = nullptr;
    QLineEdit* Edit2 = nullptr;
    QLabel* Label5 = nullptr;
    QPushButton* Button5 = nullptr;
    QLabel* Label6 = nullptr;

    std::unique_ptr<kensa::TImageProcess> ImgPrc;
    std::unique_ptr<kensa::Bitmap24> bmpView;
    kensa::QtPictureReader pictureReader;

    int DragX = 0;
    int DragY = 0;
    bool image1Dragging = false;
    bool image2Dragging = false;

    // The file of the picture on display; empty when no file holds what is shown.
    std::string loadedFileName;

    bool shown = false;
    // While an inspection runs the engine lets events through: a close request waits for its
    // end, and nothing the engine reads may be changed meanwhile.
    bool inspecting = false;
    bool closeRequested = false;
    bool button2WasEnabled = false;
};
