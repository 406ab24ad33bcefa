#pragma once
// The program-wide printer and the print fonts: the printer the setup dialog chose, the page
// target the print commands use, the base font of a printed page and the OCR-A face.

#include <QFont>
#include <QString>

class QPrinter;

namespace qm {

class PageTarget;

// The printer of this run of the program: US Letter, full resolution. The printer
// setup dialog changes it; the choice holds until the program ends.
QPrinter& CurrentPrinter();
// Where the print commands send their documents: the current printer unless a
// replacement was installed (the tests install an image page). Not owned.
PageTarget& ActivePageTarget();
void SetActivePageTarget(PageTarget* target);

// The base print font: Arial, 8 points, regular, black.
QFont BasePrintFont();

// Makes the OCR-A face available as "OCR A Extended". Call once at start, after the
// application object exists. Returns false when the font file could not be loaded.
bool RegisterPrintFonts();

// Characters of the OCR-A face advance this fraction of the font size.
inline constexpr double kOcrPitchEm = 0.6;
// The pitch in em a face is drawn at, or 0 when the face keeps its own advances.
double FixedPitchEm(const QString& face);

} // namespace qm
