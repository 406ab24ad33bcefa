#pragma once
// One printed page and its drawing primitives.
//
// Positions on the sheet are inches from the paper's left and top edges. A page turns them
// into device dots with the target's resolution, its physical offset and the user's alignment
// (1/100 inch per unit), and draws texts and bitmaps on the target's painter.

#include "print/drawn_symbol.h"
#include "print/page_target.h"

#include <QColor>
#include <QFont>
#include <QImage>
#include <QPainter>
#include <QRegion>
#include <QString>

#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

namespace qm {

// The state of the page being printed.
struct PageMetrics {
    int32_t resolutionX = 0;
    int32_t resolutionY = 0;
    double offsetX = 0;    // inches
    double offsetY = 0;    // inches
    int32_t leftRight = 0; // the user's alignment in hundredths of an inch
    int32_t topBottom = 0;
    QString baseFace;
};

// The canvas font as the printing code sets it up: face, size in points, style and
// rotation in tenths of a degree counter-clockwise.
struct CanvasFont {
    QString face;
    int pointSize = 8;
    bool bold = false;
    int escapement = 0;
    QColor color = Qt::black;
    double scale = 1.0; // the size is narrowed by this factor to fit a block into its place
};

// One document of one page on a target. The destructor abandons a document that
// was not ended, so an error never leaves a document open.
class PrintPage {
public:
    explicit PrintPage(PageTarget& target); // BeginDoc
    ~PrintPage();
    PrintPage(const PrintPage&) = delete;
    PrintPage& operator=(const PrintPage&) = delete;

    void PreparePage(const QFont& source);
    void SetAlignment(int32_t leftRight, int32_t topBottom);

    int32_t InchToDotX(double x) const;
    int32_t InchToDotY(double y) const;

    void SetFontSize(int points);
    // Shrinks the font by a factor (1: the size as set); SetFontSize does not change it.
    void SetFontScale(double scale);
    void SetFontBold(bool bold);
    void SetRotatedFont(int angle, const QString& face);
    void RestoreBaseFont();

    // Font height in dots: -(points x vertical resolution / 72), halves away from 0.
    int32_t FontHeight() const;
    const CanvasFont& Font() const { return font_; }
    // The face actually used, cut to 31 characters as a logical-font record holds it.
    QFont QtFont() const;

    // Text with its reference point at the top-left corner of its unrotated cell; the
    // cell is turned with the font and filled white first. Returns the cell in dots.
    // The parts of the cell that lie in a kept-clear rectangle are not drawn at all.
    QRect TextOut(int32_t x, int32_t y, const QString& text);
    // Width of a text in dots with the current font, along its own direction.
    int32_t TextWidth(const QString& text);

    // Marks a rectangle of dots (a symbol, a tracking number) that no later text may
    // cover: a long line is cut where it would reach it.
    void KeepClear(const QRect& dots);

    // Notes a machine-readable symbol drawn on the page with what it must read as.
    void NoteSymbol(DrawnSymbol symbol) { symbols_.push_back(std::move(symbol)); }
    // The symbols noted so far, in drawing order.
    const std::vector<DrawnSymbol>& Symbols() const { return symbols_; }

    // Draws the whole bitmap into the rectangle (x, y, width, height), no smoothing.
    void StretchBitmap(int32_t x, int32_t y, int32_t width, int32_t height, const QImage& bitmap);

    void EndDoc();

    const PageMetrics& Metrics() const { return metrics_; }
    QPainter& Painter() { return painter_; }

private:
    PageTarget& target_;
    QPainter& painter_;
    bool open_ = true;
    PageMetrics metrics_;
    CanvasFont font_;
    std::optional<CanvasFont> saved_;
    QRegion keptClear_;
    std::vector<DrawnSymbol> symbols_;

    // Width in dots of a text in the painter's font; `scaleX` is the horizontal factor
    // that brings a fixed-pitch face to its form pitch (1 for every other face).
    int32_t Advance(const QString& text, double& scaleX) const;
};

// R(v): v rounded to the nearest integer, halves to the even neighbour.
int32_t RoundHalfEven(double v);

// Dots of an alignment of `alignment` hundredths of an inch: three per unit at 300 dpi,
// six at 600, twelve at 1200; other resolutions round to the nearest dot.
int64_t AlignmentDots(int32_t alignment, int32_t resolution);

// Inches to dots as the page does it: AlignmentDots + trunc((inch - offset) x res),
// computed in extended precision, limited to the 32-bit range.
int32_t InchToDot(double inch, double offsetInches, int32_t resolution, int32_t alignment);

} // namespace qm
