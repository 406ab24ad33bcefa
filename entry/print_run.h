#pragma once
// The print runs from the Print button to the page: a filled entry value, the settings in
// memory and a printer over a page target go in, an outcome comes out. Questions and messages go
// through RunDialogs (entry/run_dialogs.h).

#include "core/settings.h"
#include "entry/address_checks.h"
#include "entry/print_request_builder.h"
#include "entry/run_dialogs.h"
#include "entry/run_messages.h"
#include "piece/print_request.h"

#include <QString>
#include <QStringList>

namespace qm {

class PiecePrinter;
class PieceLog;

// Serials (barcode mode, and the labels of a pre-print run) are never handed out twice: the
// next one is always above the highest known to be used (entry/serial_mark.h), and a typed
// one at or below it is refused unless the user declares the serials in between never mailed.
//
// One piece: takes the numbering lock, adopts a number another copy stored, refuses a damaged
// alignment or mode (core/settings_check.h), names a damaged number and opens the Mailer Number
// dialog on it (Cancel refuses the piece), advances, confirms (the dialog when
// g.ConfirmNumbers, or when the stored number is damaged), refuses an unset customer ID, checks the
// rendered page's symbols (when g.VerifyBarcodes; a failure prints nothing and leaves the number
// unused), stores the number, prints and enters the piece in the log, and with g.KeepPdfCopy writes
// its PDF copy at MailerProofPath (a copy that cannot be written is a warning, as a failed log
// entry is). The mass print calls it once per address record, with its own refusal text; askNumbers
// false skips the Mailer Number dialog (a damaged stored number still shows it).
PrintOutcome PrintOnePiece(const EntryFields& fields, GlobalVariables& g, PiecePrinter& printer,
                           RunDialogs& dialogs, PieceLog& log,
                           const QString& unsetCustomerMessage = SinglePrintUnsetCustomerMessage(),
                           bool askNumbers = true);

// The Print button (and File, Print): refuses a fee that is not money and a wrong ZIP code,
// asks when the addressee or the ZIP is empty and when a line is longer than the log keeps
// (Shorten prints and logs the line cut to that length), then prints one piece. Nothing is
// printed and no number used when a check stops it. The log is closed in every case.
PrintOutcome RunSinglePrint(const EntryFields& fields, GlobalVariables& g, PiecePrinter& printer,
                            RunDialogs& dialogs, PieceLog& log);

// File, Print Bar Codes: the pre-print run, one document of one page per label. SerialNum
// ends at the last label printed; the run is noted in the log's folder.
PrintOutcome RunPrePrint(GlobalVariables& g, PiecePrinter& printer, RunDialogs& dialogs,
                         PieceLog& log);

} // namespace qm
