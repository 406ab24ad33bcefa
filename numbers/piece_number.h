#pragma once
// The number of one mail piece, made once from its print request: the data of both symbols
// and the text the job title, the messages and the log name it by.
#include "piece/print_request.h"

namespace qm {

// The request with its number filled in (PrintRequest::barcodeMode and the fields after it).
// Barcode mode: the kind "T" data string of the customer ID, the serial and the addressee's
// ZIP, and the kind "F" one of the sender's ZIP; pre-numbered mode: the mailer number as it is.
PrintRequest NumberedRequest(PrintRequest request, bool barcodeMode);

} // namespace qm
