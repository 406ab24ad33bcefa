#pragma once
// Sample mail pieces: as the entry form holds them (EntryFields) and as the printer gets them
// (PrintRequest). A test that depends on a value changes it on its copy, in sight.
#include "piece/entry_fields.h"
#include "piece/print_request.h"

#include <QString>

#include <array>

namespace qm::test {

// The sender's five label lines of the sample pieces.
inline std::array<QString, 5> SampleSenderLines() {
    return {QStringLiteral("Acme Widgets"), QStringLiteral("100 Oak Road"),
            QStringLiteral("Centerville OH 45459"), QString(), QString()};
}

// A certified piece with a return receipt to John Smith, 12 Main St, Springfield IL 62701, as
// typed into the form: postage 0.39, certified fee 2.40, return receipt 1.85, total 4.64 (the
// fee fields right-aligned in fourteen places, as the masked fields hold them).
inline EntryFields SampleEntryFields() {
    EntryFields f;
    f.senderLabels = SampleSenderLines();
    f.addresseeLines = {QStringLiteral("John Smith"), QStringLiteral("12 Main St"), QString(),
                        QString()};
    f.city = QStringLiteral("Springfield");
    f.state = QStringLiteral("IL");
    f.zipText = QStringLiteral("62701-    ");
    f.postage = QStringLiteral("          0.39");
    f.certFee = QStringLiteral("          2.40");
    f.returnFee = QStringLiteral("          1.85");
    f.total = QStringLiteral("          4.64");
    return f;
}

// A piece with only its addressee's first line, city, state and ZIP typed: no sender and no
// fees.
inline EntryFields AddresseeOnlyFields(const QString& name, const QString& city,
                                       const QString& state, const QString& zipText) {
    EntryFields f;
    f.addresseeLines = {name, QString(), QString(), QString()};
    f.city = city;
    f.state = state;
    f.zipText = zipText;
    return f;
}

// A piece typed into the form with the fees of a usual certified piece as the log tests keep
// them: postage 1.35, certified fee 4.40, return receipt 3.55, no restricted delivery, total
// 9.30; comment "Lease", reference "Account 17".
inline EntryFields LoggedPieceFields(const std::array<QString, 4>& lines, const QString& city,
                                     const QString& state, const QString& zipText) {
    EntryFields f;
    f.addresseeLines = lines;
    f.city = city;
    f.state = state;
    f.zipText = zipText;
    f.postage = QStringLiteral("  1.35");
    f.certFee = QStringLiteral("  4.40");
    f.returnFee = QStringLiteral("  3.55");
    f.restrictedFee = QStringLiteral(" ");
    f.total = QStringLiteral("  9.30");
    f.comment = QStringLiteral("Lease");
    f.re = QStringLiteral("Account 17");
    return f;
}

// The sample piece as the printer gets it in barcode mode: customer 123456789, serial 0000001,
// reference "Invoice 77", comment "Second notice", the addressee's label on the extra label.
inline PrintRequest SamplePrintRequest() {
    PrintRequest r;
    r.senderLines = SampleSenderLines();
    r.senderZip = QStringLiteral("45459");
    r.addresseeLines = {QStringLiteral("John Smith"), QStringLiteral("12 Main St"),
                        QStringLiteral("Springfield IL 62701"), QString(), QString()};
    r.addresseeZip = QStringLiteral("62701");
    r.reference = QStringLiteral("Invoice 77");
    r.comment = QStringLiteral("Second notice");
    r.customerId = QStringLiteral("123456789");
    r.serial = QStringLiteral("0000001");
    r.postage = QStringLiteral("          0.39");
    r.certFee = QStringLiteral("          2.40");
    r.returnFee = QStringLiteral("          1.85");
    r.restrictedFee = QStringLiteral(" ");
    r.total = QStringLiteral("          4.64");
    r.leftRight = 0;
    r.topBottom = 0;
    r.extraLabel = ExtraLabel::Addressee;
    return r;
}

} // namespace qm::test
