#include "entry/print_road.h"

#include "core/clock.h"
#include "core/mailer_proof.h"
#include "entry/run_messages.h"
#include "numbers/barcode_data.h"
#include "piece/piece_log.h"
#include "piece/piece_printer.h"

namespace qm {

namespace {

// Writes the PDF copy of a printed piece, named by the number the log keeps and dated by the
// clock the log reads; `path` is where. Returns what went wrong, empty when it was kept.
QString KeepProof(PiecePrinter& printer, const PrintRequest& request, QString& path) {
    const QString number = ReadableNumber(request.barcodeData);
    path = MailerProofPath(number, CurrentDate());
    if (UngroupedNumber(number).isEmpty())
        return QStringLiteral("the piece has no tracking number to name it by");
    try {
        printer.WriteProof(request, path);
        return {};
    } catch (const std::exception& e) {
        return ExceptionText(e);
    }
}

} // namespace

PrintOutcome PrintOnRoad(const PrintRequest& request, const EntryFields& fields,
                         PiecePrinter& printer, RunDialogs& dialogs, const PieceRoad& road) {
    // A page whose symbols do not read back never prints, and its number stays free.
    if (road.verify) {
        try {
            printer.VerifyMailer(request);
        } catch (const std::exception& e) {
            if (road.keepNumberFree) road.keepNumberFree();
            return Failed(dialogs, BarcodeCheckFailedMessage(ExceptionText(e)));
        }
    }
    if (road.useNumber) {
        try {
            road.useNumber();
        } catch (const std::exception& e) {
            return Failed(dialogs, ExceptionText(e));
        }
    }

    // The piece is journaled before it prints: a copy killed between the printer and the log
    // leaves it behind to be asked about. A piece that cannot be journaled does not print.
    const QString& data = request.barcodeData;
    if (road.log) {
        try {
            road.log->Journal(request, fields);
        } catch (const std::exception& e) {
            return Failed(dialogs, NotJournaledMessage(data, ExceptionText(e)));
        }
    }
    try {
        printer.PrintMailer(request);
    } catch (const std::exception& e) {
        QString message = ExceptionText(e);
        if (road.log) {
            try {
                road.log->Unjournal(data);
            } catch (const std::exception& dropError) {
                message += QStringLiteral("\n\n") + ExceptionText(dropError);
            }
        }
        return Failed(dialogs, message);
    }
    PrintOutcome outcome;
    outcome.result = PrintOutcome::Result::Printed;
    outcome.barcodeData = data;
    if (road.log) {
        // A piece that could not be logged stays in the journal, to be asked about again.
        try {
            road.log->Append(request, fields);
            outcome.logged = true;
        } catch (const std::exception& e) {
            outcome.logged = false;
            outcome.warning = NotLoggedWarning(data, ExceptionText(e));
        }
        if (outcome.logged) {
            try {
                road.log->Unjournal(data);
            } catch (const std::exception& e) {
                outcome.warning = ExceptionText(e);
            }
        }
    }
    if (road.keepProof) {
        QString path;
        if (const QString proofError = KeepProof(printer, request, path); !proofError.isEmpty())
            outcome.warning = NotKeptWarning(data, path, proofError, outcome.warning);
    }
    if (!outcome.warning.isEmpty()) dialogs.Warn(outcome.warning);
    return outcome;
}

} // namespace qm
