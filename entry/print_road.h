#pragma once
// The road of one printed piece, the same for a single print, each piece of a mass print and a
// reprint: check the page, use the number, journal, print, log, keep the PDF copy.

#include "entry/run_dialogs.h"
#include "piece/entry_fields.h"
#include "piece/print_request.h"

#include <functional>

namespace qm {

class PieceLog;
class PiecePrinter;

// Where the pieces of a run part ways on the road.
struct PieceRoad {
    // Check the rendered page's symbols first; a page that fails prints nothing.
    bool verify = false;
    // Called when the check refuses the page: the number stays free.
    std::function<void()> keepNumberFree;
    // Uses the number up before the piece prints, so that a crash or a failed print never hands
    // it out again; throws std::exception with what went wrong (the piece does not print).
    // Not set for a number used long ago (a reprint).
    std::function<void()> useNumber;
    // Journals the piece before it prints and enters it in the log after; none for a reprint.
    PieceLog* log = nullptr;
    // Writes the PDF copy of the printed piece at MailerProofPath (setting KeepPdfCopy).
    bool keepProof = false;
};

// Takes the numbered request along the road. An error on the way is shown and ends it as
// Failed; what went wrong after the page printed (the log, the PDF copy) is the printed
// outcome's warning, shown as a warning.
PrintOutcome PrintOnRoad(const PrintRequest& request, const EntryFields& fields,
                         PiecePrinter& printer, RunDialogs& dialogs, const PieceRoad& road);

} // namespace qm
