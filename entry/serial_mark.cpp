#include "entry/serial_mark.h"

#include "numbers/serial_number.h"

#include <QDir>

namespace qm {

namespace {

int Value(const QString& serial) {
    return serial.toInt();
}

} // namespace

UsedSerial HigherUsed(const UsedSerial& a, const UsedSerial& b) {
    if (!b.Known()) return a;
    if (!a.Known()) return b;
    return Value(b.serial) > Value(a.serial) ? b : a;
}

FolderSerials HigherUsed(const FolderSerials& a, const FolderSerials& b) {
    return {HigherUsed(a.logged, b.logged), HigherUsed(a.prePrinted, b.prePrinted)};
}

SerialMark MarkOf(const RecordedSerial& record, const QString& recordPath,
                  const FolderSerials& folder, const UsedSerial& settings) {
    UsedSerial own;
    if (!record.serial.isEmpty()) {
        own.serial = record.serial;
        own.where =
            QStringLiteral("in the data folder %1, as this user's record %2 keeps it")
                .arg(QDir::toNativeSeparators(record.folder), QDir::toNativeSeparators(recordPath));
    }
    SerialMark mark;
    if (record.wraps > 0) {
        mark.highest = own;
        return mark;
    }
    mark.logged = folder.logged;
    mark.highest =
        HigherUsed(HigherUsed(HigherUsed(folder.logged, own), folder.prePrinted), settings);
    return mark;
}

bool SerialUsed(const QString& serial, const UsedSerial& mark) {
    if (!mark.Known()) return false;
    if (mark.serial == u"9999999" && serial == u"0000001") return false;
    return Value(serial) <= Value(mark.serial);
}

QString NextUnusedSerial(const UsedSerial& mark) {
    return mark.Known() ? StepSerial(mark.serial, 1) : QStringLiteral("0000001");
}

QString SerialUsedMessage(const QString& serial, const UsedSerial& mark) {
    return QStringLiteral("Serial %1 was already used (last used: %2, %3). Numbers printed twice "
                          "are one proof for two pieces.")
        .arg(serial, mark.serial, mark.where);
}

QString UseNextSerialButton(const QString& next) {
    return QStringLiteral("Use %1").arg(next);
}

QString NeverMailedButton() {
    return QStringLiteral("These numbers were never mailed (spoiled forms)");
}

QString NeverMailedQuestion(const QString& from, const QString& to) {
    const QString range = from == to ? QStringLiteral("serial %1").arg(from)
                                     : QStringLiteral("serials %1 to %2").arg(from, to);
    return QStringLiteral("Quillmark will print %1 again. Do so only when no piece with these "
                          "numbers was mailed: the forms were spoiled or never printed.\n\nWere "
                          "these numbers never mailed?")
        .arg(range);
}

} // namespace qm
