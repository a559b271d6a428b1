#pragma once
// One run of the line behind the line monitor, on a thread of its own: the recipe, the record
// and the source are opened there, then the three stages run (LineRunner::Run blocks) until
// the run is stopped or its source ends. The inspector lives on that thread alone. Each
// recorded picture comes back as the signal recorded(), emitted on the recording thread and
// queued to the monitor.
#include <QMetaType>
#include <QObject>
#include <QString>
#include <QtGlobal>
#include <cstdint>
#include <exception>
#include <memory>
#include <mutex>
#include <optional>

#include "line/InspectionRecord.h"
#include "line/LineRunner.h"

class QThread;

namespace kensa {
class PictureSource;
}

struct LineRunSettings {
    enum class Source { Folder, Camera };
    QString recipe;
    Source source = Source::Folder;
    QString folder;    // the folder watched for pictures
    QString camera;    // the camera's settings text (kensa::ParseCameraSettings); empty: the first camera
    QString database;  // the record
    QString ngFolder;  // NG pictures saved here; empty: not saved
};

// One recorded picture, as the monitor shows it.
struct LineResult {
    kensa::RecordRow row;
    int64_t id = 0;
    std::optional<kensa::InspectionView> view;  // empty for an ERROR row
    uint64_t lostFrames = 0;                    // the source's lost frames so far
};
Q_DECLARE_METATYPE(LineResult)
Q_DECLARE_METATYPE(std::exception_ptr)

class LineRun : public QObject {
    Q_OBJECT

public:
    explicit LineRun(LineRunSettings settings, QObject* parent = nullptr);
    // Stops the run and waits for its end.
    ~LineRun() override;

    void start();
    // Ends the run: the source stops, the pictures in hand are inspected and recorded. Returns
    // at once; finished() follows. May be called at any time, also before the source is open.
    void stop();
    // Waits until the run's thread has ended (after stop(), as long as the pictures in hand take).
    void wait();

signals:
    // The recipe, the record and the source are open and pictures are taken. `judgement` is the
    // recipe's first pattern slot's 判定基準, empty when it has no pattern slot.
    void started(std::optional<int> judgement);
    void recorded(const LineResult& result);
    // An NG picture could not be saved (the row says so too); the run goes on.
    void warned(const QString& message);
    // The run is over: `failure` is null when it was stopped, else why it could not start or go
    // on (a recipe or record that cannot be opened, a folder that is gone).
    void finished(std::exception_ptr failure, quint64 lostFrames);

private:
    void work();
    std::unique_ptr<kensa::PictureSource> openSource(const kensa::InspectionRecord& record) const;

    const LineRunSettings settings_;
    QThread* thread_ = nullptr;
    std::mutex sourceMutex_;  // guards source_ between the run's thread and stop()
    std::unique_ptr<kensa::PictureSource> source_;
    bool stopRequested_ = false;
};
