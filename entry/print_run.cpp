#include "entry/print_run.h"

#include "core/data_folder.h"
#include "core/settings_check.h"
#include "core/settings_lock.h"
#include "entry/number_steps.h"
#include "entry/print_road.h"
#include "entry/serial_mark.h"
#include "numbers/barcode_data.h"
#include "numbers/mailer_numbers.h"
#include "numbers/numbers_record.h"
#include "numbers/serial_number.h"
#include "piece/piece_log.h"
#include "piece/piece_printer.h"

#include <optional>

namespace qm {

namespace {} // namespace

PrintOutcome PrintOnePiece(const EntryFields& fields, GlobalVariables& g, PiecePrinter& printer,
                           RunDialogs& dialogs, PieceLog& log, const QString& unsetCustomerMessage,
                           bool askNumbers) {
    QString error;
    std::optional<NumberTransaction> numbers = BeginNumbers(g, dialogs, error);
    if (!numbers) return PrintOutcome::Ended(PrintOutcome::Result::Failed, error);
    // Checked after the lock: a number another copy stored is checked too.
    if (const std::optional<SettingFault> fault = PrintSettingFault(g))
        return Refused(dialogs, fault->message);
    const NumberCopies copies = NumberCopies::Of(g);
    // A damaged number is said, then shown in the dialog to be corrected.
    const std::optional<SettingFault> fault = NumberSettingFault(g, g.PrintBarCode);
    const bool readable = AdvanceUnlessDamaged(g, dialogs, fault, true);
    // Barcode mode hands out serials: none at or below the highest one known to be used.
    std::optional<SerialGuard> guard;
    if (g.PrintBarCode) {
        if (!BeginGuard(guard, log, copies, dialogs, error)) {
            copies.RestoreTo(g);
            return PrintOutcome::Ended(PrintOutcome::Result::Failed, error);
        }
        if (readable && !fault) {
            try {
                const SerialMark mark = guard->Mark(g.CustID);
                if (SerialUsed(g.SerialNum, mark.highest))
                    g.SerialNum = NextUnusedSerial(mark.highest);
            } catch (const std::exception& e) {
                copies.RestoreTo(g);
                return Failed(dialogs, ExceptionText(e));
            }
        }
    }
    if (fault || (askNumbers && g.ConfirmNumbers) || !readable) {
        if (!EditNumbers(g, dialogs, true)) {
            copies.RestoreTo(g);
            if (fault) return PrintOutcome::Ended(PrintOutcome::Result::Refused, fault->message);
            return PrintOutcome::Ended(PrintOutcome::Result::Cancelled);
        }
        if (const std::optional<SettingFault> left = NumberSettingFault(g, g.PrintBarCode)) {
            copies.RestoreTo(g);
            return Refused(dialogs, left->message);
        }
    }
    if (g.PrintBarCode && CustomerIdUnset(g.CustID)) {
        copies.RestoreTo(g);
        return Refused(dialogs, unsetCustomerMessage);
    }
    if (g.PrintBarCode) {
        // The dialog may have switched to barcode mode after the guard was passed by.
        if (!guard) BeginGuard(guard, log, copies, dialogs, error);
        const SerialChoice choice =
            guard ? CheckTypedSerial(g.CustID, g.SerialNum, *guard, dialogs, log, error)
                  : SerialChoice::Failed;
        if (choice != SerialChoice::Kept) {
            copies.RestoreTo(g);
            return PrintOutcome::Ended(choice == SerialChoice::Cancelled
                                           ? PrintOutcome::Result::Cancelled
                                           : PrintOutcome::Result::Failed,
                                       error);
        }
    }
    PieceRoad road;
    road.verify = g.VerifyBarcodes;
    road.keepNumberFree = [&] { copies.RestoreTo(g); };
    // The user's record first: a serial it keeps and the settings do not is only skipped.
    road.useNumber = [&] {
        try {
            if (guard) RecordHandedOut(*guard, g.CustID, g.SerialNum, g.SerialNum);
            numbers->Save();
        } catch (const std::exception&) {
            copies.RestoreTo(g);
            throw;
        }
        guard.reset();
        numbers.reset();
    };
    road.log = &log;
    road.keepProof = g.KeepPdfCopy;
    return PrintOnRoad(BuildPrintRequest(fields, g), fields, printer, dialogs, road);
}

PrintOutcome RunSinglePrint(const EntryFields& fields, GlobalVariables& g, PiecePrinter& printer,
                            RunDialogs& dialogs, PieceLog& log) {
    QString feeMessage;
    const FeeField fee = RefusedFee(fields, feeMessage);
    if (fee != FeeField::None) {
        PrintOutcome o = Refused(dialogs, feeMessage);
        o.focus = PrintOutcome::Focus::Fee;
        o.focusFee = fee;
        return o;
    }
    const bool addresseeEmpty = AddresseeEmpty(fields);
    if (addresseeEmpty && !dialogs.AskYesNo(EmptyAddresseeQuestion(), false))
        return PrintOutcome::Ended(PrintOutcome::Result::Cancelled);
    switch (CheckZip(fields.zipText)) {
    case ZipState::Wrong: {
        PrintOutcome o = Refused(dialogs, WrongZipMessage(fields.zipText));
        o.focus = PrintOutcome::Focus::Zip;
        return o;
    }
    case ZipState::Empty:
        // An empty addressee has been asked about already.
        if (!addresseeEmpty && !dialogs.AskYesNo(EmptyZipQuestion(NoZipPrintOf(g)), false))
            return PrintOutcome::Ended(PrintOutcome::Result::Cancelled);
        break;
    case ZipState::Complete: break;
    }
    // What is printed and what is logged are the same text.
    EntryFields piece = fields;
    for (int i = 0; i < 4; ++i) {
        QString& line = piece.addresseeLines[size_t(i)];
        const int length = LineLength(line);
        if (length <= kLoggedLineLength) continue;
        if (dialogs.Choose(LongLineQuestion(i + 1, length), LongLineButtons(), 2) != 1) {
            PrintOutcome o = PrintOutcome::Ended(PrintOutcome::Result::Cancelled);
            o.focus = PrintOutcome::Focus::AddressLine;
            o.focusLine = i;
            o.focusColumn = kLoggedLineLength;
            return o;
        }
        line = ShortenedLine(line);
    }
    return PrintOnePiece(piece, g, printer, dialogs, log);
}

PrintOutcome RunPrePrint(GlobalVariables& g, PiecePrinter& printer, RunDialogs& dialogs,
                         PieceLog& log) {
    if (!dialogs.AskYesNo(PrePrintConfirmMessage(), true))
        return PrintOutcome::Ended(PrintOutcome::Result::Cancelled);
    QString error;
    std::optional<NumberTransaction> numbers = BeginNumbers(g, dialogs, error);
    if (!numbers) return PrintOutcome::Ended(PrintOutcome::Result::Failed, error);
    if (const std::optional<SettingFault> fault = PrintSettingFault(g))
        return Refused(dialogs, fault->message);
    const NumberCopies copies = NumberCopies::Of(g);
    std::optional<SerialGuard> guard;
    if (!BeginGuard(guard, log, copies, dialogs, error))
        return PrintOutcome::Ended(PrintOutcome::Result::Failed, error);
    // The labels carry the barcode's numbers in either mode; the dialog takes them anew.
    const std::optional<SettingFault> fault = NumberSettingFault(g, true);
    if (fault) dialogs.Refuse(fault->message);
    // The dialog proposes the next unused serial.
    if (AdvanceOrEmptyDamaged(g) && !fault) {
        try {
            const SerialMark mark = guard->Mark(g.CustID);
            if (SerialUsed(g.SerialNum, mark.highest)) g.SerialNum = NextUnusedSerial(mark.highest);
        } catch (const std::exception& e) {
            copies.RestoreTo(g);
            return Failed(dialogs, ExceptionText(e));
        }
    }
    QString custId = g.CustID, first = g.SerialNum;
    int count = 0;
    if (!dialogs.EditPrePrint(custId, first, count)) {
        copies.RestoreTo(g);
        return PrintOutcome::Ended(PrintOutcome::Result::Cancelled);
    }
    g.SerialNum = first;
    g.CustID = custId;
    if (const std::optional<SettingFault> left = NumberSettingFault(g, true)) {
        copies.RestoreTo(g);
        return Refused(dialogs, left->message);
    }
    if (g.PrintBarCode && CustomerIdUnset(g.CustID)) {
        // The dialog's values stay, as typed, but never a used serial.
        g.SerialNum = copies.serialNum;
        try {
            if (copies.NumbersDiffer(g)) numbers->Save();
        } catch (const SettingsWriteError& e) {
            dialogs.ShowError(ExceptionText(e));
        }
        return Refused(dialogs, PrePrintUnsetCustomerMessage());
    }
    if (count > 0) {
        const SerialChoice choice = CheckTypedSerial(custId, first, *guard, dialogs, log, error);
        if (choice != SerialChoice::Kept) {
            copies.RestoreTo(g);
            return PrintOutcome::Ended(choice == SerialChoice::Cancelled
                                           ? PrintOutcome::Result::Cancelled
                                           : PrintOutcome::Result::Failed,
                                       error);
        }
    }
    // Every label of the run is reserved before the first one prints.
    QString last = first;
    try {
        for (int i = 1; i < count; ++i) last = StepSerial(last, 1);
        g.SerialNum = count > 0 ? last : copies.serialNum;
        if (count > 0) RecordHandedOut(*guard, custId, first, last);
        numbers->Save();
    } catch (const std::exception& e) {
        copies.RestoreTo(g);
        return Failed(dialogs, ExceptionText(e));
    }
    guard.reset();
    numbers.reset();

    PrintOutcome outcome = PrintOutcome::Ended(PrintOutcome::Result::Printed);
    QString lastPrinted;
    try {
        outcome.labels = printer.PrePrintLabels(count, WithoutHyphens(g.CustID), first, g.LeftRight,
                                                g.TopBottom, [&](const QString& serial) {
                                                    lastPrinted = serial;
                                                    ++outcome.labels;
                                                });
    } catch (const std::exception& e) {
        outcome.result = PrintOutcome::Result::Failed;
        outcome.message = ExceptionText(e);
    }
    // The folder keeps the run, so that a copy with other settings knows its serials.
    if (outcome.labels > 0) {
        try {
            log.RecordPrePrint(custId, first, lastPrinted);
        } catch (const std::exception& e) {
            dialogs.Warn(QStringLiteral("The labels %1 to %2 were printed, but the run could not "
                                        "be noted beside the mailing log:\n\n%3")
                             .arg(first, lastPrinted, ExceptionText(e)));
        }
    }
    if (outcome.result == PrintOutcome::Result::Printed) return outcome;
    // The labels after the last printed one are free again, unless another copy has
    // moved the number on since.
    std::optional<NumberTransaction> again = BeginNumbers(g, dialogs, error);
    if (again && g.SerialNum == last) {
        const QString freedFrom = outcome.labels > 0 ? lastPrinted : StepSerial(first, -1);
        g.SerialNum = outcome.labels > 0 ? lastPrinted : copies.serialNum;
        try {
            NumbersRecord record;
            if (record.Of(custId).serial == last) {
                record.SetBack(custId, freedFrom, DataFolder());
                record.Save();
            }
            again->Save();
        } catch (const std::exception&) {
            g.SerialNum = last; // stays reserved: never reused
        }
    }
    again.reset();
    dialogs.ShowError(outcome.message);
    return outcome;
}

} // namespace qm
