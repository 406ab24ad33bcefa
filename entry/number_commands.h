#pragma once
// The commands over the stored numbers alone: Options, Mailer Number and the check at the first
// showing of the main window.

#include "core/settings.h"
#include "entry/run_dialogs.h"

namespace qm {

class PieceLog;

// Options, Mailer Number: show the next number; OK keeps the last used one.
void RunMailerNumberCommand(GlobalVariables& g, RunDialogs& dialogs, PieceLog& log);

// The check at the first showing of the main window: in barcode mode an unset customer
// ID is asked for with the Mailer Number dialog (stored values, no stepping).
void RunFirstShowCustomerCheck(GlobalVariables& g, RunDialogs& dialogs, PieceLog& log);

} // namespace qm
