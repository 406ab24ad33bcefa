#pragma once
// A request printed as the print road numbers it.
#include "numbers/piece_number.h"
#include "piece/print_request.h"
#include "print/mailer.h"

#include <vector>

namespace qm::test {

// Prints the request numbered in the given mode (NumberedRequest); returns its barcode data.
inline QString PrintNumbered(const PrintRequest& request, bool barcodeMode, const QFont& fontSource,
                             PageTarget& target, std::vector<DrawnSymbol>* drawn = nullptr) {
    const PrintRequest numbered = NumberedRequest(request, barcodeMode);
    PrintMailer(numbered, fontSource, target, drawn);
    return numbered.barcodeData;
}

} // namespace qm::test
