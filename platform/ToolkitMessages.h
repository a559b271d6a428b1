#pragma once
// Qt's own messages that a program printing its own errors must not show beside them.
namespace kensa {

// Installs (once; later calls do nothing) a Qt message handler that drops:
// - the warning that XDG_RUNTIME_DIR is not set: Qt then uses a private folder of its own, and
//   nothing of Kensa's depends on it;
// - the picture decoders' messages (categories qt.gui.imageio*, libpng's among them) given
//   outside a picture read: while a picture is read, DecoderWarnings takes them and the reader
//   names them in its refusal; outside one they come from writing, whose failure is reported.
// Every other message goes on to the handler installed before.
void QuietToolkitMessages();

}  // namespace kensa
