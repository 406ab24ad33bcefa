#include "widgets/date_field.h"

#include "core/clock.h"
#include "core/typed_date.h"

#include <QAction>
#include <QCalendarWidget>
#include <QFrame>
#include <QStyle>
#include <QVBoxLayout>

namespace qm {

namespace {

// The form a picked day is written in; the field reads it back.
const QString kUsFormat = QStringLiteral("MM/dd/yyyy");

QString Hint() {
    return QStringLiteral("Type a date (%1), pick one, or leave empty for any date")
        .arg(TypedDateForms());
}

} // namespace

DateField::DateField(const QString& objectName, QWidget* parent) : QLineEdit(parent) {
    setObjectName(objectName);
    setPlaceholderText(QStringLiteral("any date"));
    setClearButtonEnabled(true);
    setToolTip(Hint());
    calendarAction_ =
        addAction(style()->standardIcon(QStyle::SP_ArrowDown), QLineEdit::TrailingPosition);
    calendarAction_->setObjectName(QStringLiteral("calendarAction"));
    calendarAction_->setToolTip(QStringLiteral("Pick a day"));
    connect(calendarAction_, &QAction::triggered, this, &DateField::ShowCalendar);
    const QFontMetrics metrics = fontMetrics();
    setMinimumWidth(metrics.horizontalAdvance(QStringLiteral("00/00/0000")) + 3 * metrics.height() +
                    16);
    connect(this, &QLineEdit::textChanged, this, [this] {
        if (marked_ && Problem().isEmpty()) Mark(false);
    });
    connect(this, &QLineEdit::editingFinished, this, [this] { Mark(!Problem().isEmpty()); });
}

QDate DateField::Date() const {
    return ReadTypedDate(text());
}

QString DateField::Problem() const {
    if (text().trimmed().isEmpty() || Date().isValid()) return QString();
    return QStringLiteral("\u201C%1\u201D is not a date: type %2.")
        .arg(text().trimmed(), TypedDateForms());
}

void DateField::Mark(bool on) {
    if (on == marked_) return;
    marked_ = on;
    QPalette p = palette();
    if (on) {
        p.setColor(QPalette::Base, QColor(0xff, 0xe0, 0xe0));
        setToolTip(Problem());
    } else {
        p = QPalette();
        setToolTip(Hint());
    }
    setPalette(p);
    emit markChanged();
}

void DateField::ShowCalendar() {
    auto* popup = new QFrame(this, Qt::Popup);
    popup->setAttribute(Qt::WA_DeleteOnClose);
    popup->setFrameShape(QFrame::StyledPanel);
    auto* calendar = new QCalendarWidget(popup);
    calendar->setObjectName(QStringLiteral("calendar"));
    const QDate typed = Date();
    const QDate shown = typed.isValid() ? typed : CurrentDate();
    calendar->setSelectedDate(shown);
    calendar->setCurrentPage(shown.year(), shown.month());
    auto* layout = new QVBoxLayout(popup);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(calendar);
    connect(calendar, &QCalendarWidget::clicked, this, [this, popup](const QDate& day) {
        setText(day.toString(kUsFormat));
        popup->close();
    });
    connect(calendar, &QCalendarWidget::activated, this, [this, popup](const QDate& day) {
        setText(day.toString(kUsFormat));
        popup->close();
    });
    popup->adjustSize();
    popup->move(mapToGlobal(QPoint(0, height())));
    popup->show();
    calendar->setFocus();
}

} // namespace qm
