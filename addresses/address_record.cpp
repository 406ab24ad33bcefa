#include "addresses/address_record.h"

#include "addresses/address_book_texts.h"
#include "table/tzdbf.h"

namespace qm::addresses {

namespace {

constexpr qsizetype kZipPlaces = 10; // "00000-0000"
constexpr qsizetype kZipHyphenAt = 5;
constexpr QChar kZipHyphen = u'-';
constexpr QChar kZipBlank = u' ';

bool FitsZipPlace(QChar c) {
    return c.isNumber() || c == kZipBlank; // as the mask takes a digit: any number character
}

QString FieldText(qm::table::TTzDbf& table, const char* name) {
    return QString::fromStdString(table.FieldDisplay(table.FieldIndex(name)));
}

} // namespace

TAddressRecord CurrentAddressRecord(qm::table::TTzDbf& table) {
    TAddressRecord record;
    table.GetMField("Address", record.lines);
    record.city = FieldText(table, "City");
    record.state = FieldText(table, "State");
    record.zip = FieldText(table, "Zip");
    return record;
}

EntryFields WithAddressee(EntryFields form, const TAddressRecord& record) {
    for (size_t i = 0; i < form.addresseeLines.size(); ++i)
        form.addresseeLines[i] =
            i < record.lines.size()
                ? WithoutControlCharacters(QString::fromStdString(record.lines[i]))
                : QString();
    form.city = record.city.trimmed().left(kCityControlLength);
    form.state = record.state.trimmed().left(kStateControlLength);
    form.zipText = ZipControlText(record.zip.trimmed());
    return form;
}

QString ZipControlText(const QString& stored) {
    QString shown;
    qsizetype next = 0;
    while (shown.size() < kZipPlaces && next < stored.size()) {
        const QChar c = stored[next];
        if (shown.size() == kZipHyphenAt) {
            // The mask's own hyphen; a typed one there is taken by it.
            shown += kZipHyphen;
            if (c == kZipHyphen) ++next;
            continue;
        }
        if (FitsZipPlace(c))
            shown += c;
        else if (c == kZipHyphen && shown.size() < kZipHyphenAt)
            shown += QString(kZipHyphenAt - shown.size(), kZipBlank) + kZipHyphen;
        ++next;
    }
    while (shown.size() < kZipPlaces)
        shown += shown.size() == kZipHyphenAt ? kZipHyphen : kZipBlank;
    return shown;
}

} // namespace qm::addresses
