// Splitting an address copied to the clipboard: the lines before the last are
// the name and street lines, the last line gives city, state and ZIP code.
#pragma once

#include <QString>
#include <QStringList>
#include <optional>

namespace qm::addresses {

struct TPastedAddress {
    QStringList lines; // the address lines before the city line, at most four
    QString city;
    QString state;
    QString zip; // 12345 or 12345-6789
};

// An address read from clipboard text, or why the text holds none.
struct TPasteReading {
    std::optional<TPastedAddress> address;
    QString fault; // empty exactly when address holds a value
};

// Lines end at CR LF, LF CR, LF or CR, each pair one break. Blank lines (white
// space only) before the first line and after the last are dropped; those in
// between stay, as empty address lines. The last line must be a city line (see
// SplitCityLine); the lines before it are the address lines, of which the
// first four are kept.
//
// The text holds no address when it has no line that is not blank, or when
// its last line is no city line; the fault, a message for the user, then says
// which, quoting the line.
TPasteReading SplitPastedAddress(const QString& text);

// City, state and ZIP code of a city line ("Springfield, IL 62704"), read
// from its end: the ZIP code (5 or 9 digits, with or without the hyphen
// after the fifth; 9 digits are returned with it), before it two letters of
// the state, before those the city, which may not be empty. Blanks and commas
// separate them; at least one must stand between each two. Returns why the
// line is no city line, with city, state and zip left as they were; empty
// when they are set.
QString SplitCityLine(const QString& line, QString& city, QString& state, QString& zip);

// The memo text of the address lines: lines 1 to 3 each followed by CR LF,
// line 4 without.
QString PastedMemoText(const QStringList& lines);

} // namespace qm::addresses
