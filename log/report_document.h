#pragma once
// A report laid out page by page: a text longer than its column wraps within it and its entry
// grows, so the page breaks are known once every entry was measured (on the first call that
// needs them). Page n is then drawn from the entries it holds; an entry is never split across
// pages nor runs into the foot of the page.

#include "log/paged_document.h"
#include "log/report_layout.h"

#include <QFont>
#include <QMap>
#include <QString>

#include <optional>

class QPainter;

namespace qm {

// The rows a report lists, in report order, with their values by lower-case field name.
class ReportSource {
public:
    virtual ~ReportSource() = default;
    virtual int RowCount() const = 0;
    virtual QString Value(int row, const QString& field) = 0;
};

class ReportDocument : public PagedDocument {
public:
    // `params` fill the headers' {Name} places. The layout and source must outlive the document.
    ReportDocument(const ReportLayout& layout, ReportSource& source,
                   QMap<QString, QString> params = {});

    const ReportLayout& Layout() const { return layout_; }
    QPageLayout PageLayout() const override; // Letter, the layout's orientation, no margins
    int PageCount() const override;          // measures every entry on its first call
    QString Name() const override;           // "Mailing Log " and the title without "Report"
    // Entries of one line each that fill a page.
    int RowsPerPage() const { return rowsPerPage_; }
    // The first entry of each page (a page of only the totals starts at the row count).
    const QList<int>& PageStarts() const;

    void RenderPage(QPainter& painter, int page) override;

    // How many pages were drawn so far (every call counts), for tests of the lazy layout.
    int PagesRendered() const { return rendered_; }

private:
    QString CellText(const ReportColumn& column, int row) const;
    QStringList CellLines(const ReportColumn& column, int row) const;
    QList<int> LineCounts(int row) const; // wrapped text lines of each line of the band
    double Band(const QList<int>& counts) const;
    QString TotalText(const ReportTotal& total, int first, int end);
    QString Header(const QString& text) const;

    const ReportLayout& layout_;
    ReportSource& source_;
    QMap<QString, QString> params_;
    QFont cellFont_;                  // the entries' text, as measured
    double pageW_ = 8.5, pageH_ = 11; // inches
    double lh_ = 0;                   // line height, inches
    double bodyTop_ = 0, bodyBottom_ = 0, band_ = 0;
    double footerH_ = 0;
    int rowsPerPage_ = 1;
    int maxCellLines_ = 1; // lines of one cell that an entry alone on a page leaves room for
    mutable std::optional<QList<int>> pageStarts_;
    int rendered_ = 0;
    std::optional<QStringList> footerTexts_; // computed once, at the last page
};

// Money texts summed in cents; a blank or unreadable text counts nothing. An
// absurd stored amount counts as the largest a total shows, and sums stop there.
inline constexpr long long kMaxCents = 99999999999999999LL;
long long MoneyCents(const QString& text);
long long AddCents(long long total, long long cents);
QString CentsText(long long cents);
// A money total as the reports print it: thousands grouped by commas ("1,482,323.80").
QString TotalMoneyText(long long cents);
// A money text as the program writes it, spaces aside: blank, or digits, a point and two
// digits ("1.35"). Anything else was put there by another program.
bool IsWrittenMoneyText(const QString& text);
// What a total counts of a money text: MoneyCents of a written money text, else nothing.
long long CountedCents(const QString& text);

} // namespace qm
