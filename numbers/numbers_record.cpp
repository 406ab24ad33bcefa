#include "numbers/numbers_record.h"

#include "core/error.h"
#include "core/ini_profile.h"
#include "core/user_state.h"
#include "core/whole_file.h"
#include "numbers/mailer_numbers.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace qm {

namespace {

bool IsSerial(const QString& text) {
    if (text.size() != 7) return false;
    for (QChar c : text)
        if (c < QLatin1Char('0') || c > QLatin1Char('9')) return false;
    return true;
}

// Customer IDs are nine digits; anything else (a damaged setting) is never recorded.
bool IsCustomerId(const QString& id) {
    if (id.size() != 9) return false;
    for (QChar c : id)
        if (c < QLatin1Char('0') || c > QLatin1Char('9')) return false;
    return true;
}

Error Damaged(const QString& path, int line, const QString& why) {
    return Error(QStringLiteral("The record of the numbers handed out, %1, cannot be read: line "
                                "%2 %3. Repair or remove the line; until then nothing is "
                                "printed.")
                     .arg(QDir::toNativeSeparators(path))
                     .arg(line)
                     .arg(why));
}

} // namespace

QString NumbersRecordPath() {
    return UserStateFolder() + QStringLiteral("/numbers");
}

NumbersRecord::NumbersRecord(const QString& path) : path_(path) {
    const QString folder = QFileInfo(path).absolutePath();
    if (!QFileInfo(folder).isDir()) CreatePrivateFolder(folder);
    try {
        lock_ = std::make_unique<SettingsLock>(path);
    } catch (const SettingsLockError& e) {
        throw Error(QString::fromUtf8(e.what()));
    }
    if (const QString fault = NotAPlainFile(path); !fault.isEmpty())
        throw Error(QStringLiteral("The record of the numbers handed out, %1, cannot be read: %2")
                        .arg(QDir::toNativeSeparators(path), fault));
    QFile file(path);
    if (!file.exists()) return;
    if (!file.open(QIODevice::ReadOnly))
        throw Error(QStringLiteral("The record of the numbers handed out, %1, cannot be read: %2")
                        .arg(QDir::toNativeSeparators(path), file.errorString()));
    const QList<QByteArray> lines = file.readAll().split('\n');
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const QByteArray line = lines[i].trimmed();
        if (line.isEmpty() || line.startsWith('#')) continue;
        const QList<QByteArray> parts = line.split(' ');
        const int number = int(i + 1);
        if (parts.size() != 4) throw Damaged(path, number, QStringLiteral("has no four fields"));
        const QString id = QString::fromLatin1(parts[0]);
        RecordedSerial r;
        r.serial = QString::fromLatin1(parts[1]);
        bool ok = false;
        r.wraps = parts[2].toInt(&ok);
        if (!IsCustomerId(id) || !IsSerial(r.serial) || !ok || r.wraps < 0)
            throw Damaged(path, number, QStringLiteral("is not a customer ID, serial and count"));
        r.folder = QFile::decodeName(QByteArray::fromPercentEncoding(parts[3]));
        byId_.insert(id, r);
    }
}

NumbersRecord::~NumbersRecord() = default;

RecordedSerial NumbersRecord::Of(const QString& custId) const {
    return byId_.value(WithoutHyphens(custId));
}

void NumbersRecord::Raise(const QString& custId, const QString& serial, const QString& folder,
                          bool wrapped) {
    const QString id = WithoutHyphens(custId);
    if (!IsCustomerId(id) || !IsSerial(serial)) return;
    RecordedSerial& r = byId_[id];
    if (wrapped)
        ++r.wraps;
    else if (!r.serial.isEmpty() && serial.toInt() <= r.serial.toInt())
        return;
    r.serial = serial;
    r.folder = folder;
    changed_ = true;
}

void NumbersRecord::SetBack(const QString& custId, const QString& serial, const QString& folder) {
    const QString id = WithoutHyphens(custId);
    if (!IsCustomerId(id) || !IsSerial(serial)) return;
    RecordedSerial& r = byId_[id];
    r.serial = serial;
    r.folder = folder;
    changed_ = true;
}

void NumbersRecord::Save() {
    if (!changed_) return;
    QByteArray text = "# Quillmark: the highest serial handed out per customer ID "
                      "(ID serial wraps data-folder)\n";
    for (auto it = byId_.cbegin(); it != byId_.cend(); ++it) {
        if (it->serial.isEmpty()) continue;
        text += it.key().toLatin1() + ' ' + it->serial.toLatin1() + ' ' +
                QByteArray::number(it->wraps) + ' ' +
                QFile::encodeName(it->folder.isEmpty() ? QStringLiteral("-") : it->folder)
                    .toPercentEncoding("/") +
                '\n';
    }
    try {
        WriteWholeFile(path_, text);
    } catch (const WholeFileError& e) {
        throw Error(QStringLiteral("The record of the numbers handed out, %1, could not be "
                                   "written: %2")
                        .arg(QDir::toNativeSeparators(path_), e.Reason()));
    }
    changed_ = false;
}

} // namespace qm
