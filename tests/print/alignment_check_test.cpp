// The warning after an alignment change: which part of the mailer would leave the paper, and
// the limit that keeps it on, read against the ink of a mailer printed at that alignment.
#include "mailer_fixture.h"
#include "pieces.h"
#include "print/alignment_check.h"
#include "print/mailer.h"
#include "print/page_target.h"
#include "print/printer_fonts.h"

#include <QImage>
#include <gtest/gtest.h>

using namespace qm;

namespace {

// Columns (or rows) from the paper's right (bottom) edge to the widest piece's ink, printed at
// the alignment on a 100-dpi page that is the whole sheet.
int InkFromEdge(int leftRight, int topBottom, bool across) {
    PrintRequest r = test::SamplePrintRequest();
    const QString line(30, u'W');
    for (QString& l : r.senderLines) l = line;
    for (QString& l : r.addresseeLines) l = line;
    r.reference = QString(25, u'W');
    r.comment = QString(35, u'W');
    r.leftRight = leftRight;
    r.topBottom = topBottom;
    ImagePageTarget page(100, 100);
    test::PrintNumbered(r, true, BasePrintFont(), page);
    const QImage& image = page.Image();
    int last = -1;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (qGray(image.pixel(x, y)) < 128) last = std::max(last, across ? x : y);
    return (across ? image.width() : image.height()) - 1 - last;
}

} // namespace

TEST(AlignmentCheck, NamesThePartThatLeavesThePaperAndTheLimitThatKeepsItOn) {
    EXPECT_TRUE(PartsOffPaper(0, 0, BasePrintFont()).empty());
    EXPECT_EQ(AlignmentWarning(0, 0, BasePrintFont()), QString());

    const std::vector<PartOffPaper> off = PartsOffPaper(50, 30, BasePrintFont());
    ASSERT_EQ(off.size(), 1u);
    EXPECT_EQ(off[0].name, QStringLiteral("RE and comment (side)"));
    EXPECT_EQ(off[0].edge, QStringLiteral("right"));
    // At the limit the print reaches the paper's last column and no further.
    EXPECT_EQ(InkFromEdge(off[0].limit, 0, true), 0);
    EXPECT_TRUE(PartsOffPaper(off[0].limit, 0, BasePrintFont()).empty());
    EXPECT_EQ(PartsOffPaper(off[0].limit + 1, 0, BasePrintFont()).size(), 1u);

    // Each edge in turn, with the limit named in the warning.
    struct Case {
        int leftRight, topBottom;
        const char* edge;
    };
    for (const Case& c : {Case{-200, 0, "left"}, Case{0, -200, "top"}, Case{0, 600, "bottom"}}) {
        const std::vector<PartOffPaper> parts =
            PartsOffPaper(c.leftRight, c.topBottom, BasePrintFont());
        ASSERT_EQ(parts.size(), 1u) << c.edge;
        EXPECT_EQ(parts[0].edge, QString::fromLatin1(c.edge));
        const QString warning = AlignmentWarning(c.leftRight, c.topBottom, BasePrintFont());
        EXPECT_TRUE(warning.contains(QStringLiteral("past the %1 edge").arg(c.edge)) &&
                    warning.contains(QString::number(parts[0].limit)))
            << warning.toStdString();
    }
    EXPECT_EQ(InkFromEdge(0, PartsOffPaper(0, 600, BasePrintFont())[0].limit, false), 0);
}
