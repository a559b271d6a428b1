#pragma once
// Writing a whole file so that no reader ever sees half of it and no symbolic link redirects
// it: every file Kensa writes goes through here.
#include <cstddef>
#include <span>
#include <string>

#include <kensa/Errors.h>

namespace kensa {


// Makes `path` hold exactly `bytes`. They go to a new temporary file in the same folder
// (created exclusively, never through a symbolic link, mode 0644 less the umask), written in
// full, flushed to the disk, and then renamed over `path`; the folder is flushed too. A
// symbolic link at `path` is replaced, never followed. On failure (a full disk, a file-size
// limit, an I/O error...) the temporary file is removed, `path` keeps what it held, and
// WriteError is thrown. With SIGXFSZ at its default a file-size limit kills the process
// instead: callers that must survive one ignore that signal.
// With ExistingFile::Keep, a file (or anything else) already at `path` is left alone and the
// write refused with WriteError, decided by the rename itself (no window between a look and the
// write).
enum class ExistingFile { Replace, Keep };
void WriteFileAtomically(const std::string& path, std::span<const std::byte> bytes,
                         ExistingFile existing = ExistingFile::Replace);

}  // namespace kensa
