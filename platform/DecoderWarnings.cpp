/*
 * Collects Qt decoder warnings by installing a global message handler and category filter for the
 * life of a DecoderWarnings object. The constructor takes the global mutex, clears the last
 * warning, records its own thread, then installs the filter and the handler. The destructor
 * reinstalls the earlier handler and filter and clears the thread. Collect keeps the first
 * matching warning from the recorded thread and passes every other message to the handler it
 * replaced.
 */
#include "platform/DecoderWarnings.h"

#include <QLoggingCategory>
#include <QString>
#include <QtGlobal>

#include <atomic>
#include <cstring>
#include <thread>

namespace kensa {

namespace {

// Each object holds this mutex for its whole life, so one object's install and restore never
// interleave with another's.
std::mutex gTurn;
// Set while an object exists; read by the message handler on any thread.
std::atomic<std::thread::id> gCollectingThread{};
std::atomic<QtMessageHandler> gPreviousHandler{nullptr};
QLoggingCategory::CategoryFilter gPreviousFilter = nullptr;
// Written only on the collecting thread while an object exists.
std::optional<std::string> gFirstWarning;

constexpr const char* kImageCategoryPrefix = "qt.gui.imageio";
constexpr const char* kDefaultCategory = "default";

bool IsDecoderCategory(const char* name) {
    // Any category whose name starts with the image-io prefix counts, as does exactly "default".
    return name != nullptr && (std::strncmp(name, kImageCategoryPrefix,
                                            std::strlen(kImageCategoryPrefix)) == 0 ||
                               std::strcmp(name, kDefaultCategory) == 0);
}

// Fatal messages pass on: Qt ends the program after them.
bool IsWarning(QtMsgType type) { return type == QtWarningMsg || type == QtCriticalMsg; }

void Collect(QtMsgType type, const QMessageLogContext& context, const QString& message) {
    if (std::this_thread::get_id() == gCollectingThread.load() && IsWarning(type) &&
        IsDecoderCategory(context.category)) {
        // Only the first warning is kept; later ones are swallowed, not printed.
        if (!gFirstWarning) gFirstWarning = message.toStdString();
        return;
    }
    if (const QtMessageHandler previous = gPreviousHandler.load())
        previous(type, context, message);
}

void EnableDecoderWarnings(QLoggingCategory* category) {
    // The earlier filter runs first, so its settings apply before the decoder categories are
    // forced on over them.
    if (gPreviousFilter) gPreviousFilter(category);
    if (IsDecoderCategory(category->categoryName())) {
        category->setEnabled(QtWarningMsg, true);
        category->setEnabled(QtCriticalMsg, true);
    }
}

}  // namespace

DecoderWarnings::DecoderWarnings() : turn_(gTurn) {
    // The mutex is already held, so no earlier object is still writing this value.
    gFirstWarning.reset();
    gCollectingThread.store(std::this_thread::get_id());
    gPreviousFilter = QLoggingCategory::installFilter(EnableDecoderWarnings);
    // The handler goes in last, after the thread id is stored, so Collect compares against this
    // object's thread.
    gPreviousHandler.store(qInstallMessageHandler(Collect));
}

DecoderWarnings::~DecoderWarnings() {
    qInstallMessageHandler(gPreviousHandler.load());
    QLoggingCategory::installFilter(gPreviousFilter);
    // Clearing the id stops a late call of Collect from matching; the mutex is released only after
    // this body, when turn_ is destroyed.
    gCollectingThread.store(std::thread::id{});
}

// Returns a copy of the shared value, which the next object's constructor clears.
std::optional<std::string> DecoderWarnings::First() const { return gFirstWarning; }

}  // namespace kensa
