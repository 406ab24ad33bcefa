#include "print/print_page.h"

#include "print/printer_fonts.h"

#include <QFontMetrics>
#include <QFontMetricsF>
#include <QPaintEngine>
#include <QTransform>

#include <algorithm>
#include <cfenv>
#include <cmath>
#include <cstring>
#include <limits>

namespace qm {

namespace {

// Far beyond any page in dots: the clip region that stands for "everywhere".
constexpr int kFarDots = 1 << 24;
constexpr int kFaceNameMax = 31; // a logical-font record holds 31 characters and a zero

} // namespace

int32_t RoundHalfEven(double v) {
    // nearbyint follows the current rounding mode; make sure it is to-nearest-even.
    const int mode = std::fegetround();
    std::fesetround(FE_TONEAREST);
    const double r = std::nearbyint(v);
    std::fesetround(mode);
    return int32_t(r);
}

int64_t AlignmentDots(int32_t alignment, int32_t resolution) {
    // One unit is 1/100 inch, rounded to the nearest dot (halves away from zero).
    const int64_t scaled = int64_t(alignment) * resolution;
    return scaled >= 0 ? (scaled + 50) / 100 : -((-scaled + 50) / 100);
}

int32_t InchToDot(double inch, double offsetInches, int32_t resolution, int32_t alignment) {
    const long double dots =
        (static_cast<long double>(inch) - static_cast<long double>(offsetInches)) *
        static_cast<long double>(resolution);
    const long double total =
        static_cast<long double>(AlignmentDots(alignment, resolution)) + std::trunc(dots);
    // An absurd alignment from the settings file lands far off the page, never wraps.
    constexpr long double lo = std::numeric_limits<int32_t>::min();
    constexpr long double hi = std::numeric_limits<int32_t>::max();
    return static_cast<int32_t>(std::clamp(total, lo, hi));
}

// ---------------------------------------------------------------- page

PrintPage::PrintPage(PageTarget& target) : target_(target), painter_(target.BeginDoc()) {}

PrintPage::~PrintPage() {
    if (open_) target_.AbortDoc();
}

void PrintPage::PreparePage(const QFont& source) {
    metrics_.resolutionX = target_.ResolutionX();
    metrics_.resolutionY = target_.ResolutionY();
    if (metrics_.resolutionX <= 0 || metrics_.resolutionY <= 0)
        throw PrintError("The printer reports no resolution");
    metrics_.offsetX = double(target_.PhysicalOffsetX()) / metrics_.resolutionX;
    metrics_.offsetY = double(target_.PhysicalOffsetY()) / metrics_.resolutionY;
    font_ = CanvasFont{};
    font_.face = source.family();
    font_.pointSize = source.pointSize() > 0 ? source.pointSize() : 8;
    font_.bold = source.bold();
    font_.escapement = 0;
    font_.color = Qt::black;
    metrics_.baseFace = font_.face;
    saved_ = font_;
    painter_.setBackgroundMode(Qt::OpaqueMode);
    painter_.setBackground(Qt::white);
    painter_.setRenderHint(QPainter::SmoothPixmapTransform, false);
}

void PrintPage::SetAlignment(int32_t leftRight, int32_t topBottom) {
    metrics_.leftRight = leftRight;
    metrics_.topBottom = topBottom;
}

int32_t PrintPage::InchToDotX(double x) const {
    return InchToDot(x, metrics_.offsetX, metrics_.resolutionX, metrics_.leftRight);
}

int32_t PrintPage::InchToDotY(double y) const {
    return InchToDot(y, metrics_.offsetY, metrics_.resolutionY, metrics_.topBottom);
}

void PrintPage::SetFontSize(int points) {
    font_.pointSize = points;
}
void PrintPage::SetFontScale(double scale) {
    font_.scale = scale;
}
void PrintPage::SetFontBold(bool bold) {
    font_.bold = bold;
}

void PrintPage::SetRotatedFont(int angle, const QString& face) {
    font_.face = face.left(kFaceNameMax);
    font_.escapement = angle;
}

void PrintPage::RestoreBaseFont() {
    if (saved_) font_ = *saved_;
}

int32_t PrintPage::FontHeight() const {
    return -int32_t(
        std::lround(double(font_.pointSize) * font_.scale * metrics_.resolutionY / 72.0));
}

QFont PrintPage::QtFont() const {
    QFont f(font_.face);
    // The height is the character height without internal leading: Qt's pixel size.
    f.setPixelSize(std::max(1, -FontHeight()));
    f.setWeight(font_.bold ? QFont::Bold : QFont::Normal);
    f.setItalic(false);
    f.setUnderline(false);
    f.setStrikeOut(false);
    f.setKerning(false);
    f.setStyleStrategy(QFont::PreferOutline);
    return f;
}

int32_t PrintPage::Advance(const QString& text, double& scaleX) const {
    scaleX = 1.0;
    const double pitch = FixedPitchEm(font_.face);
    if (pitch <= 0 || text.isEmpty()) return painter_.fontMetrics().horizontalAdvance(text);
    const double natural = QFontMetricsF(painter_.font()).horizontalAdvance(text);
    const double wanted = pitch * -FontHeight() * double(text.size());
    if (natural > 0) scaleX = wanted / natural;
    return int32_t(std::lround(wanted));
}

QRect PrintPage::TextOut(int32_t x, int32_t y, const QString& text) {
    painter_.setFont(QtFont());
    const QFontMetrics fm = painter_.fontMetrics();
    double sx = 1.0;
    const int w = Advance(text, sx);
    const int h = fm.ascent() + fm.descent();
    // The escapement counts counter-clockwise; Qt turns clockwise on a y-down page. The cell
    // is in the page's dots, whatever transform the target gave its painter.
    QTransform place;
    place.translate(x, y);
    place.rotate(-font_.escapement / 10.0);
    const QRect cell = place.mapRect(QRect(0, 0, w, h));
    if (target_.SymbolsOnly()) {
        // A text away from every symbol cannot reach one: its anti-aliased fringe stays
        // within a few dots of its cell, far inside this margin. A text near a symbol is
        // drawn, so the check sees a text that covers a symbol.
        const int margin = std::max(metrics_.resolutionX, metrics_.resolutionY) / 10;
        const QRect reach = cell.adjusted(-margin, -margin, margin, margin);
        if (std::none_of(symbols_.begin(), symbols_.end(),
                         [&](const DrawnSymbol& s) { return s.dots.intersects(reach); }))
            return cell;
    }
    painter_.save();
    if (!keptClear_.isEmpty()) {
        // Nothing drawn later may cover a symbol or a tracking number.
        const QRegion everywhere(QRect(-kFarDots, -kFarDots, 2 * kFarDots, 2 * kFarDots));
        painter_.setClipRegion(everywhere.subtracted(keptClear_));
    }
    painter_.setTransform(place, true);
    painter_.fillRect(QRect(0, 0, w, h), Qt::white);
    painter_.scale(sx, 1.0);
    painter_.setPen(font_.color);
    painter_.drawText(QPointF(0, fm.ascent()), text);
    painter_.restore();
    return cell;
}

int32_t PrintPage::TextWidth(const QString& text) {
    painter_.setFont(QtFont());
    double sx = 1.0;
    return Advance(text, sx);
}

void PrintPage::KeepClear(const QRect& dots) {
    keptClear_ += dots;
}

void PrintPage::StretchBitmap(int32_t x, int32_t y, int32_t width, int32_t height,
                              const QImage& bitmap) {
    if (bitmap.isNull() || width <= 0 || height <= 0) return;
    painter_.save();
    painter_.setRenderHint(QPainter::SmoothPixmapTransform, false);
    const QRect target(x, y, width, height);
    const QList<QRgb> colours = bitmap.colorTable();
    // On an image page the raster engine copies the bitmap as it is.
    const bool raster =
        painter_.paintEngine() && painter_.paintEngine()->type() == QPaintEngine::Raster;
    if (raster) {
        painter_.drawImage(target, bitmap);
    } else if (bitmap.format() == QImage::Format_Indexed8 && colours.size() == 2) {
        // A two-colour bitmap goes to the device at one bit per pixel, black at index 0
        // and white at 1: exact, and a PDF keeps it as a 1-bit grey image, a
        // twenty-fourth of the room of RGB.
        const bool dark[2] = {qGray(colours[0]) < 128, qGray(colours[1]) < 128};
        QImage mono(bitmap.size(), QImage::Format_Mono);
        mono.setColorTable({qRgb(0, 0, 0), qRgb(255, 255, 255)});
        mono.fill(1);
        const int w = bitmap.width();
        const qsizetype monoBytes = mono.bytesPerLine();
        for (int row = 0, h = bitmap.height(); row < h; ++row) {
            const uchar* in = bitmap.constScanLine(row);
            uchar* out = mono.scanLine(row);
            // A symbol is bands of equal rows: a row like the one above is copied.
            if (row > 0 && std::memcmp(in, bitmap.constScanLine(row - 1), size_t(w)) == 0) {
                std::memcpy(out, mono.constScanLine(row - 1), size_t(monoBytes));
                continue;
            }
            for (int col = 0; col < w; ++col)
                if (dark[in[col] & 1]) out[col >> 3] &= uchar(~(0x80u >> (col & 7)));
        }
        painter_.drawImage(target, mono);
    } else {
        painter_.drawImage(target, bitmap);
    }
    painter_.restore();
}

void PrintPage::EndDoc() {
    open_ = false;
    target_.EndDoc();
}

} // namespace qm
