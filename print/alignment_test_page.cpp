#include "print/alignment_test_page.h"

#include "print/mailer_form.h"
#include "print/page_target.h"
#include "print/print_page.h"

#include <QPainter>
#include <QPen>

#include <cmath>

namespace qm {

namespace {

using namespace mailer_form;

// Lines turned by 180 degrees run from their anchor toward the left edge and stand above it.
FormBlock Turned(const char* name, double x, double firstY, double lastY, double width) {
    return {QString::fromLatin1(name), x, firstY,
            QRectF(QPointF(x - width, std::min(firstY, lastY) - kLineHeight),
                   QPointF(x, std::max(firstY, lastY)))};
}

FormBlock Turned(const char* name, const FiveLines& lines, double width) {
    return Turned(name, lines.x, lines.ys.front(), lines.ys.back(), width);
}

// Lines turned by 270 degrees run from their anchor toward the bottom edge, up to the margin.
FormBlock Upright(const char* name, double firstX, double lastX, double y) {
    return {QString::fromLatin1(name), firstX, y,
            QRectF(QPointF(std::min(firstX, lastX) - kLineHeight, y),
                   QPointF(std::max(firstX, lastX), kPaperHeight - kInkMargin))};
}

FormBlock Symbol(const char* name, Place at, double width, double height) {
    return {QString::fromLatin1(name), at.x, at.y, QRectF(at.x, at.y, width, height)};
}

FormBlock ZipSymbol(const char* name, const ZipSymbolPlace& place) {
    return Symbol(name, {place.fiveDigitX, place.y}, kZipSymbolWidth, kZipSymbolHeight);
}

// A ruler's tick at `hundredths` of an inch: longest at whole inches, longer every tenth.
double TickLength(int hundredths) {
    return hundredths % 100 == 0 ? 0.2 : (hundredths % 10 == 0 ? 0.12 : 0.06);
}

} // namespace

const std::vector<FormBlock>& FormBlocks() {
    static const std::vector<FormBlock> blocks = {
        Turned("Sender", kSender, kFaceBlockWidth),
        Turned("RE", kRe.x, kRe.y, kRe.y, kFaceBlockWidth),
        Turned("Sender (receipt card)", kSenderReceiptCard, kFaceBlockWidth),
        Turned("Addressee", kAddressee, kFaceBlockWidth),
        Turned("Addressee (receipt card)", kAddresseeReceiptCard, kFaceBlockWidth),
        Turned("Extra label", kExtraLabel, kFaceBlockWidth),
        Upright("Sender (side)", kSenderSideXs.front(), kSenderSideXs.back(), kSideY),
        Upright("RE and comment (side)", kReSideX, kCommentSideX, kSideY),
        Turned("Receipt: sender, RE, comment", kReceiptX, kReceiptTopYs.front(),
               kReceiptTopYs.back(), kReceiptWidth),
        Turned("Receipt: addressee", kReceiptAddressee, kReceiptWidth),
        Turned("Receipt: fees", kReceiptX, kFeeYs.front(), kFeeYs.back(), kFeesWidth),
        Turned("Receipt: total", kTotalCaption.x, kTotalCaption.y, kTotalCaption.y, kReceiptWidth),
        Symbol("Tracking barcode", kTrackingSymbol, kSymbolWidth, kSymbolHeight),
        Symbol("Sender's barcode", kSenderSymbol, kSymbolWidth, kSymbolHeight),
        Symbol("Sender's short barcode", kSenderShortSymbol, kSymbolWidth, kShortSymbolHeight),
        ZipSymbol("Sender's ZIP barcode", kSenderZipSymbol),
        ZipSymbol("Extra label ZIP barcode", kExtraLabelZipSymbol),
    };
    return blocks;
}

void PrintAlignmentTestPage(int leftRight, int topBottom, const QFont& fontSource,
                            PageTarget& target) {
    target.SetDocumentTitle(QStringLiteral("Alignment test page"));
    PrintPage page(target);
    page.SetAlignment(leftRight, topBottom);
    page.PreparePage(fontSource);
    const PageMetrics& m = page.Metrics();
    QPainter& p = page.Painter();
    p.setBackgroundMode(Qt::TransparentMode);
    QFont small = fontSource;
    small.setPixelSize(std::max(1, m.resolutionY / 14));
    p.setFont(small);
    const int line = std::max(1, m.resolutionX / 150);
    p.setPen(QPen(Qt::black, line));

    // Rulers on the paper itself: a tick every 0.05 inch, longer every 0.1 and labelled in
    // hundredths every inch.
    const auto paperX = [&](double inch) { return InchToDot(inch, m.offsetX, m.resolutionX, 0); };
    const auto paperY = [&](double inch) { return InchToDot(inch, m.offsetY, m.resolutionY, 0); };
    for (int h = 25; h <= 825; h += 5) {
        const int x = paperX(h / 100.0);
        p.drawLine(x, paperY(0.25), x, paperY(0.25 + TickLength(h)));
        if (h % 100 == 0) p.drawText(x + line * 2, paperY(0.55), QString::number(h));
    }
    for (int h = 25; h <= 1075; h += 5) {
        const int y = paperY(h / 100.0);
        p.drawLine(paperX(0.25), y, paperX(0.25 + TickLength(h)), y);
        if (h % 100 == 0) p.drawText(paperX(0.5), y + m.resolutionY / 28, QString::number(h));
    }

    // The blocks, where a mailer with this alignment puts them.
    const int arm = m.resolutionX / 10;
    for (const FormBlock& b : FormBlocks()) {
        const QRect area(QPoint(page.InchToDotX(b.area.left()), page.InchToDotY(b.area.top())),
                         QPoint(page.InchToDotX(b.area.right()), page.InchToDotY(b.area.bottom())));
        p.setPen(QPen(Qt::black, line, Qt::DashLine));
        p.drawRect(area);
        p.setPen(QPen(Qt::black, line));
        const int x = page.InchToDotX(b.anchorX), y = page.InchToDotY(b.anchorY);
        p.drawLine(x - arm, y, x + arm, y);
        p.drawLine(x, y - arm, x, y + arm);
        p.drawText(area.left() + line * 3, area.bottom() - line * 3, b.name);
    }
    p.drawText(paperX(1.0), paperY(10.6),
               QStringLiteral("Alignment test page: left/right %1, top/bottom %2 (1/100 inch). "
                              "Hold against a mailer; the crosses mark where each block begins.")
                   .arg(leftRight)
                   .arg(topBottom));
    page.EndDoc();
}

} // namespace qm
