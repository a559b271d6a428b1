/*
 * Builds the banner font: Japanese gothic families in order of preference, a monospace hint for
 * when none is installed, and a fixed pixel height.
 */
#include "platform/BannerFont.h"

#include <QStringList>

namespace kensa {

QFont BannerFont() {
    QFont font;
    font.setFamilies({QStringLiteral("ＭＳ ゴシック"), QStringLiteral("IPAGothic"), QStringLiteral("IPAゴシック")});
    font.setStyleHint(QFont::Monospace);
    font.setPixelSize(kBannerPixelSize);
    return font;
}

}  // namespace kensa
