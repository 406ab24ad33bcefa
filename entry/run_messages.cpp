#include "entry/run_messages.h"

#include "numbers/barcode_data.h"

#include <QDir>

namespace qm {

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

QStringList LongLineButtons() {
    return {QStringLiteral("Shorten"), QStringLiteral("Edit")};
}

} // namespace qm
