#pragma once
// The steps the print runs and the number commands share over the stored numbers: the numbering
// lock, the Mailer Number dialog, stepping past a damaged number, and the serial guard that
// hands out no serial twice.

#include "core/settings.h"
#include "core/settings_check.h"
#include "core/settings_lock.h"
#include "entry/run_dialogs.h"
#include "entry/serial_mark.h"
#include "numbers/mailer_numbers.h"
#include "numbers/numbers_record.h"

#include <QString>

#include <optional>

namespace qm {

class PieceLog;

// Takes the numbering lock (adopting numbers another copy stored), or shows and returns in
// `error` why not.
std::optional<NumberTransaction> BeginNumbers(GlobalVariables& g, RunDialogs& dialogs,
                                              QString& error);

// The Mailer Number dialog; its OK sets the direction of pre-numbered mode as well.
bool EditNumbers(GlobalVariables& g, RunDialogs& dialogs, bool fromPrintRun);

// Steps the number of the current mode. A stored number that is not a number is
// emptied for the user to repair in the Mailer Number dialog; returns false then.
bool AdvanceOrEmptyDamaged(GlobalVariables& g);

// Says a damaged number (a refusal when printing, else a warning), then steps the number unless
// that would build on the damage: only a damaged customer ID leaves the serial to step. Returns
// whether the number stepped.
bool AdvanceUnlessDamaged(GlobalVariables& g, RunDialogs& dialogs,
                          const std::optional<SettingFault>& fault, bool printing);

// The high-water mark of the serials while the numbering lock is held: the user's record
// (locked as long as the guard lives), the folder's record of pieces and the serial its
// settings kept as last used when the lock was taken.
class SerialGuard {
public:
    // Throws std::exception with the whole message when a record cannot be read.
    SerialGuard(PieceLog& log, const NumberCopies& stored);

    SerialMark Mark(const QString& custId);
    NumbersRecord& Record() { return record_; }

private:
    NumbersRecord record_;
    PieceLog& log_;
    const NumberCopies stored_;
};

// Emplaces the guard, or shows and returns in `error` why not; true when it is held.
bool BeginGuard(std::optional<SerialGuard>& guard, PieceLog& log, const NumberCopies& stored,
                RunDialogs& dialogs, QString& error);

enum class SerialChoice { Kept, Cancelled, Failed };

// A typed serial at or below the mark is refused: the user takes the next unused serial, or
// (asked twice) declares the serials from it up to the mark never mailed, which is recorded in
// the folder and in the user's record. A logged serial is never declared so: its piece is on
// record. `serial` is the next to be used; it becomes the chosen one.
SerialChoice CheckTypedSerial(const QString& custId, QString& serial, SerialGuard& guard,
                              RunDialogs& dialogs, PieceLog& log, QString& error);

// Notes serials first to last as handed out in the user's record before they print. Throws
// std::exception with the whole message.
void RecordHandedOut(SerialGuard& guard, const QString& custId, const QString& first,
                     const QString& last);

} // namespace qm
