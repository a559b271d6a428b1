/*
 * Runs one session of the line on a thread of its own. start() creates a QThread that runs work().
 * work() opens the recipe, the record and the picture source, hands the source to stop() through
 * sourceMutex_, and blocks in LineRunner::Run. Pictures, warnings and the end of the run leave the
 * thread only as the signals recorded(), warned() and finished().
 */
#include "app/LineRun.h"

#include <QThread>

#include <kensa/Inspector.h>
#include <kensa/RecipeFile.h>

#if KENSA_HAS_CAMERA
#include "camera/CameraSource.h"
#endif
#include "line/FolderSource.h"
#include "line/LineInspection.h"
#include "platform/QtPictureReader.h"

LineRun::LineRun(LineRunSettings settings, QObject* parent) : QObject(parent), settings_(std::move(settings)) {
    // Queued connections to the monitor carry these types across threads, so they must be
    // registered before any signal is emitted.
    qRegisterMetaType<LineResult>();
    qRegisterMetaType<std::exception_ptr>();
    qRegisterMetaType<std::optional<int>>();
}

LineRun::~LineRun() {
    stop();
    wait();
}

void LineRun::start() {
    // Only the first call starts a thread; later calls do nothing, even after the run has ended,
    // so a LineRun runs once.
    if (thread_) return;
    thread_ = QThread::create([this] { work(); });
    // The thread object is deleted with the run; the destructor waits for it first.
    thread_->setParent(this);
    thread_->start();
}

void LineRun::stop() {
    std::lock_guard lock(sourceMutex_);
    stopRequested_ = true;
    if (source_) source_->Stop();
}

void LineRun::wait() {
    if (thread_) thread_->wait();
}

std::unique_ptr<kensa::PictureSource> LineRun::openSource(const kensa::InspectionRecord& record) const {
    if (settings_.source == LineRunSettings::Source::Camera) {
#if KENSA_HAS_CAMERA
        // A camera's frames are new each run: nothing recorded is left out.
        return std::make_unique<kensa::CameraSource>(kensa::ParseCameraSettings(settings_.camera.toStdString()));
#else
        throw kensa::Error("this Kensa was built without camera support");
#endif
    }
    // Sources the record already holds are passed on, unlike the camera's, which are new each run.
    return std::make_unique<kensa::FolderSource>(settings_.folder.toStdString(), record.RecordedSources());
}

// As kensa-cli line runs, with the inspection shared (line/LineInspection): the same rows, the
// same lines, the same NG pictures.
void LineRun::work() {
    std::exception_ptr failure;
    uint64_t lostFrames = 0;
    try {
        const std::string recipeFile = settings_.recipe.toStdString();
        kensa::Inspector inspector = kensa::OpenRecipe(recipeFile);
        inspector.SetPictureReader(std::make_shared<kensa::QtPictureReader>());
        const kensa::Recipe recipe = inspector.ToRecipe();
        const kensa::RecipeSlot* pattern = kensa::FirstPatternSlot(recipe);
        kensa::InspectionRecord record(settings_.database.toStdString());
        {
            // The source is opened outside the lock, so stop() is not held up while a camera or
            // folder opens.
            std::unique_ptr<kensa::PictureSource> opened = openSource(record);
            std::lock_guard lock(sourceMutex_);
            source_ = std::move(opened);
            // A stop() that came before the source was set found nothing to stop; this catches it.
            if (stopRequested_) source_->Stop();
        }
        emit started(pattern ? std::optional<int>(pattern->judgement) : std::nullopt);

        kensa::LinePictures pictures([] { return std::make_unique<kensa::QtPictureReader>(); },
                                     inspector.RequiredPictureSize());
        kensa::LineInspection inspection(inspector, recipeFile);
        // Without a pattern slot, the views of the first slot's reference window are kept.
        inspection.KeepViews((pattern ? *pattern : recipe.slotList.front()).referenceWindow);
        kensa::PictureSource& source = *source_;
        kensa::LineSteps steps = inspection.StepsReadingWith(pictures);
        // Capturing by reference is sound only because runner.Run() blocks until the run is over,
        // inside this scope.
        steps.publish = [&](const kensa::InspectedPicture& picture, int64_t id) {
            emit recorded(LineResult{picture.row, id, picture.view, source.LostFrames()});
        };
        steps.warn = [&](const std::string& message) { emit warned(QString::fromStdString(message)); };
        kensa::LineSettings settings;
        settings.ngFolder = settings_.ngFolder.toStdString();
        settings.readingThreads = pictures.ReadingThreads();
        kensa::LineRunner runner(source, record, std::move(steps), settings);
        runner.Run();
        // A source that ended by failing becomes the run's failure, not a plain stop.
        if (const std::string gone = source.Failure(); !gone.empty()) throw kensa::Error(gone);
    } catch (...) {
        failure = std::current_exception();
    }
    {
        // The lost frames are read and the source released under the lock, so a later stop() finds
        // no source.
        std::lock_guard lock(sourceMutex_);
        if (source_) lostFrames = source_->LostFrames();
        source_.reset();
    }
    emit finished(failure, lostFrames);
}
