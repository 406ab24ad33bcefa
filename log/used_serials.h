#pragma once
// What a data folder's record of pieces knows of a customer ID's serials: the highest serial
// of a logged piece (the mailing log), and the highest of a pre-print run since the serial was
// last set back (both kept in the reprints table beside the log, in the order they happened).
#include "piece/used_serial.h"

#include <QString>

namespace qm {

// Throws Error naming the table that cannot be read. A missing table knows nothing. The log is
// read once per process and then only from where the last read ended (it only grows; a shorter
// one is read anew).
FolderSerials FolderUsedSerials(const QString& logPath, const QString& reprintPath,
                                const QString& custId);

// Notes a pre-print run (first to last, last the highest) in the reprints table at
// reprintPath; an empty text on success, else what went wrong.
QString AppendPrePrintRun(const QString& reprintPath, const QString& custId, const QString& first,
                          const QString& last);
// Notes that the serial was set back to lastUsed from highestUsed, with the user who did it.
QString AppendSerialSetBack(const QString& reprintPath, const QString& custId,
                            const QString& lastUsed, const QString& highestUsed);

// The user this copy runs as ($USER, else the account's name).
QString DeskUser();

} // namespace qm
