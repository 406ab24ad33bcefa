#pragma once
// The high-water mark of a customer ID's serials: the highest serial known to be used, from
// the user's own record (numbers/numbers_record.h), the data folder's settings and its record
// of pieces (the mailing log, pre-print runs). A serial at or below it was handed out before;
// printing it again would give two pieces one proof.
#include "numbers/numbers_record.h"
#include "piece/used_serial.h"

#include <QString>

namespace qm {

struct SerialMark {
    UsedSerial highest; // the highest used serial of all sources; empty when none is known
    UsedSerial logged;  // the highest logged one: printed pieces, never set back below
};

// The mark of a customer ID. settings is the serial the folder's settings keep as last used
// for that ID (empty when they keep another ID's). After a wrap the user's record alone
// counts: the folder's higher serials are those of the round before.
SerialMark MarkOf(const RecordedSerial& record, const QString& recordPath,
                  const FolderSerials& folder, const UsedSerial& settings);

// The higher of two known serials (the first on a tie), and of two folders' knowledge.
UsedSerial HigherUsed(const UsedSerial& a, const UsedSerial& b);
FolderSerials HigherUsed(const FolderSerials& a, const FolderSerials& b);

// True when serial was handed out before: at or below the mark, unless it is the 0000001
// that follows a mark of 9999999.
bool SerialUsed(const QString& serial, const UsedSerial& mark);

// The first serial after the mark ("0000001" when no serial is known).
QString NextUnusedSerial(const UsedSerial& mark);

// "Serial 0000101 was already used (last used: 0000105, <where>). Numbers printed twice are
// one proof for two pieces."
QString SerialUsedMessage(const QString& serial, const UsedSerial& mark);

// The button that takes the next unused serial instead, and the way down.
QString UseNextSerialButton(const QString& next);
QString NeverMailedButton();
// The second question of the way down, with the serials it frees.
QString NeverMailedQuestion(const QString& from, const QString& to);

} // namespace qm
