#pragma once
// An address-table record as the entry form's addressee: the lines, city, state and ZIP the
// address-table controls show for it, read straight from the table.

#include "piece/entry_fields.h"

#include <QString>

#include <string>
#include <vector>

namespace qm::table {
class TTzDbf;
}

namespace qm::addresses {

// The most characters the city and state controls hold.
inline constexpr int kCityControlLength = 35;
inline constexpr int kStateControlLength = 4;

// One record's address fields as the table holds them: the memo's lines, the texts without
// their trailing blanks.
struct TAddressRecord {
    std::vector<std::string> lines; // UTF-8
    QString city, state, zip;
};

// The current record of an open address table (fields Address, City, State and Zip).
// Throws the table engine's error when the memo cannot be read.
TAddressRecord CurrentAddressRecord(qm::table::TTzDbf& table);

// The entry form `form` with the record as its addressee, as the controls show it: memo lines
// 1 to 4 without control characters, city and state without surrounding blanks and cut to
// what their controls hold, the ZIP as ZipControlText shows it. The sender, RE, Comment and
// fees stay the form's.
EntryFields WithAddressee(EntryFields form, const TAddressRecord& record);

// The text of the masked ZIP control ("00000-0000", a blank for each missing digit) once a
// stored ZIP is put into it: digits and blanks fill the places in order, a hyphen before the
// sixth place jumps to the extension, anything else is passed over.
QString ZipControlText(const QString& stored);

} // namespace qm::addresses
