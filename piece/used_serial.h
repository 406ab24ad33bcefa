#pragma once
// A serial known to be used for a customer ID, and where it is known from.
#include <QString>

namespace qm {

struct UsedSerial {
    QString serial; // seven digits; empty when none is known
    QString where;  // "in the mailing log /data/Reports/log.dbf"
    bool Known() const { return !serial.isEmpty(); }
};

// What a data folder's record of pieces knows of a customer ID's serials.
struct FolderSerials {
    // The highest serial of a logged piece: printed, so never to be printed again.
    UsedSerial logged;
    // The highest serial of a pre-print run since the serial was last set back.
    UsedSerial prePrinted;
};

} // namespace qm
