/*
 * Reports the library's version string, fixed when the library is built.
 */
#include <kensa/Version.h>

namespace kensa {

const char* Version() { return KENSA_VERSION_STRING; }

}  // namespace kensa
