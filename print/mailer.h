#pragma once
// The mailer layout: one mail piece printed onto one pre-printed mailer form.

#include "core/form_text.h"
#include "numbers/barcode_data.h" // FiveDigitZip
#include "piece/print_request.h"
#include "print/drawn_symbol.h"

#include <QFont>
#include <QString>

#include <vector>

namespace qm {

class PageTarget;

// Every lower-case letter in upper case, one character for one ("José Muñoz" gives
// "JOSÉ MUÑOZ"); a letter whose capital belongs to another script stays.
QString UpperLetters(const QString& text);

// The title of a mailer's print job: "Certified Mail " and the grouped tracking number.
QString MailerDocumentTitle(const QString& addresseeZipData);

// Prints one mailer of a numbered request (NumberedRequest) as one document on the target; the
// request's mode says whether it carries the barcodes. Errors of the printer or the page
// propagate; the open document is abandoned. `drawn`, when given, receives the
// machine-readable symbols of the page with what each must read as.
void PrintMailer(const PrintRequest& request, const QFont& fontSource, PageTarget& target,
                 std::vector<DrawnSymbol>* drawn = nullptr);

} // namespace qm
