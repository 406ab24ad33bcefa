#include "app/folder_switch_serials.h"

#include "core/error.h"
#include "core/ini_profile.h"
#include "core/settings_lock.h"
#include "entry/serial_mark.h"
#include "log/log_table.h"
#include "log/reprint_log.h"
#include "log/used_serials.h"
#include "numbers/mailer_numbers.h"
#include "numbers/numbers_record.h"

#include <QDir>
#include <QFileInfo>

namespace qm {

namespace {

QString SettingsIn(const QString& folder) {
    return QDir(folder).filePath(QStringLiteral("quill4.ini"));
}

FolderSerials FolderKnows(const QString& folder, const QString& custId) {
    return FolderUsedSerials(LogTablePathIn(folder), ReprintTablePathIn(folder), custId);
}

bool IsSerial(const QString& text) {
    bool ok = false;
    const int n = text.toInt(&ok);
    return text.size() == 7 && ok && n >= 0;
}

} // namespace

std::optional<FolderSwitchSerials> SerialsReusedBySwitch(const QString& current,
                                                         const QString& currentCustId,
                                                         const QString& currentSerial,
                                                         const QString& target) {
    const QString path = SettingsIn(target);
    if (!QFileInfo(path).isFile()) return std::nullopt;
    IniProfile ini;
    try {
        ini = IniProfile::Load(path);
    } catch (const IniError& e) {
        throw Error(QString::fromUtf8(e.what()));
    }
    FolderSwitchSerials s;
    s.custId = WithoutHyphens(ini.ReadString(QStringLiteral("Values"), QStringLiteral("CustID"),
                                             QStringLiteral("000000000")));
    const QString serial = ini.ReadString(QStringLiteral("Values"), QStringLiteral("SerialNum"),
                                          QStringLiteral("0000000"));
    if (CustomerIdUnset(s.custId) || !IsSerial(serial)) return std::nullopt;
    s.next = serial == u"9999999" ? QStringLiteral("0000001")
                                  : QString::number(serial.toInt() + 1).rightJustified(7, u'0');

    UsedSerial settings;
    if (WithoutHyphens(currentCustId) == s.custId && IsSerial(currentSerial) &&
        currentSerial.toInt() > 0)
        settings = {currentSerial, QStringLiteral("in the settings %1")
                                       .arg(QDir::toNativeSeparators(SettingsIn(current)))};
    const NumbersRecord record;
    const FolderSerials folders =
        HigherUsed(FolderKnows(current, s.custId), FolderKnows(target, s.custId));
    s.mark = MarkOf(record.Of(s.custId), record.Path(), folders, settings).highest;
    if (!SerialUsed(s.next, s.mark)) return std::nullopt;
    s.nextUnused = NextUnusedSerial(s.mark);
    return s;
}

QString FolderSwitchSerialsQuestion(const QString& target, const FolderSwitchSerials& reused) {
    const QString range =
        reused.next == reused.mark.serial
            ? QStringLiteral("serial %1").arg(reused.next)
            : QStringLiteral("serials %1 to %2").arg(reused.next, reused.mark.serial);
    return SerialUsedMessage(reused.next, reused.mark) +
           QStringLiteral("\n\nThe settings in %1 would print %2 again for customer ID %3. "
                          "Quillmark continues there at serial %4 instead.\n\nUse the folder "
                          "%1?")
               .arg(QDir::toNativeSeparators(target), range, reused.custId, reused.nextUnused);
}

void RaiseFolderSerial(const QString& folder, const QString& custId, const QString& lastUsed) {
    const QString path = SettingsIn(folder);
    try {
        const SettingsLock lock(path);
        IniProfile ini = IniProfile::Load(path);
        const QString id = WithoutHyphens(
            ini.ReadString(QStringLiteral("Values"), QStringLiteral("CustID"), QString()));
        const QString stored =
            ini.ReadString(QStringLiteral("Values"), QStringLiteral("SerialNum"), QString());
        if (id != custId || (IsSerial(stored) && stored.toInt() >= lastUsed.toInt())) return;
        ini.WriteString(QStringLiteral("Values"), QStringLiteral("SerialNum"), lastUsed);
        ini.Save(path);
    } catch (const SettingsLockError& e) {
        throw Error(QString::fromUtf8(e.what()));
    } catch (const IniError& e) {
        throw Error(QString::fromUtf8(e.what()));
    }
}

} // namespace qm
