#include "print/printer_fonts.h"

#include "print/page_target.h"

#include <QFontDatabase>
#include <QPageLayout>
#include <QPageSize>
#include <QPrinter>
#include <QStringList>

namespace qm {

namespace {

const QString kOcrFontFile = QStringLiteral("/usr/share/fonts/truetype/ocr-a/OCRA.ttf");
const QString kOcrFaceName = QStringLiteral("OCR A Extended");

PageTarget* g_activeTarget = nullptr;

} // namespace

QPrinter& CurrentPrinter() {
    // Lives until the process ends: the printer setup's choice holds for the whole run.
    static QPrinter* printer = [] {
        auto* p = new QPrinter(QPrinter::HighResolution);
        p->setPageSize(QPageSize(QPageSize::Letter));
        p->setPageOrientation(QPageLayout::Portrait);
        return p;
    }();
    return *printer;
}

PageTarget& ActivePageTarget() {
    if (g_activeTarget) return *g_activeTarget;
    static PrinterPageTarget* printerTarget = new PrinterPageTarget(CurrentPrinter());
    return *printerTarget;
}

void SetActivePageTarget(PageTarget* target) {
    g_activeTarget = target;
}

QFont BasePrintFont() {
    QFont f(QStringLiteral("Arial"));
    f.setPointSize(8);
    f.setBold(false);
    return f;
}

bool RegisterPrintFonts() {
    static int id = -1;
    if (id < 0) id = QFontDatabase::addApplicationFont(kOcrFontFile);
    if (id < 0) return false;
    const QStringList families = QFontDatabase::applicationFontFamilies(id);
    QFont::insertSubstitution(kOcrFaceName,
                              families.isEmpty() ? QStringLiteral("OCRA") : families.first());
    return true;
}

double FixedPitchEm(const QString& face) {
    // The form was laid out for an OCR-A face of 0.6 em per character; the installed
    // face is wider, so its characters are narrowed to that pitch.
    return face.compare(kOcrFaceName, Qt::CaseInsensitive) == 0 ? kOcrPitchEm : 0.0;
}

} // namespace qm
