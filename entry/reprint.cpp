#include "entry/reprint.h"

#include "core/settings_check.h"
#include "entry/print_request_builder.h"
#include "entry/print_road.h"
#include "numbers/barcode_data.h"
#include "numbers/mailer_numbers.h"

namespace qm {

std::optional<TrackingParts> TrackingPartsOf(const QString& trackingNumber) {
    const QString digits = UngroupedNumber(trackingNumber);
    if (!digits.startsWith(kKindTPrefix) || !TrackingCheckDigitRight(digits)) return std::nullopt;
    const MailerNumberParts parts = SplitMailerNum(digits);
    return TrackingParts{parts.id, parts.serial};
}

QString ReprintQuestion(const QString& mailernum) {
    return QStringLiteral("Was the first mailer for %1 spoiled? The reprint carries the same "
                          "tracking number; destroy the spoiled form.")
        .arg(mailernum.trimmed());
}

QString ReprintPreNumberedMessage() {
    return QStringLiteral("A mailer with a pre-printed number can not be reprinted: its number "
                          "is printed on the form. Print the piece on a new mailer instead.");
}

QString ReprintUnknownNumberMessage(const QString& number) {
    return QStringLiteral("The mailing log holds no piece with the tracking number %1.")
        .arg(number.trimmed());
}

PrintOutcome RunReprint(const EntryFields& fields, const QString& mailernum,
                        const GlobalVariables& g, PiecePrinter& printer, RunDialogs& dialogs) {
    if (const std::optional<SettingFault> fault = PrintSettingFault(g))
        return Refused(dialogs, fault->message);
    if (!g.PrintBarCode) return Refused(dialogs, ReprintPreNumberedMessage());
    const std::optional<TrackingParts> parts = TrackingPartsOf(mailernum);
    if (!parts) return Refused(dialogs, ReprintUnknownNumberMessage(mailernum));
    if (!dialogs.AskYesNo(ReprintQuestion(mailernum), false))
        return PrintOutcome::Ended(PrintOutcome::Result::Cancelled);

    GlobalVariables numbered = g;
    numbered.CustID = parts->customerId;
    numbered.SerialNum = parts->serial;
    // Its number was used when it first printed; it is logged already.
    PieceRoad road;
    road.verify = g.VerifyBarcodes;
    return PrintOnRoad(BuildPrintRequest(fields, numbered), fields, printer, dialogs, road);
}

std::optional<LoggedPiece> FindPieceToReprint(const QString& number, ReprintRecords& records,
                                              RunDialogs& dialogs) {
    std::optional<LoggedPiece> logged;
    try {
        logged = records.FindLogged(number);
    } catch (const std::exception& e) {
        dialogs.ShowError(QString::fromStdString(e.what()));
        return std::nullopt;
    }
    if (!logged) dialogs.Refuse(ReprintUnknownNumberMessage(number));
    return logged;
}

PrintOutcome ReprintLoggedPiece(const LoggedPiece& piece, const QString& reason,
                                const std::array<QString, 5>& senderLabels,
                                const GlobalVariables& g, PiecePrinter& printer,
                                RunDialogs& dialogs, ReprintRecords& records) {
    EntryFields fields = piece.fields;
    fields.senderLabels = senderLabels;
    PrintOutcome outcome = RunReprint(fields, piece.mailernum, g, printer, dialogs);
    if (!outcome.Printed()) return outcome;
    try {
        records.RecordReprint(piece.mailernum, reason);
        outcome.message = QStringLiteral("Mailer %1 printed again.").arg(piece.mailernum);
    } catch (const std::exception& e) {
        outcome.warning = QStringLiteral("The mailer %1 was reprinted, but the reprint could not "
                                         "be recorded in %2:\n\n%3")
                              .arg(piece.mailernum, records.ReprintTable(), ExceptionText(e));
    }
    return outcome;
}

} // namespace qm
