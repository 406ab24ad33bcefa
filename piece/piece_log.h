#pragma once
// Where a print run enters each printed piece: the mailing log.

#include "core/error.h"
#include "piece/entry_fields.h"
#include "piece/print_request.h"
#include "piece/used_serial.h"

#include <QString>

namespace qm {

// A write to the mailing log or the tables beside it that did not happen; what() is the whole
// message (the lock refused, or the table's own error text).
class LogWriteError : public Error {
public:
    using Error::Error;
};

class PieceLog {
public:
    virtual ~PieceLog() = default;
    // Enters one printed piece: the numbered request it was printed from and the entry fields
    // as read (the addressee lines before the city line moved up). Throws qm::Error with what
    // went wrong.
    virtual void Append(const PrintRequest& request, const EntryFields& fields) = 0;
    // Notes a piece as going to the printer, before its page is printed, so a copy killed
    // before Append leaves it behind to be asked about. Throws qm::Error with what went wrong
    // (the piece must not print).
    virtual void Journal(const PrintRequest& request, const EntryFields& fields) {
        (void)request, (void)fields;
    }
    // Drops the note of Journal, by the request's barcode data, once the piece is logged or
    // its print refused. Throws qm::Error with what went wrong.
    virtual void Unjournal(const QString& barcodeData) { (void)barcodeData; }
    // What this log and the tables beside it know of the serials of customer ID custId (nine
    // digits). Throws std::exception with the whole message when they cannot be read: a
    // number is never handed out on a record that could not be read.
    virtual FolderSerials UsedSerials(const QString& custId) {
        (void)custId;
        return {};
    }
    // Notes a pre-print run of custId's labels with the serials first to last. Throws qm::Error
    // with what went wrong.
    virtual void RecordPrePrint(const QString& custId, const QString& first, const QString& last) {
        (void)custId, (void)first, (void)last;
    }
    // Notes that custId's serial was set back to lastUsed from highestUsed: the serials after
    // lastUsed were declared never mailed. Throws qm::Error with what went wrong (the serial
    // must then stay where it was).
    virtual void RecordSerialSetBack(const QString& custId, const QString& lastUsed,
                                     const QString& highestUsed) {
        (void)custId, (void)lastUsed, (void)highestUsed;
    }
};

// A log that keeps nothing, for a program without a mailing log table.
class NoPieceLog : public PieceLog {
public:
    void Append(const PrintRequest&, const EntryFields&) override {}
};

} // namespace qm
