#pragma once
// Perl's XBase reading a table (xbase.h), in Qt's strings: the texts as the table holds them,
// one byte a character (code page 437 is not decoded).
#include "xbase.h"

#include <QString>
#include <QStringList>

namespace qm::test {

// "version V count N", "fields ...", then one line a record, split at every line end.
inline QStringList XBaseDump(const QString& dbf) {
    QStringList lines;
    for (const std::string& line : XBaseDumpLines(dbf.toStdString()))
        lines << QString::fromLatin1(line);
    return lines;
}

// The records alone, "deleted|field|field...", a memo text with its own line ends.
inline QStringList XBaseRecords(const QString& dbf) {
    QStringList records;
    for (const std::string& record : XBaseRead(dbf.toStdString()).records)
        records << QString::fromLatin1(record);
    return records;
}

} // namespace qm::test
