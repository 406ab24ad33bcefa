#pragma once
// Which parts of the mailer an alignment would push off the paper (8.5 x 11 inches), with the
// largest offset that keeps them on it, for a warning right after the alignment changes. Where
// the mailer's print lies is measured, not assumed: a mailer with every field at its widest is
// rendered once at alignment 0 and its ink is found on the page.
#include <QFont>
#include <QString>

#include <vector>

namespace qm {

struct PartOffPaper {
    QString name;  // the block whose print reaches furthest (print/alignment_test_page.h)
    QString edge;  // "left", "right", "top" or "bottom"
    int limit = 0; // the Left & Right (left, right) or Up and Down (top, bottom) value at which
                   // the print just stays on the paper
};

// The parts that leave the paper with this alignment, in hundredths of an inch (positive
// Left & Right moves right, positive Up and Down moves down, as the page places them).
std::vector<PartOffPaper> PartsOffPaper(int leftRight, int topBottom, const QFont& fontSource);

// A warning naming those parts and the values that keep them on the paper; empty when all of
// the print stays on it.
QString AlignmentWarning(int leftRight, int topBottom, const QFont& fontSource);

} // namespace qm
