#pragma once
// Answers the modal dialogs the window opens, from inside their own event loops, the way an
// operator would: a file dialog (pictures, recipes) chooses the next queued file (or is
// cancelled), every message box is read and confirmed, and a question (whether to replace a
// file) is answered yes unless told otherwise.
#include <QDialog>
#include <QMessageBox>
#include <QObject>
#include <QStringList>
#include <functional>

class QAbstractItemView;
class QFileDialog;
class QLineEdit;

class ModalAnswerer : public QObject {
    Q_OBJECT

public:
    ModalAnswerer();
    ~ModalAnswerer() override;

    // The next file dialog chooses `path`; an empty path cancels it.
    void ChooseFile(const QString& path) { files_ << path; }
    // The next picture dialog has `path` (a file name in the folder it opens in, or a whole
    // path) typed into its file name box key by key, so that its completion list opens as it
    // does for an operator, and is accepted while the list shows.
    void TypeFile(const QString& path) {
        files_ << path;
        typed_ << path;
    }

    // Message boxes that ask with Yes and No are answered with `answer`.
    void AnswerQuestions(QMessageBox::StandardButton answer) { answer_ = answer; }

    // Calls `inspect` with every file dialog before it is answered.
    void InspectFileDialogs(std::function<void(QFileDialog*)> inspect) {
        inspect_ = std::move(inspect);
    }

    const QStringList& Messages() const { return messages_; }
    int PendingFiles() const { return int(files_.size()); }
    int UnexpectedDialogs() const { return unexpected_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void Answer(QDialog* dialog);

    static void Type(QLineEdit* nameBox, QAbstractItemView* list, const QString& path);

    QStringList files_;
    QStringList typed_;
    std::function<void(QFileDialog*)> inspect_;
    QMessageBox::StandardButton answer_ = QMessageBox::Yes;
    QStringList messages_;
    int unexpected_ = 0;
};
