#pragma once
// How a verdict is shown, the same in the operator console and the line monitor: the banner
// (white text on black in the banner font, OK in lime with the result line, NG in red) and the
// found pattern's outline on the reference window.
#include <QColor>
#include <QPolygon>
#include <QString>

#include <kensa/Reports.h>

class QLabel;

inline const QColor kBannerBackground(0, 0, 0);
inline const QColor kBannerWhite(255, 255, 255);
inline const QColor kBannerOkColour(0, 255, 0);
inline const QColor kBannerNgColour(255, 0, 0);
// The outline of a pattern found OK, drawn on the reference window.
inline const QColor kFoundOutlineColour(255, 0, 0);

struct BannerText {
    QString text;
    QColor colour;
};

// The banner after an inspection: "OK  " and the result line, "NG", or "判定なし" when the
// pattern was not judged.
BannerText VerdictBanner(const kensa::InspectionReport& report);
// "OK  " and the result line (empty when the slot shown has none, as a barcode slot).
BannerText OkBanner(const QString& line);
// The banner of a part that is NG for another slot than the one whose report it shows.
BannerText NgBanner();
BannerText NotJudgedBanner();

// Makes `label` a banner: centred, in the banner font, white on black.
void MakeBanner(QLabel* label);
// Shows `text` on the banner in `colour`.
void SetBannerText(QLabel* label, const QString& text, const QColor& colour);

// The corners of the found pattern, reference window pixels.
QPolygon FoundOutline(const kensa::InspectionReport& report);
