#include "log/used_serials.h"

#include "core/error.h"
#include "log/log_file_read.h"
#include "log/reprint_log.h"
#include "numbers/barcode_data.h"
#include "numbers/mailer_numbers.h"

#include <QDir>
#include <QFileInfo>
#include <QMap>

#include <cstring>
#include <map>
#include <mutex>
#include <pwd.h>
#include <unistd.h>

namespace qm {

namespace {

const QString kPrePrinted = QStringLiteral("Pre-printed");
const QString kSetBack = QStringLiteral("Serial set back");

// The place of the field `name` in a record, from the header's field descriptors.
struct FieldSpan {
    size_t offset = 0, width = 0;
};

std::optional<FieldSpan> FindField(std::string_view header, const char* name) {
    size_t offset = 1; // the deletion mark
    for (size_t at = 32; at + 32 <= header.size() && header[at] != '\r'; at += 32) {
        const std::string_view descriptor = header.substr(at, 32);
        const size_t width = uint8_t(descriptor[16]);
        const std::string_view field =
            descriptor.substr(0, std::min<size_t>(11, descriptor.find('\0')));
        if (QString::fromLatin1(field.data(), qsizetype(field.size()))
                .compare(QLatin1String(name), Qt::CaseInsensitive) == 0)
            return FieldSpan{offset, width};
        offset += width;
    }
    return std::nullopt;
}

// The customer ID and serial of a 22-digit tracking number in a record's field.
bool IdAndSerial(std::string_view record, const FieldSpan& span, QString& id, QString& serial) {
    if (span.offset + span.width > record.size()) return false;
    QString digits;
    for (char c : record.substr(span.offset, span.width))
        if (c >= '0' && c <= '9') digits += QLatin1Char(c);
    if (digits.size() != 22) return false;
    const MailerNumberParts parts = SplitMailerNum(digits);
    id = parts.id;
    serial = parts.serial;
    return true;
}

// The highest logged serial per customer ID of one log, read on from where it ended.
struct LogScan : LogFileVisitor {
    size_t headerLength = 0, recordLength = 0;
    uint64_t records = 0;
    std::optional<FieldSpan> mailernum;
    QMap<QString, int> highest;
    bool restart = false;

    void Header(std::string_view header, uint64_t fileSize) override {
        const size_t h = HeaderLengthOf(header), r = RecordLengthOf(header);
        const uint64_t whole = (h && r && fileSize >= h) ? (fileSize - h) / r : 0;
        if (records > 0 && (h != headerLength || r != recordLength || whole < records)) {
            restart = true; // packed or replaced: read it whole again
            return;
        }
        headerLength = h;
        recordLength = r;
        if (!mailernum) mailernum = FindField(header, "MAILERNUM");
    }
    void Record(uint64_t n, std::string_view record) override {
        if (restart) return;
        records = n;
        QString id, serial;
        if (!mailernum || !IdAndSerial(record, *mailernum, id, serial)) return;
        int& high = highest[id];
        high = std::max(high, serial.toInt());
    }
    void Tail(std::string_view) override {}
};

UsedSerial Found(int serial, const QString& where) {
    return {QString::number(serial).rightJustified(7, QLatin1Char('0')), where};
}

std::optional<int> HighestLogged(const QString& logPath, const QString& custId) {
    static std::mutex mutex;
    static std::map<QString, LogScan> scans;
    const std::lock_guard<std::mutex> guard(mutex);
    LogScan& scan = scans[logPath];
    const std::string path = QFile::encodeName(logPath).toStdString();
    try {
        ReadLogFile(path, scan, scan.records + 1);
        if (scan.restart) {
            scan = LogScan();
            ReadLogFile(path, scan);
        }
    } catch (const std::exception& e) {
        scans.erase(logPath);
        throw Error(QString::fromUtf8(e.what()));
    }
    const auto it = scan.highest.constFind(custId);
    if (it == scan.highest.cend()) return std::nullopt;
    return *it;
}

// The pre-print runs and set-backs of custId in the reprints table, in order.
std::optional<int> HighestPrePrinted(const QString& reprintPath, const QString& custId) {
    struct Walk : LogFileVisitor {
        QString custId;
        std::optional<FieldSpan> mailernum, reason;
        std::optional<int> high;
        void Header(std::string_view header, uint64_t) override {
            mailernum = FindField(header, "MAILERNUM");
            reason = FindField(header, "REASON");
        }
        void Record(uint64_t, std::string_view record) override {
            QString id, serial;
            if (!mailernum || !reason || record[0] == '*' ||
                !IdAndSerial(record, *mailernum, id, serial) || id != custId)
                return;
            if (reason->offset + reason->width > record.size()) return;
            const std::string_view r = record.substr(reason->offset, reason->width);
            const QString text = QString::fromLatin1(r.data(), qsizetype(r.size()));
            if (text.startsWith(kPrePrinted))
                high = std::max(high.value_or(0), serial.toInt());
            else if (text.startsWith(kSetBack))
                high = serial.toInt();
        }
        void Tail(std::string_view) override {}
    } walk;
    walk.custId = custId;
    try {
        ReadLogFile(QFile::encodeName(reprintPath).toStdString(), walk);
    } catch (const std::exception& e) {
        throw Error(QStringLiteral("The reprints table %1 cannot be read: %2")
                        .arg(QDir::toNativeSeparators(reprintPath), QString::fromUtf8(e.what())));
    }
    return walk.high;
}

QString GroupedNumber(const QString& custId, const QString& serial) {
    return ReadableNumber(MailerBarcodeData(custId, serial, QString()));
}

} // namespace

FolderSerials FolderUsedSerials(const QString& logPath, const QString& reprintPath,
                                const QString& custId) {
    const QString id = WithoutHyphens(custId);
    FolderSerials serials;
    if (QFileInfo::exists(logPath))
        if (const std::optional<int> high = HighestLogged(logPath, id))
            serials.logged = Found(
                *high,
                QStringLiteral("in the mailing log %1").arg(QDir::toNativeSeparators(logPath)));
    if (QFileInfo::exists(reprintPath))
        if (const std::optional<int> high = HighestPrePrinted(reprintPath, id); high && *high > 0)
            serials.prePrinted =
                Found(*high, QStringLiteral("pre-printed, as the reprints table %1 keeps it")
                                 .arg(QDir::toNativeSeparators(reprintPath)));
    return serials;
}

QString AppendPrePrintRun(const QString& reprintPath, const QString& custId, const QString& first,
                          const QString& last) {
    return AppendReprint(reprintPath, GroupedNumber(custId, last),
                         QStringLiteral("%1 %2 to %3").arg(kPrePrinted, first, last));
}

QString AppendSerialSetBack(const QString& reprintPath, const QString& custId,
                            const QString& lastUsed, const QString& highestUsed) {
    return AppendReprint(reprintPath, GroupedNumber(custId, lastUsed),
                         QStringLiteral("%1 from %2 by %3").arg(kSetBack, highestUsed, DeskUser()));
}

QString DeskUser() {
    const QString user = qEnvironmentVariable("USER");
    if (!user.isEmpty()) return user;
    if (const passwd* pw = getpwuid(geteuid())) return QString::fromLocal8Bit(pw->pw_name);
    return QString::number(geteuid());
}

} // namespace qm
