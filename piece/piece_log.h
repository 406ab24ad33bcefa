#pragma once
// Where a print run enters each printed piece: the mailing log.

#include "piece/entry_fields.h"
#include "piece/print_request.h"
#include "piece/used_serial.h"

#include <QString>

namespace qm {

class PieceLog {
public:
    virtual ~PieceLog() = default;
    // Enters one printed piece: the numbered request it was printed from and the entry fields
    // as read (the addressee lines before the city line moved up). Returns an empty text on
    // success, else what went wrong.
    virtual QString Append(const PrintRequest& request, const EntryFields& fields) = 0;
    // Notes a piece as going to the printer, before its page is printed, so a copy killed
    // before Append leaves it behind to be asked about. Returns an empty text on success, else
    // what went wrong (the piece must not print).
    virtual QString Journal(const PrintRequest& request, const EntryFields& fields) {
        (void)request, (void)fields;
        return {};
    }
    // Drops the note of Journal, by the request's barcode data, once the piece is logged or
    // its print refused. Returns an empty text on success, else what went wrong.
    virtual QString Unjournal(const QString& barcodeData) {
        (void)barcodeData;
        return {};
    }
    // What this log and the tables beside it know of the serials of customer ID custId (nine
    // digits). Throws std::exception with the whole message when they cannot be read: a
    // number is never handed out on a record that could not be read.
    virtual FolderSerials UsedSerials(const QString& custId) {
        (void)custId;
        return {};
    }
    // Notes a pre-print run of custId's labels with the serials first to last. Returns an empty
    // text on success, else what went wrong.
    virtual QString RecordPrePrint(const QString& custId, const QString& first,
                                   const QString& last) {
        (void)custId, (void)first, (void)last;
        return {};
    }
    // Notes that custId's serial was set back to lastUsed from highestUsed: the serials after
    // lastUsed were declared never mailed. Returns an empty text on success, else what went
    // wrong (the serial must then stay where it was).
    virtual QString RecordSerialSetBack(const QString& custId, const QString& lastUsed,
                                        const QString& highestUsed) {
        (void)custId, (void)lastUsed, (void)highestUsed;
        return {};
    }
    // Ends the log's use by one run; called once at the end of every run, whatever happened.
    virtual void Close() noexcept = 0;
};

// A log that keeps nothing, for a program without a mailing log table.
class NoPieceLog : public PieceLog {
public:
    QString Append(const PrintRequest&, const EntryFields&) override { return {}; }
    void Close() noexcept override {}
};

} // namespace qm
