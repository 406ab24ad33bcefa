#include "entry/number_steps.h"

#include "core/data_folder.h"
#include "core/integer.h"
#include "core/settings.h"
#include "core/settings_check.h"
#include "core/settings_lock.h"
#include "entry/serial_mark.h"
#include "numbers/barcode_data.h"
#include "numbers/serial_number.h"
#include "piece/piece_log.h"

namespace qm {

std::optional<NumberTransaction> BeginNumbers(GlobalVariables& g, RunDialogs& dialogs,
                                              QString& error) {
    try {
        return std::optional<NumberTransaction>(std::in_place, g);
    } catch (const SettingsLockError& e) {
        error = ExceptionText(e);
        dialogs.ShowError(error);
        return std::nullopt;
    }
}

bool EditNumbers(GlobalVariables& g, RunDialogs& dialogs, bool fromPrintRun) {
    if (!dialogs.EditNumbers(g, fromPrintRun)) return false;
    if (!g.PrintBarCode) g.UnreadValues.remove(QStringLiteral("Increment"));
    return true;
}

namespace {

// Empties the number of the current mode for the user to type; returns false.
bool EmptyNumber(GlobalVariables& g) {
    (g.PrintBarCode ? g.SerialNum : g.MailerNum).clear();
    return false;
}

} // namespace

bool AdvanceOrEmptyDamaged(GlobalVariables& g) {
    try {
        AdvanceNumber(g);
        return true;
    } catch (const ConversionError&) {
        return EmptyNumber(g);
    }
}

bool AdvanceUnlessDamaged(GlobalVariables& g, RunDialogs& dialogs,
                          const std::optional<SettingFault>& fault, bool printing) {
    if (!fault) return AdvanceOrEmptyDamaged(g);
    if (printing)
        dialogs.Refuse(fault->message);
    else
        dialogs.Warn(fault->message);
    return fault->key == u"CustID" ? AdvanceOrEmptyDamaged(g) : EmptyNumber(g);
}

SerialGuard::SerialGuard(PieceLog& log, const NumberCopies& stored) : log_(log), stored_(stored) {}

SerialMark SerialGuard::Mark(const QString& custId) {
    UsedSerial settings;
    if (WithoutHyphens(stored_.custId) == WithoutHyphens(custId) && stored_.serialNum.size() == 7 &&
        IsBarcodeInteger(stored_.serialNum) && stored_.serialNum.toInt() > 0)
        settings = {stored_.serialNum,
                    QStringLiteral("in the settings %1").arg(SettingsFilePath())};
    return MarkOf(record_.Of(custId), record_.Path(), log_.UsedSerials(WithoutHyphens(custId)),
                  settings);
}

bool BeginGuard(std::optional<SerialGuard>& guard, PieceLog& log, const NumberCopies& stored,
                RunDialogs& dialogs, QString& error) {
    try {
        guard.emplace(log, stored);
        return true;
    } catch (const std::exception& e) {
        error = ExceptionText(e);
        dialogs.ShowError(error);
        return false;
    }
}

SerialChoice CheckTypedSerial(const QString& custId, QString& serial, SerialGuard& guard,
                              RunDialogs& dialogs, PieceLog& log, QString& error) {
    SerialMark mark;
    try {
        mark = guard.Mark(custId);
    } catch (const std::exception& e) {
        error = ExceptionText(e);
        dialogs.ShowError(error);
        return SerialChoice::Failed;
    }
    if (!SerialUsed(serial, mark.highest)) return SerialChoice::Kept;
    const QString next = NextUnusedSerial(mark.highest);
    QStringList buttons{UseNextSerialButton(next)};
    const bool mayGoDown = !SerialUsed(serial, mark.logged);
    if (mayGoDown) buttons << NeverMailedButton();
    buttons << QStringLiteral("Cancel");
    const int answer = dialogs.Choose(SerialUsedMessage(serial, mark.highest), buttons, 1);
    if (answer == 1) {
        serial = next;
        return SerialChoice::Kept;
    }
    if (!mayGoDown || answer != 2 ||
        !dialogs.AskYesNo(NeverMailedQuestion(serial, mark.highest.serial), false))
        return SerialChoice::Cancelled;
    const QString lastUsed = StepSerial(serial, -1);
    try {
        log.RecordSerialSetBack(custId, lastUsed, mark.highest.serial);
    } catch (const std::exception& e) {
        error = QStringLiteral("The serial was not set back: %1").arg(ExceptionText(e));
        dialogs.ShowError(error);
        return SerialChoice::Failed;
    }
    try {
        guard.Record().SetBack(custId, lastUsed, DataFolder());
        guard.Record().Save();
    } catch (const std::exception& e) {
        error = ExceptionText(e);
        dialogs.ShowError(error);
        return SerialChoice::Failed;
    }
    return SerialChoice::Kept;
}

void RecordHandedOut(SerialGuard& guard, const QString& custId, const QString& first,
                     const QString& last) {
    const SerialMark mark = guard.Mark(custId);
    const bool wrapped =
        last.toInt() < first.toInt() || (mark.highest.serial == u"9999999" && first == u"0000001");
    guard.Record().Raise(custId, last, DataFolder(), wrapped);
    guard.Record().Save();
}

} // namespace qm
