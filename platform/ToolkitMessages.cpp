/*
 * Installs, once per process, a Qt message handler that drops the XDG_RUNTIME_DIR warning and
 * image-I/O category messages. Every other message goes to the handler it replaced, or is printed
 * formatted to stderr when there was none.
 */
#include "platform/ToolkitMessages.h"

#include <QString>
#include <QtGlobal>

#include <atomic>
#include <cstdio>
#include <cstring>
#include <mutex>

namespace kensa {

namespace {

constexpr const char* kImageCategoryPrefix = "qt.gui.imageio";
const QString kRuntimeFolderWarning = QStringLiteral("QStandardPaths: XDG_RUNTIME_DIR not set");

// Read by the handler on whatever thread logs.
std::atomic<QtMessageHandler> gPreviousHandler{nullptr};

bool IsNoise(QtMsgType type, const QMessageLogContext& context, const QString& message) {
    if (type == QtFatalMsg) return false;  // Qt ends the program after it
    if (message.startsWith(kRuntimeFolderWarning)) return true;
    // A prefix match, so every subcategory such as qt.gui.imageio.jpeg counts too.
    return context.category != nullptr &&
           std::strncmp(context.category, kImageCategoryPrefix, std::strlen(kImageCategoryPrefix)) == 0;
}

void DropNoise(QtMsgType type, const QMessageLogContext& context, const QString& message) {
    if (IsNoise(type, context, message)) return;
    if (const QtMessageHandler previous = gPreviousHandler.load())
        previous(type, context, message);
    else
        std::fprintf(stderr, "%s\n", qPrintable(qFormatLogMessage(type, context, message)));
}

}  // namespace

void QuietToolkitMessages() {
    static std::once_flag installed;
    // call_once keeps a second call from installing DropNoise over itself, which would make it its
    // own previous handler and make it call itself.
    std::call_once(installed, [] { gPreviousHandler.store(qInstallMessageHandler(DropNoise)); });
}

}  // namespace kensa
