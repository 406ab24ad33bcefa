#pragma once
// The user's own record of the serials handed out, kept outside every data folder
// ($XDG_STATE_HOME/quillmark/numbers): for each customer ID the highest serial this user's
// copies used, how often the serial wrapped from 9999999 to 0000001, and the data folder it
// was used in. A data folder can be switched, copied back or restored from an old backup;
// this record still knows which numbers are gone.
//
// The file is text, one customer ID a line: "<ID> <serial> <wraps> <folder>", the folder's
// path percent-encoded. It is changed under its own lock ("numbers.lock" beside it) and
// written whole (core/whole_file.h).
#include "core/settings_lock.h"

#include <QMap>
#include <QString>

#include <memory>

namespace qm {

struct RecordedSerial {
    QString serial; // seven digits; empty when the ID has none
    int wraps = 0;  // times the serial went from 9999999 to 0000001
    QString folder; // the data folder it was handed out in
};

// $XDG_STATE_HOME/quillmark/numbers, with ~/.local/state when XDG_STATE_HOME is unset or
// not an absolute path. Read anew at every call.
QString NumbersRecordPath();

// One change of the record: the constructor takes the lock and reads the file, Save writes
// it back. Throws Error naming the file (a damaged line is an error, never skipped: a record
// that cannot be read protects nothing).
class NumbersRecord {
public:
    explicit NumbersRecord(const QString& path = NumbersRecordPath());
    ~NumbersRecord();
    NumbersRecord(const NumbersRecord&) = delete;
    NumbersRecord& operator=(const NumbersRecord&) = delete;

    // The record of a customer ID (hyphens ignored).
    RecordedSerial Of(const QString& custId) const;
    // Notes serial as used for custId in folder: kept when it is higher than the recorded one
    // or when it comes after a wrap (wrapped), which counts the wrap.
    void Raise(const QString& custId, const QString& serial, const QString& folder, bool wrapped);
    // Notes serial as the highest used, lower than before: the numbers above it were declared
    // never mailed.
    void SetBack(const QString& custId, const QString& serial, const QString& folder);
    // Writes the record when it changed. Throws Error naming the file; it is then unchanged.
    void Save();

    const QString& Path() const { return path_; }

private:
    QString path_;
    std::unique_ptr<SettingsLock> lock_;
    QMap<QString, RecordedSerial> byId_;
    bool changed_ = false;
};

} // namespace qm
