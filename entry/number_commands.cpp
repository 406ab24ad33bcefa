#include "entry/number_commands.h"

#include "core/integer.h"
#include "core/settings_check.h"
#include "entry/number_steps.h"
#include "entry/run_messages.h"
#include "entry/serial_mark.h"
#include "numbers/barcode_data.h"
#include "numbers/mailer_numbers.h"
#include "numbers/serial_number.h"

namespace qm {

void RunMailerNumberCommand(GlobalVariables& g, RunDialogs& dialogs, PieceLog& log) {
    QString error;
    std::optional<NumberTransaction> numbers = BeginNumbers(g, dialogs, error);
    if (!numbers) return;
    const NumberCopies before = NumberCopies::Of(g);
    const NumberCopies copies{WithoutHyphens(g.SerialNum).left(7), WithoutHyphens(g.CustID),
                              g.MailerNum};
    const std::optional<SettingFault> fault = NumberSettingFault(g, g.PrintBarCode);
    const bool readable = AdvanceUnlessDamaged(g, dialogs, fault, false);
    std::optional<SerialGuard> guard;
    // The dialog proposes the next unused serial.
    if (g.PrintBarCode && readable && !fault) {
        if (!BeginGuard(guard, log, before, dialogs, error)) {
            copies.RestoreTo(g);
            return;
        }
        try {
            const SerialMark mark = guard->Mark(g.CustID);
            if (SerialUsed(g.SerialNum, mark.highest)) g.SerialNum = NextUnusedSerial(mark.highest);
        } catch (const std::exception& e) {
            copies.RestoreTo(g);
            dialogs.ShowError(ExceptionText(e));
            return;
        }
    }
    if (!EditNumbers(g, dialogs, false)) {
        copies.RestoreTo(g);
        return;
    }
    if (g.PrintBarCode && !CustomerIdUnset(g.CustID) && IsBarcodeInteger(g.SerialNum)) {
        if (!guard) BeginGuard(guard, log, before, dialogs, error);
        if (!guard || CheckTypedSerial(g.CustID, g.SerialNum, *guard, dialogs, log, error) !=
                          SerialChoice::Kept) {
            copies.RestoreTo(g);
            return;
        }
    }
    try {
        StepBackNumber(g);
    } catch (const ConversionError& e) {
        // The dialog takes whole numbers only; a damaged one that was kept stays as it is.
        if (readable) {
            copies.RestoreTo(g);
            dialogs.ShowError(ExceptionText(e));
            return;
        }
    }
    if (!before.NumbersDiffer(g)) return;
    try {
        numbers->Save();
    } catch (const SettingsWriteError& e) {
        dialogs.ShowError(ExceptionText(e));
    }
}

void RunFirstShowCustomerCheck(GlobalVariables& g, RunDialogs& dialogs, PieceLog& log) {
    if (!g.SettingsFileFault.isEmpty()) {
        dialogs.ShowError(g.SettingsFileFault);
        return;
    }
    const std::optional<SettingFault> fault = NumberSettingFault(g, g.PrintBarCode);
    if (fault)
        dialogs.Warn(fault->message);
    else if (g.PrintBarCode && CustomerIdUnset(g.CustID))
        dialogs.Inform(FirstShowCustomerMessage());
    else
        return;
    QString error;
    std::optional<NumberTransaction> numbers = BeginNumbers(g, dialogs, error);
    if (!numbers) return;
    const NumberCopies before = NumberCopies::Of(g);
    if (!EditNumbers(g, dialogs, false) || !before.NumbersDiffer(g)) return;
    // The serial kept is the last used: the next one, the one checked, comes after it.
    if (g.PrintBarCode && !CustomerIdUnset(g.CustID) && IsBarcodeInteger(g.SerialNum) &&
        g.SerialNum.size() == 7) {
        std::optional<SerialGuard> guard;
        BeginGuard(guard, log, before, dialogs, error);
        QString next;
        try {
            next = StepSerial(g.SerialNum, 1);
        } catch (const ConversionError&) {
            next.clear();
        }
        if (!guard || next.isEmpty() ||
            CheckTypedSerial(g.CustID, next, *guard, dialogs, log, error) != SerialChoice::Kept) {
            before.RestoreTo(g);
            return;
        }
        g.SerialNum = StepSerial(next, -1);
    }
    try {
        numbers->Save();
    } catch (const SettingsWriteError& e) {
        dialogs.ShowError(ExceptionText(e));
    }
}

} // namespace qm
