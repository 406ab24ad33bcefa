#pragma once
// The texts a print run and the number commands show.

#include <QString>
#include <QStringList>

namespace qm {

// The refusal of a single print with an unset customer ID.
QString SinglePrintUnsetCustomerMessage();
QString PrePrintUnsetCustomerMessage();
QString FirstShowCustomerMessage();
QString PrePrintConfirmMessage();
QString EmptyAddresseeQuestion();
// The buttons of the long-line question; the second is the default.
QStringList LongLineButtons();
QString NotLoggedWarning(const QString& barcodeData, const QString& error);
// The piece could not be journaled before printing (MailingLog::Journal); nothing printed.
QString NotJournaledMessage(const QString& barcodeData, const QString& error);
// A mailer refused by the barcode check (setting VerifyBarcodes); `error` names the symbol.
QString BarcodeCheckFailedMessage(const QString& error);
// The PDF copy of a printed piece could not be written at `path`; `notLogged` is the
// NotLoggedWarning of the same piece when the log failed too (empty otherwise).
QString NotKeptWarning(const QString& barcodeData, const QString& path, const QString& error,
                       const QString& notLogged = {});

} // namespace qm
