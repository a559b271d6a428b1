/*
 * Gives the engine a pump that runs Qt's pending events on each call.
 */
#include "platform/QtMessagePump.h"

#include <QCoreApplication>

namespace kensa {

MessagePump MakeQtMessagePump() {
    return [] { QCoreApplication::processEvents(); };
}

}  // namespace kensa
