#pragma once
// A date as a user types it into a date field: the U.S. form (MM/DD/YYYY, or M/D/YYYY) or
// ISO 8601 (YYYY-MM-DD), blanks around it ignored.
//
//   ReadTypedDate("3/4/2008") == QDate(2008, 3, 4)
//   ReadTypedDate("2008-03-04") == QDate(2008, 3, 4)
//   ReadTypedDate("13/45/2008").isValid() == false
#include <QDate>
#include <QString>

namespace qm {

// The date the text names; an invalid QDate when it names none (also for an empty text).
QDate ReadTypedDate(const QString& text);

// The forms ReadTypedDate reads, for a message: "MM/DD/YYYY or YYYY-MM-DD".
QString TypedDateForms();

} // namespace qm
