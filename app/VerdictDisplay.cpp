/*
 * Turns an inspection report into banner text and colour, styles a label as a banner, recolours
 * its text and turns the found outline into a polygon. VerdictBanner picks one of the three banner
 * builders by verdict, and the caller passes the result to SetBannerText on a label that
 * MakeBanner has prepared.
 */
#include "app/VerdictDisplay.h"

#include <QLabel>

#include "platform/BannerFont.h"

namespace {

const QString kBannerOkPrefix = QStringLiteral("OK  ");
const QString kBannerNg = QStringLiteral("NG");
const QString kBannerNotJudged = QStringLiteral("判定なし");

}  // namespace

BannerText VerdictBanner(const kensa::InspectionReport& report) {
    switch (report.verdict) {
        case kensa::Verdict::Ok:
            return OkBanner(QString::fromStdString(report.line));
        case kensa::Verdict::Ng:
            return NgBanner();
        case kensa::Verdict::NotJudged:
            // NotJudged falls through to the shared fallback below, which also catches any verdict
            // value outside the three cases.
            break;
    }
    return NotJudgedBanner();
}

BannerText OkBanner(const QString& line) { return {kBannerOkPrefix + line, kBannerOkColour}; }

BannerText NgBanner() { return {kBannerNg, kBannerNgColour}; }

BannerText NotJudgedBanner() { return {kBannerNotJudged, kBannerWhite}; }

void MakeBanner(QLabel* label) {
    label->setAlignment(Qt::AlignCenter);
    label->setAutoFillBackground(true);
    label->setFont(kensa::BannerFont());
    QPalette banner = label->palette();
    banner.setColor(QPalette::Window, kBannerBackground);
    banner.setColor(QPalette::WindowText, kBannerWhite);
    label->setPalette(banner);
}

void SetBannerText(QLabel* label, const QString& text, const QColor& colour) {
    // Only the text colour changes; the background set by MakeBanner stays in the copied palette.
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, colour);
    label->setPalette(palette);
    label->setText(text);
}

QPolygon FoundOutline(const kensa::InspectionReport& report) {
    QPolygon corners;
    for (const kensa::Point& corner : report.outline) corners << QPoint(corner.X, corner.Y);
    return corners;
}
