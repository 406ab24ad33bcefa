#pragma once
// A document of pages drawn on demand, for the report preview, the printer and PDF files.

#include <QImage>
#include <QPageLayout>
#include <QString>
#include <QStringList>

class QFont;
class QPainter;

namespace qm {

class PagedDocument {
public:
    virtual ~PagedDocument() = default;
    virtual QPageLayout PageLayout() const = 0; // the paper, orientation, no margins
    virtual int PageCount() const = 0;
    // What the document is, for the print job and the offered PDF file ("Firm Mailing Book").
    virtual QString Name() const = 0;
    // Draws page `page` (0-based) onto an active painter whose origin is the paper's corner.
    virtual void RenderPage(QPainter& painter, int page) = 0;
    // The page as an image at `dpi` dots per inch.
    QImage RenderPageImage(int page, double dpi);
};

// `text` broken into the lines a column `inches` wide holds in `font` (its point size counts,
// not its device): at blanks, inside a word only when the word alone is wider than the
// column. Measured at a fixed fine resolution, so every page device breaks the same way.
QStringList WrapToWidth(const QString& text, const QFont& font, double inches);

// Draws one line of text in `rect` (device units) with the alignment `flags`, condensed where
// the device's metrics make it wider than the rect: never cut and never past the rect.
void DrawTextLine(QPainter& painter, const QRectF& rect, int flags, const QString& text,
                  const QFont& font);

} // namespace qm
