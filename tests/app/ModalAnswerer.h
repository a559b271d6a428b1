#pragma once
// Answers the modal dialogs the window opens, from inside their own event loops, the way an
// operator would: the picture dialog chooses the next queued file (or is cancelled), every
// message box is read and confirmed.
#include <QDialog>
#include <QObject>
#include <QStringList>

class ModalAnswerer : public QObject {
    Q_OBJECT

public:
    ModalAnswerer();
    ~ModalAnswerer() override;

    // The next picture dialog chooses `path`; an empty path cancels it.
    void ChooseFile(const QString& path) { files_ << path; }

    const QStringList& Messages() const { return messages_; }
    int PendingFiles() const { return int(files_.size()); }
    int UnexpectedDialogs() const { return unexpected_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void Answer(QDialog* dialog);

    QStringList files_;
    QStringList messages_;
    int unexpected_ = 0;
};
