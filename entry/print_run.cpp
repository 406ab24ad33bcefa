#include "entry/print_run.h"

#include "core/clock.h"
#include "core/data_folder.h"
#include "core/integer.h"
#include "core/mailer_proof.h"
#include "core/settings_check.h"
#include "core/settings_lock.h"
#include "entry/serial_mark.h"
#include "numbers/barcode_data.h"
#include "numbers/mailer_numbers.h"
#include "numbers/numbers_record.h"
#include "numbers/serial_number.h"
#include "piece/piece_log.h"
#include "piece/piece_printer.h"

#include <QDir>

#include <optional>

namespace qm {

namespace {

PrintOutcome Outcome(PrintOutcome::Result result, const QString& message = {}) {
    PrintOutcome o;
    o.result = result;
    o.message = message;
    return o;
}

PrintOutcome Refused(RunDialogs& dialogs, const QString& message) {
    dialogs.Refuse(message);
    return Outcome(PrintOutcome::Result::Refused, message);
}

PrintOutcome Failed(RunDialogs& dialogs, const QString& message) {
    dialogs.ShowError(message);
    return Outcome(PrintOutcome::Result::Failed, message);
}

QString Text(const std::exception& e) {
    return QString::fromStdString(e.what());
}

// Takes the numbering lock (adopting numbers another copy stored), or says why not.
std::optional<NumberTransaction> BeginNumbers(GlobalVariables& g, RunDialogs& dialogs,
                                              QString& error) {
    try {
        return std::optional<NumberTransaction>(std::in_place, g);
    } catch (const SettingsLockError& e) {
        error = Text(e);
        dialogs.ShowError(error);
        return std::nullopt;
    }
}

// The Mailer Number dialog; its OK sets the direction of pre-numbered mode as well.
bool EditNumbers(GlobalVariables& g, RunDialogs& dialogs, bool fromPrintRun) {
    if (!dialogs.EditNumbers(g, fromPrintRun)) return false;
    if (!g.PrintBarCode) g.UnreadValues.remove(QStringLiteral("Increment"));
    return true;
}

// Empties the number of the current mode for the user to type; returns false.
bool EmptyNumber(GlobalVariables& g) {
    (g.PrintBarCode ? g.SerialNum : g.MailerNum).clear();
    return false;
}

// Steps the number of the current mode. A stored number that is not a number is
// emptied for the user to repair in the Mailer Number dialog; returns false then.
bool AdvanceOrEmptyDamaged(GlobalVariables& g) {
    try {
        AdvanceNumber(g);
        return true;
    } catch (const ConversionError&) {
        return EmptyNumber(g);
    }
}

// Says a damaged number, then steps the number unless that would build on the damage: only a
// damaged customer ID leaves the serial to step. Returns whether the number stepped.
bool AdvanceUnlessDamaged(GlobalVariables& g, RunDialogs& dialogs,
                          const std::optional<SettingFault>& fault, bool printing) {
    if (!fault) return AdvanceOrEmptyDamaged(g);
    if (printing)
        dialogs.Refuse(fault->message);
    else
        dialogs.Warn(fault->message);
    return fault->key == u"CustID" ? AdvanceOrEmptyDamaged(g) : EmptyNumber(g);
}

// The high-water mark of the serials while the numbering lock is held: the user's record
// (locked as long as the guard lives), the folder's record of pieces and the serial its
// settings kept as last used when the lock was taken.
class SerialGuard {
public:
    // Throws std::exception with the whole message when a record cannot be read.
    SerialGuard(PieceLog& log, const NumberCopies& stored) : log_(log), stored_(stored) {}

    SerialMark Mark(const QString& custId) {
        UsedSerial settings;
        if (WithoutHyphens(stored_.custId) == WithoutHyphens(custId) &&
            stored_.serialNum.size() == 7 && IsBarcodeInteger(stored_.serialNum) &&
            stored_.serialNum.toInt() > 0)
            settings = {stored_.serialNum,
                        QStringLiteral("in the settings %1").arg(SettingsFilePath())};
        return MarkOf(record_.Of(custId), record_.Path(), log_.UsedSerials(WithoutHyphens(custId)),
                      settings);
    }
    NumbersRecord& Record() { return record_; }

private:
    NumbersRecord record_;
    PieceLog& log_;
    const NumberCopies stored_;
};

// Emplaces the guard, or says why not; true when it is held.
bool BeginGuard(std::optional<SerialGuard>& guard, PieceLog& log, const NumberCopies& stored,
                RunDialogs& dialogs, QString& error) {
    try {
        guard.emplace(log, stored);
        return true;
    } catch (const std::exception& e) {
        error = Text(e);
        dialogs.ShowError(error);
        return false;
    }
}

enum class SerialChoice { Kept, Cancelled, Failed };

// A typed serial at or below the mark is refused: the user takes the next unused serial, or
// (asked twice) declares the serials from it up to the mark never mailed, which is recorded in
// the folder and in the user's record. A logged serial is never declared so: its piece is on
// record. `serial` is the next to be used; it becomes the chosen one.
SerialChoice CheckTypedSerial(const QString& custId, QString& serial, SerialGuard& guard,
                              RunDialogs& dialogs, PieceLog& log, QString& error) {
    SerialMark mark;
    try {
        mark = guard.Mark(custId);
    } catch (const std::exception& e) {
        error = Text(e);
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
    if (const QString failed = log.RecordSerialSetBack(custId, lastUsed, mark.highest.serial);
        !failed.isEmpty()) {
        error = QStringLiteral("The serial was not set back: %1").arg(failed);
        dialogs.ShowError(error);
        return SerialChoice::Failed;
    }
    try {
        guard.Record().SetBack(custId, lastUsed, DataFolder());
        guard.Record().Save();
    } catch (const std::exception& e) {
        error = Text(e);
        dialogs.ShowError(error);
        return SerialChoice::Failed;
    }
    return SerialChoice::Kept;
}

// Notes serials first to last as handed out in the user's record before they print. Throws
// std::exception with the whole message.
void RecordHandedOut(SerialGuard& guard, const QString& custId, const QString& first,
                     const QString& last) {
    const SerialMark mark = guard.Mark(custId);
    const bool wrapped =
        last.toInt() < first.toInt() || (mark.highest.serial == u"9999999" && first == u"0000001");
    guard.Record().Raise(custId, last, DataFolder(), wrapped);
    guard.Record().Save();
}

// Closes the log when the run ends, however it ends.
class LogUse {
public:
    explicit LogUse(PieceLog& log) : log_(log) {}
    ~LogUse() { log_.Close(); }
    LogUse(const LogUse&) = delete;
    LogUse& operator=(const LogUse&) = delete;

private:
    PieceLog& log_;
};

} // namespace

QString SinglePrintUnsetCustomerMessage() {
    return QStringLiteral("You can not print a Mailer with no Customer ID.\n\n"
                          "Enter your Customer ID (Options, Mailer Number) and try again.");
}

QString PrePrintUnsetCustomerMessage() {
    return QStringLiteral("You can not print Bar Codes with no Customer ID. Enter your Customer "
                          "ID and try again.");
}

QString FirstShowCustomerMessage() {
    return QStringLiteral("Enter your Customer ID: the nine digits the Postal Service gave your "
                          "office for its tracking numbers.");
}

QString PrePrintConfirmMessage() {
    return QStringLiteral("You have seleceted to pre-print the Bar Code's onto the Mailer's, "
                          "would you like to continue?");
}

QString EmptyAddresseeQuestion() {
    return QStringLiteral("The addressee is empty. Print anyway?");
}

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
        return Text(e);
    }
}

} // namespace

QString NotLoggedWarning(const QString& barcodeData, const QString& error) {
    return QStringLiteral("The mail piece with tracking number %1 was printed, but it could not "
                          "be entered in the mailing log:\n\n%2")
        .arg(PieceNumberText(barcodeData), error);
}

QString NotJournaledMessage(const QString& barcodeData, const QString& error) {
    return QStringLiteral("The mail piece with tracking number %1 was not printed: it could not "
                          "be entered in the print journal:\n\n%2\n\nIts number is used.")
        .arg(PieceNumberText(barcodeData), error);
}

QString NotKeptWarning(const QString& barcodeData, const QString& path, const QString& error,
                       const QString& notLogged) {
    if (!notLogged.isEmpty())
        return notLogged + QStringLiteral("\n\nIts PDF copy could not be kept either:\n\n%1: %2")
                               .arg(QDir::toNativeSeparators(path), error);
    return QStringLiteral("The mail piece with tracking number %1 was printed, but its PDF copy "
                          "could not be kept:\n\n%2: %3")
        .arg(PieceNumberText(barcodeData), QDir::toNativeSeparators(path), error);
}

QString BarcodeCheckFailedMessage(const QString& error) {
    return QStringLiteral("The barcode check before printing stopped this mailer:\n\n%1\n\n"
                          "Nothing was printed and the number was not used.")
        .arg(error);
}

PrintOutcome PrintOnePiece(const EntryFields& fields, GlobalVariables& g, PiecePrinter& printer,
                           RunDialogs& dialogs, PieceLog& log, const QString& unsetCustomerMessage,
                           bool askNumbers) {
    QString error;
    std::optional<NumberTransaction> numbers = BeginNumbers(g, dialogs, error);
    if (!numbers) return Outcome(PrintOutcome::Result::Failed, error);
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
            return Outcome(PrintOutcome::Result::Failed, error);
        }
        if (readable && !fault) {
            try {
                const SerialMark mark = guard->Mark(g.CustID);
                if (SerialUsed(g.SerialNum, mark.highest))
                    g.SerialNum = NextUnusedSerial(mark.highest);
            } catch (const std::exception& e) {
                copies.RestoreTo(g);
                return Failed(dialogs, Text(e));
            }
        }
    }
    if (fault || (askNumbers && g.ConfirmNumbers) || !readable) {
        if (!EditNumbers(g, dialogs, true)) {
            copies.RestoreTo(g);
            if (fault) return Outcome(PrintOutcome::Result::Refused, fault->message);
            return Outcome(PrintOutcome::Result::Cancelled);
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
            return Outcome(choice == SerialChoice::Cancelled ? PrintOutcome::Result::Cancelled
                                                             : PrintOutcome::Result::Failed,
                           error);
        }
    }
    const PrintRequest request = BuildPrintRequest(fields, g);
    // A page whose symbols do not read back never prints, and its number stays free.
    if (g.VerifyBarcodes) {
        try {
            printer.VerifyMailer(request);
        } catch (const std::exception& e) {
            copies.RestoreTo(g);
            return Failed(dialogs, BarcodeCheckFailedMessage(Text(e)));
        }
    }
    // The number is used up before the piece is printed: a crash or a failed print never
    // hands it out again. The user's record first: a serial it keeps and the settings do not
    // is only skipped.
    try {
        if (guard) RecordHandedOut(*guard, g.CustID, g.SerialNum, g.SerialNum);
        numbers->Save();
    } catch (const std::exception& e) {
        copies.RestoreTo(g);
        return Failed(dialogs, Text(e));
    }
    guard.reset();
    numbers.reset();

    // The piece is journaled before it prints: a copy killed between the printer and the log
    // leaves it behind to be asked about. A piece that cannot be journaled does not print.
    const QString& data = request.barcodeData;
    if (const QString journalError = log.Journal(request, fields); !journalError.isEmpty())
        return Failed(dialogs, NotJournaledMessage(data, journalError));
    PrintOutcome outcome = Outcome(PrintOutcome::Result::Printed);
    outcome.barcodeData = data;
    try {
        printer.PrintMailer(request);
    } catch (const std::exception& e) {
        QString message = Text(e);
        if (const QString dropError = log.Unjournal(data); !dropError.isEmpty())
            message += QStringLiteral("\n\n") + dropError;
        return Failed(dialogs, message);
    }
    const QString logError = log.Append(request, fields);
    outcome.logged = logError.isEmpty();
    // A piece that could not be logged stays in the journal, to be asked about again.
    if (!outcome.logged)
        outcome.warning = NotLoggedWarning(data, logError);
    else if (const QString dropError = log.Unjournal(data); !dropError.isEmpty())
        outcome.warning = dropError;
    if (g.KeepPdfCopy) {
        QString path;
        if (const QString proofError = KeepProof(printer, request, path); !proofError.isEmpty())
            outcome.warning = NotKeptWarning(data, path, proofError, outcome.warning);
    }
    if (!outcome.warning.isEmpty()) dialogs.Warn(outcome.warning);
    return outcome;
}

QStringList LongLineButtons() {
    return {QStringLiteral("Shorten"), QStringLiteral("Edit")};
}

PrintOutcome RunSinglePrint(const EntryFields& fields, GlobalVariables& g, PiecePrinter& printer,
                            RunDialogs& dialogs, PieceLog& log) {
    LogUse use(log);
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
        return Outcome(PrintOutcome::Result::Cancelled);
    switch (CheckZip(fields.zipText)) {
    case ZipState::Wrong: {
        PrintOutcome o = Refused(dialogs, WrongZipMessage(fields.zipText));
        o.focus = PrintOutcome::Focus::Zip;
        return o;
    }
    case ZipState::Empty:
        // An empty addressee has been asked about already.
        if (!addresseeEmpty && !dialogs.AskYesNo(EmptyZipQuestion(NoZipPrintOf(g)), false))
            return Outcome(PrintOutcome::Result::Cancelled);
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
            PrintOutcome o = Outcome(PrintOutcome::Result::Cancelled);
            o.focus = PrintOutcome::Focus::AddressLine;
            o.focusLine = i;
            o.focusColumn = kLoggedLineLength;
            return o;
        }
        line = ShortenedLine(line);
    }
    return PrintOnePiece(piece, g, printer, dialogs, log);
}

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
            dialogs.ShowError(Text(e));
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
            dialogs.ShowError(Text(e));
            return;
        }
    }
    if (!before.NumbersDiffer(g)) return;
    try {
        numbers->Save();
    } catch (const SettingsWriteError& e) {
        dialogs.ShowError(Text(e));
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
        dialogs.ShowError(Text(e));
    }
}

PrintOutcome RunPrePrint(GlobalVariables& g, PiecePrinter& printer, RunDialogs& dialogs,
                         PieceLog& log) {
    if (!dialogs.AskYesNo(PrePrintConfirmMessage(), true))
        return Outcome(PrintOutcome::Result::Cancelled);
    QString error;
    std::optional<NumberTransaction> numbers = BeginNumbers(g, dialogs, error);
    if (!numbers) return Outcome(PrintOutcome::Result::Failed, error);
    if (const std::optional<SettingFault> fault = PrintSettingFault(g))
        return Refused(dialogs, fault->message);
    const NumberCopies copies = NumberCopies::Of(g);
    std::optional<SerialGuard> guard;
    if (!BeginGuard(guard, log, copies, dialogs, error))
        return Outcome(PrintOutcome::Result::Failed, error);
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
            return Failed(dialogs, Text(e));
        }
    }
    QString custId = g.CustID, first = g.SerialNum;
    int count = 0;
    if (!dialogs.EditPrePrint(custId, first, count)) {
        copies.RestoreTo(g);
        return Outcome(PrintOutcome::Result::Cancelled);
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
            dialogs.ShowError(Text(e));
        }
        return Refused(dialogs, PrePrintUnsetCustomerMessage());
    }
    if (count > 0) {
        const SerialChoice choice = CheckTypedSerial(custId, first, *guard, dialogs, log, error);
        if (choice != SerialChoice::Kept) {
            copies.RestoreTo(g);
            return Outcome(choice == SerialChoice::Cancelled ? PrintOutcome::Result::Cancelled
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
        return Failed(dialogs, Text(e));
    }
    guard.reset();
    numbers.reset();

    PrintOutcome outcome = Outcome(PrintOutcome::Result::Printed);
    QString lastPrinted;
    try {
        outcome.labels = printer.PrePrintLabels(count, WithoutHyphens(g.CustID), first, g.LeftRight,
                                                g.TopBottom, [&](const QString& serial) {
                                                    lastPrinted = serial;
                                                    ++outcome.labels;
                                                });
    } catch (const std::exception& e) {
        outcome.result = PrintOutcome::Result::Failed;
        outcome.message = Text(e);
    }
    // The folder keeps the run, so that a copy with other settings knows its serials.
    if (outcome.labels > 0)
        if (const QString notKept = log.RecordPrePrint(custId, first, lastPrinted);
            !notKept.isEmpty())
            dialogs.Warn(QStringLiteral("The labels %1 to %2 were printed, but the run could not "
                                        "be noted beside the mailing log:\n\n%3")
                             .arg(first, lastPrinted, notKept));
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
