#pragma once
// Switching the data folder and the numbering: the serial a folder's settings would print next
// is compared with the highest serial known to be used for its customer ID (the user's record,
// the folder being left and the folder switched to), so that the numbers it would print again
// are shown before anything changes, and the folder continues above them.
#include "piece/used_serial.h"

#include <QString>

#include <optional>

namespace qm {

struct FolderSwitchSerials {
    QString custId;  // the folder's customer ID, nine digits
    QString next;    // the serial its settings would print next
    UsedSerial mark; // the highest serial known to be used for the ID
    QString nextUnused;
};

// The serials the folder `target` would print again, or none when its settings hold no
// customer ID or their next serial is unused. `current` is the folder in use, with the
// customer ID and serial this run holds. Throws std::exception with the whole message when a
// record cannot be read.
std::optional<FolderSwitchSerials> SerialsReusedBySwitch(const QString& current,
                                                         const QString& currentCustId,
                                                         const QString& currentSerial,
                                                         const QString& target);

// The question that shows them.
QString FolderSwitchSerialsQuestion(const QString& target, const FolderSwitchSerials& reused);

// Sets the SerialNum of the folder's settings to lastUsed, under the numbering lock, unless it
// is already at or above it for that customer ID. Throws std::exception with the whole message.
void RaiseFolderSerial(const QString& folder, const QString& custId, const QString& lastUsed);

} // namespace qm
