#include "numbers/piece_number.h"

#include "numbers/barcode_data.h"

namespace qm {

PrintRequest NumberedRequest(PrintRequest r, bool barcodeMode) {
    r.barcodeMode = barcodeMode;
    if (barcodeMode) {
        r.barcodeData = MailerBarcodeData(r.customerId, r.serial, r.addresseeZip);
        r.senderBarcodeData = BuildBarcodeData(r.customerId, r.serial, FiveDigitZip(r.senderZip),
                                               QStringLiteral("F"));
    } else {
        r.barcodeData = r.mailerNumber;
        r.senderBarcodeData.clear();
    }
    r.numberText = PieceNumberText(r.barcodeData);
    return r;
}

} // namespace qm
