#include "print/alignment_check.h"

#include "numbers/piece_number.h"
#include "print/alignment_test_page.h"
#include "print/mailer.h"
#include "print/page_target.h"

#include <QImage>
#include <QStringList>

#include <optional>

namespace qm {

namespace {

// A hundredth of an inch per dot: ink positions read directly as alignment values.
constexpr int kDpi = 100;
constexpr int kPaperWidth = 850, kPaperHeight = 1100;

// A piece with every field at its longest and widest, both barcodes and the extra label.
PrintRequest WidestPiece() {
    PrintRequest r;
    const QString line(30, u'W');
    for (QString& l : r.senderLines) l = line;
    for (QString& l : r.addresseeLines) l = line;
    r.senderZip = r.addresseeZip = QStringLiteral("99999-9999");
    r.reference = QString(25, u'W');
    r.comment = QString(35, u'W');
    r.customerId = QStringLiteral("999999999");
    r.serial = QStringLiteral("9999999");
    r.postage = r.certFee = r.returnFee = r.restrictedFee = QStringLiteral("99999.99");
    r.total = QStringLiteral("999999.99");
    r.extraLabel = ExtraLabel::Addressee;
    return NumberedRequest(r, true);
}

struct InkBounds {
    QPoint left, right, top, bottom; // the outermost dot of ink toward each edge
};

// Where the widest mailer puts ink at alignment 0, in dots of kDpi from the paper's edges.
std::optional<InkBounds> MailerInk(const QFont& fontSource) {
    ImagePageTarget page(kDpi, kDpi);
    PrintMailer(WidestPiece(), fontSource, page);
    const QImage& image = page.Image();
    std::optional<InkBounds> b;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            if (qGray(image.pixel(x, y)) >= 128) continue;
            const QPoint p(x, y);
            if (!b) {
                b = InkBounds{p, p, p, p};
                continue;
            }
            if (x < b->left.x()) b->left = p;
            if (x > b->right.x()) b->right = p;
            if (y < b->top.y()) b->top = p;
            if (y > b->bottom.y()) b->bottom = p;
        }
    return b;
}

// The block whose area holds the dot, the smallest when areas overlap.
QString BlockAt(const QPoint& dot) {
    const QPointF inch((dot.x() + 0.5) / kDpi, (dot.y() + 0.5) / kDpi);
    QString name = QStringLiteral("The mailer's print");
    double smallest = 0;
    for (const FormBlock& b : FormBlocks()) {
        const QRectF area = b.area.adjusted(-0.15, -0.15, 0.15, 0.15);
        const double size = area.width() * area.height();
        if (area.contains(inch) && (smallest == 0 || size < smallest)) {
            name = b.name;
            smallest = size;
        }
    }
    return name;
}

} // namespace

std::vector<PartOffPaper> PartsOffPaper(int leftRight, int topBottom, const QFont& fontSource) {
    std::vector<PartOffPaper> off;
    const std::optional<InkBounds> ink = MailerInk(fontSource);
    if (!ink) return off;
    const int mostRight = kPaperWidth - 1 - ink->right.x();
    const int leastLeft = -ink->left.x();
    const int mostDown = kPaperHeight - 1 - ink->bottom.y();
    const int leastUp = -ink->top.y();
    if (leftRight > mostRight)
        off.push_back({BlockAt(ink->right), QStringLiteral("right"), mostRight});
    if (leftRight < leastLeft)
        off.push_back({BlockAt(ink->left), QStringLiteral("left"), leastLeft});
    if (topBottom > mostDown)
        off.push_back({BlockAt(ink->bottom), QStringLiteral("bottom"), mostDown});
    if (topBottom < leastUp) off.push_back({BlockAt(ink->top), QStringLiteral("top"), leastUp});
    return off;
}

QString AlignmentWarning(int leftRight, int topBottom, const QFont& fontSource) {
    const std::vector<PartOffPaper> off = PartsOffPaper(leftRight, topBottom, fontSource);
    if (off.empty()) return {};
    QStringList lines;
    for (const PartOffPaper& p : off) {
        const bool across = p.edge == u"left" || p.edge == u"right";
        const bool most = p.edge == u"right" || p.edge == u"bottom";
        lines << QStringLiteral("- %1: past the %2 edge of the page (%3 %4 at %5)")
                     .arg(p.name, p.edge,
                          across ? QStringLiteral("Left & Right") : QStringLiteral("Up and Down"))
                     .arg(p.limit)
                     .arg(most ? QStringLiteral("most") : QStringLiteral("least"));
    }
    return QStringLiteral("With Left & Right %1 and Up and Down %2, part of the mailer would be "
                          "printed off the page:\n\n%3\n\nSet the alignment within these limits, "
                          "or print the alignment test page to check it.")
        .arg(leftRight)
        .arg(topBottom)
        .arg(lines.join(u'\n'));
}

} // namespace qm
