#pragma once
// The font of the verdict banner, shared by the window and the annotated pictures of kensa-cli:
// the banner's own family first, then the Japanese gothic font the set-up installs.
#include <QFont>

namespace kensa {

constexpr int kBannerPixelSize = 16;  // the banner's character height

QFont BannerFont();

}  // namespace kensa
