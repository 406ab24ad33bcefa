#pragma once
// A print request of one mail piece, as the entry form fills it.
#include "numbers/piece_number.h"
#include "piece/print_request.h"
#include "print/mailer.h"

namespace qm::test {

inline PrintRequest SamplePrintRequest() {
    PrintRequest r;
    r.senderLines = {QStringLiteral("Acme Widgets"), QStringLiteral("100 Oak Road"),
                     QStringLiteral("Centerville OH 45459"), QString(), QString()};
    r.senderZip = QStringLiteral("45459");
    r.addresseeLines = {QStringLiteral("John Smith"), QStringLiteral("12 Main St"),
                        QStringLiteral("Springfield IL 62701"), QString(), QString()};
    r.addresseeZip = QStringLiteral("62701");
    r.reference = QStringLiteral("Invoice 77");
    r.comment = QStringLiteral("Second notice");
    r.customerId = QStringLiteral("123456789");
    r.serial = QStringLiteral("0000001");
    r.postage = QStringLiteral("          0.39");
    r.certFee = QStringLiteral("          2.40");
    r.returnFee = QStringLiteral("          1.85");
    r.restrictedFee = QStringLiteral(" ");
    r.total = QStringLiteral("          4.64");
    r.leftRight = 0;
    r.topBottom = 0;
    r.extraLabel = ExtraLabel::Addressee;
    return r;
}

// Prints the request numbered in the given mode (NumberedRequest); returns its barcode data.
inline QString PrintNumbered(const PrintRequest& request, bool barcodeMode, const QFont& fontSource,
                             PageTarget& target, std::vector<DrawnSymbol>* drawn = nullptr) {
    const PrintRequest numbered = NumberedRequest(request, barcodeMode);
    PrintMailer(numbered, fontSource, target, drawn);
    return numbered.barcodeData;
}

} // namespace qm::test
