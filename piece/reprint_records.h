#pragma once
// Where a reprint finds the logged piece it prints again, and where it records the reprint.
#include "piece/entry_fields.h"

#include <QString>

#include <optional>

namespace qm {

// A logged piece as a reprint prints it.
struct LoggedPiece {
    QString mailernum;  // the grouped number as the log keeps it
    EntryFields fields; // the logged addressee, fees, total, comment and reference; no sender
};

class ReprintRecords {
public:
    virtual ~ReprintRecords() = default;
    // The logged piece whose tracking number is `number` (blanks ignored), the newest when it
    // was logged twice; nullopt when the log holds no such piece. Throws std::exception with
    // the whole message when the log cannot be read.
    virtual std::optional<LoggedPiece> FindLogged(const QString& number) = 0;
    // Records one reprint of `mailernum`. Throws qm::Error with what went wrong.
    virtual void RecordReprint(const QString& mailernum, const QString& reason) = 0;
    // The table the reprints are recorded in, as messages name it.
    virtual QString ReprintTable() const = 0;
};

} // namespace qm
