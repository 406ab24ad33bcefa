#pragma once
// A date limit typed as text: empty means "any date"; it reads the U.S. form (MM/DD/YYYY or
// M/D/YYYY) and ISO (YYYY-MM-DD). A text that is no date is kept: when the user leaves or
// confirms it the field is marked and its tooltip says why. A clear button removes the limit,
// and the calendar button picks a day in a popup that opens at the field's date, else at
// today on the program's clock.
//
//   auto* from = new DateField(QStringLiteral("deFrom"), this);
//   connect(from, &QLineEdit::textChanged, this, [=] { Filter(from->Date()); });
#include <QDate>
#include <QLineEdit>
#include <QString>

class QAction;
class QCalendarWidget;

namespace qm {

class DateField : public QLineEdit {
    Q_OBJECT
public:
    explicit DateField(const QString& objectName, QWidget* parent = nullptr);

    // The typed date; invalid for an empty text and for a text that is no date.
    QDate Date() const;
    // Why the text is no date; empty for a date or an empty text.
    QString Problem() const;
    // True once the user left or confirmed a text that is no date, until the text changes.
    bool Marked() const { return marked_; }
    // Opens the calendar popup (the calendar button does); the popup's calendar is named
    // "calendar".
    void ShowCalendar();

signals:
    // The mark came or went.
    void markChanged();

private:
    void Mark(bool on);

    QAction* calendarAction_ = nullptr;
    bool marked_ = false;
};

} // namespace qm
