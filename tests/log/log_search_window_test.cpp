// The Mailing Log window: search by name, tracking number, city and ZIP, a date range, the
// orders, the commands on the selected piece and the re-read when another copy logs a piece.
#include "log_test_util.h"
#include "modal_script.h"
#include "test_support.h"

#include "core/mailer_proof.h"
#include "core/program_folder.h"
#include "log/log_commands.h"
#include "log/log_search.h"
#include "log/ui/log_window.h"
#include "table/tzdbf.h"
#include "widgets/date_field.h"

#include <cerrno>
#include <cstring>
#include <sys/mount.h>
#include <unistd.h>

#include <QAction>
#include <QApplication>
#include <QCalendarWidget>
#include <QComboBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QSignalSpy>
#include <QTableView>
#include <QTest>
#include <QToolButton>

namespace qm::testing {
namespace {

using qm::test::Find;
using qm::test::OnNextModal;

class MailingLogWindowTest : public LogTest {
protected:
    void SetUp() override {
        LogTest::SetUp();
        SetProgramFolderOverride(dir_.path());
        // Three pieces on three days: Adams (oldest), Brown, Carter (newest).
        SetDay(2008, 3, 3);
        adams_ =
            Piece(QStringLiteral("Alice Adams"), QStringLiteral("62701"), QStringLiteral("1111"));
        Append(adams_);
        SetDay(2008, 3, 4);
        brown_ =
            Piece(QStringLiteral("Bob Brown"), QStringLiteral("10001"), QStringLiteral("2222"));
        brown_.city = QStringLiteral("New York");
        Append(brown_);
        SetDay(2008, 3, 5);
        carter_ =
            Piece(QStringLiteral("Carol Carter"), QStringLiteral("60601"), QStringLiteral("3333"));
        carter_.city = QStringLiteral("Chicago");
        Append(carter_);
    }
    void TearDown() override {
        SetProgramFolderOverride(QString());
        LogTest::TearDown();
    }

    // The first addressee line of each shown row, top to bottom.
    static QStringList Names(LogWindow& w) {
        auto* view = Find<QTableView>(w, "tvLog");
        QStringList names;
        for (int row = 0; row < view->model()->rowCount(); ++row)
            names << view->model()->index(row, 0).data().toString().trimmed();
        return names;
    }
    static void Select(LogWindow& w, const QString& name) {
        auto* view = Find<QTableView>(w, "tvLog");
        for (int row = 0; row < view->model()->rowCount(); ++row)
            if (view->model()->index(row, 0).data().toString().trimmed() == name) {
                view->selectRow(row);
                return;
            }
        FAIL() << "no row for " << name.toStdString();
    }

    LogEntry adams_, brown_, carter_;
};

TEST_F(MailingLogWindowTest, SearchFindsAPieceByEachKeyAsTyped) {
    LogWindow w(LogTablePath());
    auto* search = Find<QLineEdit>(w, "leLogSearch");
    const QString grouped = brown_.mailernum;
    ASSERT_TRUE(grouped.contains(u' '));
    const QString bare = UngroupedNumber(grouped);
    const struct {
        QString typed;
        QStringList shown;
    } cases[] = {
        {QString(), {"Carol Carter", "Bob Brown", "Alice Adams"}},
        {QStringLiteral("brown"), {"Bob Brown"}},
        {QStringLiteral("CAROL"), {"Carol Carter"}},
        {grouped, {"Bob Brown"}},
        {bare, {"Bob Brown"}},
        {grouped.left(12), {"Carol Carter", "Bob Brown", "Alice Adams"}}, // a prefix all share
        {bare.right(8), {"Bob Brown"}},                                   // a partial number
        {grouped.right(9), {"Bob Brown"}},                                // partial with its blanks
        {QStringLiteral("new york"), {"Bob Brown"}},
        {QStringLiteral("Chic"), {"Carol Carter"}},
        {QStringLiteral("62701"), {"Alice Adams"}},
        {QStringLiteral("606"), {"Carol Carter"}},
        {QStringLiteral("nobody"), {}},
    };
    for (const auto& c : cases) {
        search->setText(c.typed);
        EXPECT_EQ(Names(w), c.shown) << c.typed.toStdString();
    }
}

// From and To start empty ("any date") and read typed U.S. and ISO dates; the clear button
// removes a limit.
TEST_F(MailingLogWindowTest, TypedDatesLimitThePiecesAndTheClearButtonRemovesTheLimit) {
    LogWindow w(LogTablePath());
    auto* from = Find<DateField>(w, "deLogFrom");
    auto* to = Find<DateField>(w, "deLogTo");
    EXPECT_EQ(from->text(), QString());
    EXPECT_EQ(to->text(), QString());
    EXPECT_EQ(Names(w), (QStringList{"Carol Carter", "Bob Brown", "Alice Adams"}));
    const struct {
        QString from, to;
        QStringList shown;
    } cases[] = {
        {QStringLiteral("03/04/2008"), QString(), {"Carol Carter", "Bob Brown"}},
        {QStringLiteral("3/4/2008"), QStringLiteral("3/4/2008"), {"Bob Brown"}},
        {QStringLiteral("2008-03-04"), QStringLiteral("2008-03-05"), {"Carol Carter", "Bob Brown"}},
        {QString(), QStringLiteral("2008-03-04"), {"Bob Brown", "Alice Adams"}},
        {QStringLiteral("03/06/2008"), QString(), {}},
    };
    for (const auto& c : cases) {
        for (auto [field, text] : {std::pair{from, c.from}, std::pair{to, c.to}}) {
            field->clear();
            QTest::keyClicks(field, text);
            QTest::keyClick(field, Qt::Key_Return);
            EXPECT_EQ(field->text(), text);
        }
        EXPECT_EQ(Names(w), c.shown) << c.from.toStdString() << " to " << c.to.toStdString();
    }
    // The clear buttons take both limits away.
    for (DateField* field : {from, to}) {
        QToolButton* clear = nullptr;
        for (auto* button : field->findChildren<QToolButton*>())
            if (button->defaultAction() &&
                button->defaultAction()->objectName() == QStringLiteral("_q_qlineeditclearaction"))
                clear = button;
        ASSERT_NE(clear, nullptr);
        clear->click();
        EXPECT_EQ(field->text(), QString());
    }
    EXPECT_EQ(Names(w), (QStringList{"Carol Carter", "Bob Brown", "Alice Adams"}));
    to->setText(QStringLiteral("2008-03-04"));
    Find<QLineEdit>(w, "leLogSearch")->setText(QStringLiteral("Carter"));
    EXPECT_EQ(Names(w), QStringList());
}

// A typed text that is no date stays as typed; on Return the field is marked and the status
// line and the tooltip say why, until the text is a date again.
TEST_F(MailingLogWindowTest, ATextThatIsNoDateIsKeptAndSaid) {
    LogWindow w(LogTablePath());
    auto* from = Find<DateField>(w, "deLogFrom");
    auto* status = Find<QLabel>(w, "lblLogStatus");
    for (const QString& typed : {QStringLiteral("12/45/2026"), QStringLiteral("yesterday"),
                                 QStringLiteral("2026-3-4"), QStringLiteral("13/12/2026")}) {
        from->clear();
        QTest::keyClicks(from, typed);
        QTest::keyClick(from, Qt::Key_Return);
        EXPECT_EQ(from->text(), typed);
        const QString why = QStringLiteral("From: \u201C") + typed +
                            QStringLiteral("\u201D is not a date: type MM/DD/YYYY or YYYY-MM-DD.");
        EXPECT_EQ(status->text(), QStringLiteral("3 pieces shown. ") + why);
        EXPECT_TRUE(from->toolTip().contains(typed)) << from->toolTip().toStdString();
    }
    from->setText(QStringLiteral("12/12/2008"));
    EXPECT_EQ(status->text(), QStringLiteral("0 pieces shown"));
    EXPECT_FALSE(from->toolTip().contains(QStringLiteral("12/12")));
}

// The calendar opens at today on the program's clock, and a day picked there is the limit.
TEST_F(MailingLogWindowTest, CalendarOpensAtTodayAndPicksTheLimit) {
    SetDay(2009, 7, 14);
    LogWindow w(LogTablePath());
    w.show();
    auto* to = Find<DateField>(w, "deLogTo");
    to->findChild<QAction*>(QStringLiteral("calendarAction"))->trigger();
    QWidget* popup = QApplication::activePopupWidget();
    ASSERT_NE(popup, nullptr);
    auto* calendar = popup->findChild<QCalendarWidget*>(QStringLiteral("calendar"));
    ASSERT_NE(calendar, nullptr);
    EXPECT_EQ(calendar->selectedDate(), QDate(2009, 7, 14));
    EXPECT_EQ(calendar->yearShown(), 2009);
    EXPECT_EQ(calendar->monthShown(), 7);
    calendar->setSelectedDate(QDate(2008, 3, 4));
    QTest::keyClick(calendar->focusWidget() ? calendar->focusWidget() : calendar, Qt::Key_Return);
    EXPECT_EQ(QApplication::activePopupWidget(), nullptr);
    EXPECT_EQ(to->text(), QStringLiteral("03/04/2008"));
    EXPECT_EQ(Names(w), (QStringList{"Bob Brown", "Alice Adams"}));
    // Opened again, it shows the field's day.
    to->ShowCalendar();
    popup = QApplication::activePopupWidget();
    ASSERT_NE(popup, nullptr);
    EXPECT_EQ(popup->findChild<QCalendarWidget*>()->selectedDate(), QDate(2008, 3, 4));
    popup->close();
}

TEST_F(MailingLogWindowTest, StatusLineCountsThePiecesShown) {
    LogWindow w(LogTablePath());
    auto* status = Find<QLabel>(w, "lblLogStatus");
    auto* search = Find<QLineEdit>(w, "leLogSearch");
    const struct {
        const char* typed;
        const char* said;
    } cases[] = {{"", "3 pieces shown"}, {"brown", "1 piece shown"}, {"nobody", "0 pieces shown"}};
    for (const auto& c : cases) {
        search->setText(QString::fromLatin1(c.typed));
        EXPECT_EQ(status->text(), QString::fromLatin1(c.said)) << c.typed;
    }
}

TEST_F(MailingLogWindowTest, EscapeAndCloseCloseTheWindow) {
    for (const bool escape : {true, false}) {
        QPointer<LogWindow> w = new LogWindow(LogTablePath());
        w->show();
        auto* search = Find<QLineEdit>(*w, "leLogSearch");
        search->setFocus();
        if (escape)
            QTest::keyClick(search, Qt::Key_Escape);
        else
            Find<QPushButton>(*w, "btnClose")->click();
        EXPECT_FALSE(w && w->isVisible()) << (escape ? "Escape" : "Close");
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_TRUE(w.isNull());
        delete w.data(); // a window left open would keep the log from the next test
    }
}

TEST_F(MailingLogWindowTest, NewestFirstAndTheReportsOrdersLeaveDeletedPiecesOut) {
    // A fourth piece on the first day, deleted: never shown.
    SetDay(2008, 3, 3);
    Append(Piece(QStringLiteral("Dan Deleted"), QStringLiteral("00001"), QStringLiteral("4444")));
    {
        auto log = MakeLogTable(LogPath());
        log->Open();
        log->SetRecNo(4);
        log->Delete();
        log->Close();
    }
    LogWindow w(LogTablePath());
    auto* order = Find<QComboBox>(w, "cbLogOrder");
    const struct {
        int combo;
        QStringList shown;
    } cases[] = {
        {0, {"Carol Carter", "Bob Brown", "Alice Adams"}}, // newest first
        {1, {"Alice Adams", "Bob Brown", "Carol Carter"}}, // mailer number (serials ascend)
        {2, {"Alice Adams", "Bob Brown", "Carol Carter"}}, // name
        {3, {"Alice Adams", "Bob Brown", "Carol Carter"}}, // date
        {4, {"Bob Brown", "Carol Carter", "Alice Adams"}}, // ZIP 10001, 60601, 62701
    };
    for (const auto& c : cases) {
        order->setCurrentIndex(c.combo);
        EXPECT_EQ(Names(w), c.shown) << "order " << c.combo;
    }
    // A click on a column heading of an order chooses it; a second click goes back to newest
    // first.
    auto* view = Find<QTableView>(w, "tvLog");
    int zipColumn = -1;
    for (int c = 0; c < view->model()->columnCount(); ++c)
        if (view->model()->headerData(c, Qt::Horizontal).toString().toUpper() == "ZIP")
            zipColumn = c;
    ASSERT_GE(zipColumn, 0);
    order->setCurrentIndex(0);
    emit view->horizontalHeader()->sectionClicked(zipColumn);
    EXPECT_EQ(order->currentIndex(), 4);
    EXPECT_EQ(Names(w), cases[4].shown);
    emit view->horizontalHeader()->sectionClicked(zipColumn);
    EXPECT_EQ(Names(w), cases[0].shown);
}

TEST_F(MailingLogWindowTest, OpenProofOpensThePiecesPdfOrNamesTheMissingPath) {
    LogWindow w(LogTablePath());
    QList<QUrl> opened;
    w.SetUrlOpener([&](const QUrl& url) {
        opened << url;
        return true;
    });
    Select(w, QStringLiteral("Bob Brown"));
    const QString proof = MailerProofPath(brown_.mailernum, QDate(2008, 3, 4));
    EXPECT_TRUE(proof.endsWith(QStringLiteral("Reports/Mailers/2008/03/") +
                               UngroupedNumber(brown_.mailernum) + QStringLiteral(".pdf")));

    QString warned;
    OnNextModal([&](QWidget* modal) {
        if (auto* box = qobject_cast<QMessageBox*>(modal)) warned = box->text();
        modal->close();
    });
    Find<QPushButton>(w, "btnOpenProof")->click();
    EXPECT_TRUE(opened.isEmpty());
    EXPECT_TRUE(warned.contains(proof)) << warned.toStdString();

    ASSERT_TRUE(QDir().mkpath(QFileInfo(proof).path()));
    QFile file(proof);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("%PDF-1.4\n");
    file.close();
    Find<QPushButton>(w, "btnOpenProof")->click();
    ASSERT_EQ(opened.size(), 1);
    EXPECT_EQ(opened[0], QUrl::fromLocalFile(proof));
}

TEST_F(MailingLogWindowTest, TrackAndReprintCarryTheSelectedNumber) {
    LogWindow w(LogTablePath());
    QList<QUrl> opened;
    w.SetUrlOpener([&](const QUrl& url) {
        opened << url;
        return true;
    });
    QSignalSpy reprint(&w, &LogWindow::reprintRequested);
    EXPECT_FALSE(Find<QPushButton>(w, "btnTrack")->isEnabled()); // nothing selected
    Select(w, QStringLiteral("Carol Carter"));
    Find<QPushButton>(w, "btnTrack")->click();
    ASSERT_EQ(opened.size(), 1);
    EXPECT_EQ(opened[0].host(), QStringLiteral("tools.usps.com"));
    EXPECT_TRUE(opened[0].query().endsWith(UngroupedNumber(carter_.mailernum)))
        << opened[0].toString().toStdString();
    Find<QPushButton>(w, "btnReprint")->click();
    ASSERT_EQ(reprint.size(), 1);
    EXPECT_EQ(reprint[0][0].toString(), carter_.mailernum);
}

// The window lists what a damaged log holds and names the damage in its title until the log is
// sound again.
TEST_F(MailingLogWindowTest, ADamagedLogIsNamedInTheTitle) {
    LogWindow w(LogTablePath());
    EXPECT_EQ(w.windowTitle(), QStringLiteral("Mailing Log"));

    QFile file(LogPath());
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    const QByteArray sound = file.readAll();
    const int headerLength = uchar(sound[8]) | uchar(sound[9]) << 8;
    const int recordLength = uchar(sound[10]) | uchar(sound[11]) << 8;
    ASSERT_TRUE(file.seek(headerLength + 2 * recordLength + 1)); // record 3's first name byte
    ASSERT_EQ(file.write("\x81"), 1);                            // u umlaut in code page 437
    ASSERT_TRUE(file.seek(4));
    ASSERT_EQ(file.write("\x05"), 1); // the header counts 5 records
    file.flush();
    file.setFileTime(QDateTime::currentDateTime().addSecs(5), QFileDevice::FileModificationTime);
    file.close();
    EXPECT_TRUE(w.RefreshIfChanged());
    EXPECT_EQ(w.windowTitle(), QStringLiteral("Mailing Log - The mailing log ") + LogTablePath() +
                                   QStringLiteral(" is damaged: record 4 is missing: the header "
                                                  "counts 5 records, the file holds 3 records."));
    EXPECT_EQ(w.ShownRows(), 3);
    // The stored byte reads through the log's code page, as the report shows it.
    Find<QLineEdit>(w, "leLogSearch")->setText(QStringLiteral("\u00FCarol"));
    EXPECT_EQ(Names(w), QStringList{QStringLiteral("\u00FCarol Carter")});

    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(sound);
    file.flush();
    file.setFileTime(QDateTime::currentDateTime().addSecs(10), QFileDevice::FileModificationTime);
    file.close();
    EXPECT_TRUE(w.RefreshIfChanged());
    EXPECT_EQ(w.windowTitle(), QStringLiteral("Mailing Log"));
}

// A log on a file system mounted read-only (an archive share): the window lists it, and the
// report of the same process reads it beside the window.
TEST_F(MailingLogWindowTest, ALogOnAReadOnlyFileSystemIsShown) {
    if (::geteuid() != 0) GTEST_SKIP() << "mounting needs root";
    const QByteArray folder = QFile::encodeName(QFileInfo(LogPath()).absolutePath());
    ASSERT_EQ(::mount(folder.constData(), folder.constData(), nullptr, MS_BIND, nullptr), 0)
        << std::strerror(errno);
    struct Unmount {
        QByteArray folder;
        ~Unmount() { ::umount2(folder.constData(), MNT_DETACH); }
    } unmount{folder};
    ASSERT_EQ(
        ::mount(nullptr, folder.constData(), nullptr, MS_REMOUNT | MS_BIND | MS_RDONLY, nullptr), 0)
        << std::strerror(errno);

    LogWindow w(LogTablePath());
    EXPECT_EQ(w.windowTitle(), QStringLiteral("Mailing Log"));
    EXPECT_EQ(w.ShownRows(), 3);
    ScriptedUi ui;
    ui.exportFile = File(QStringLiteral("beside.csv"));
    RunExportLog(ui, LogTablePath());
    EXPECT_TRUE(ui.errors.isEmpty()) << ui.errors.join(u'\n').toStdString();
    EXPECT_TRUE(QFile::exists(ui.exportFile));
}

TEST_F(MailingLogWindowTest, APieceAnotherCopyLogsAppears) {
    LogWindow w(LogTablePath());
    Find<QLineEdit>(w, "leLogSearch")->setText(QStringLiteral("Z-1"));
    EXPECT_EQ(Names(w), QStringList());
    EXPECT_FALSE(w.RefreshIfChanged()); // nothing changed: no re-read

    QProcess other;
    other.start(QStringLiteral(QM_LOG_APPEND_HELPER),
                {LogPath(), QStringLiteral("1"), QStringLiteral("Z")});
    ASSERT_TRUE(other.waitForStarted());
    other.write("go\n");
    other.closeWriteChannel();
    ASSERT_TRUE(other.waitForFinished(60000));
    ASSERT_EQ(other.exitCode(), 0) << other.readAllStandardError().toStdString();

    EXPECT_TRUE(w.RefreshIfChanged());
    EXPECT_EQ(Names(w), QStringList{QStringLiteral("Z-1")});
    Find<QLineEdit>(w, "leLogSearch")->clear();
    EXPECT_EQ(Names(w).value(0), QStringLiteral("Z-1")); // the helper's piece is dated today
    EXPECT_EQ(w.ShownRows(), 4);
}

// The visual order's headings of the view.
QStringList Headings(QTableView* view) {
    QStringList headings;
    QHeaderView* header = view->horizontalHeader();
    for (int visual = 0; visual < header->count(); ++visual)
        headings
            << view->model()->headerData(header->logicalIndex(visual), Qt::Horizontal).toString();
    return headings;
}

int ColumnOf(QTableView* view, const QString& heading) {
    for (int c = 0; c < view->model()->columnCount(); ++c)
        if (view->model()->headerData(c, Qt::Horizontal).toString() == heading) return c;
    return -1;
}

// Twelve pieces, some with addressee lines as long as the log keeps them.
class MailingLogLayoutTest : public LogTest {
protected:
    void SetUp() override {
        LogTest::SetUp();
        SetProgramFolderOverride(dir_.path());
        const QString names[] = {QStringLiteral("Maximilian Featherstonehaugh"),
                                 QStringLiteral("Wolfgang Wiedemann-Wassermann"),
                                 QStringLiteral("Alice Adams"),
                                 QStringLiteral("Bartholomew J. Worthington III"),
                                 QStringLiteral("Bob Brown"),
                                 QStringLiteral("Christina Montgomery-Smythe"),
                                 QStringLiteral("Dan Diaz"),
                                 QStringLiteral("Evangeline Quackenbush-Oyelowo"),
                                 QStringLiteral("Fay Fox"),
                                 QStringLiteral("Gregory Hollingsworth & Assoc."),
                                 QStringLiteral("Hal Hu"),
                                 QStringLiteral("Isabella Rodriguez-Castellanos")};
        const char* cities[] = {"Springfield", "New York", "Chicago", "San Francisco"};
        const char* states[] = {"IL", "NY", "IL", "CA"};
        int serial = 101;
        for (int i = 0; i < 12; ++i) {
            SetDay(2026, 12, 1 + i);
            LogEntry e =
                Piece(names[i], QString::number(10001 + 5317 * i), QString::number(serial++));
            e.city = QString::fromLatin1(cities[i % 4]);
            e.state = QString::fromLatin1(states[i % 4]);
            e.comments = i % 3 == 0 ? QStringLiteral("Notice of lease renewal") : QString();
            Append(e);
        }
        SetDay(2026, 12, 12);
    }
    void TearDown() override {
        SetProgramFolderOverride(QString());
        LogTest::TearDown();
    }
};

// Headings in words, the tracking number first; at the default size the widest tracking number
// and first addressee line stand whole inside the view.
TEST_F(MailingLogLayoutTest, HeadingsInWordsAndTheNumberAndAddresseeWholeAtTheDefaultSize) {
    LogWindow w(LogTablePath());
    w.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
    EXPECT_EQ(w.width(), 900);
    auto* view = Find<QTableView>(w, "tvLog");
    const QStringList headings = Headings(view);
    EXPECT_EQ(headings.mid(0, 7), (QStringList{"Tracking Number", "Date", "Addressee", "City",
                                               "State", "ZIP", "Total"}))
        << headings.join(u'|').toStdString();
    for (const QString& h : headings) // no field names such as SENTNAME1
        EXPECT_TRUE(h == QStringLiteral("ZIP") || h != h.toUpper()) << h.toStdString();
    EXPECT_EQ(view->model()->rowCount(), 12);
    for (const QString& heading :
         {QStringLiteral("Tracking Number"), QStringLiteral("Addressee")}) {
        const int column = ColumnOf(view, heading);
        ASSERT_GE(column, 0) << heading.toStdString();
        int widest = 0;
        for (int row = 0; row < view->model()->rowCount(); ++row)
            widest = std::max(widest, view->fontMetrics().horizontalAdvance(
                                          view->model()->index(row, column).data().toString()));
        EXPECT_GE(view->columnWidth(column), widest) << heading.toStdString();
        const int left = view->columnViewportPosition(column);
        EXPECT_GE(left, 0) << heading.toStdString();
        EXPECT_LE(left + view->columnWidth(column), view->viewport()->width())
            << heading.toStdString();
    }
}

// A width the user gives a column is the column's width in the next window.
TEST_F(MailingLogLayoutTest, ColumnWidthsTheUserSetsAreRemembered) {
    int number = -1, city = -1;
    {
        auto* w = new LogWindow(LogTablePath());
        w->show();
        auto* view = Find<QTableView>(*w, "tvLog");
        number = ColumnOf(view, QStringLiteral("Tracking Number"));
        city = ColumnOf(view, QStringLiteral("City"));
        EXPECT_EQ(view->horizontalHeader()->sectionResizeMode(city), QHeaderView::Interactive);
        view->horizontalHeader()->resizeSection(city, 211);
        auto* search = Find<QLineEdit>(*w, "leLogSearch");
        search->setText(QStringLiteral("Adams")); // a new query keeps the widths
        search->clear();
        EXPECT_EQ(view->columnWidth(city), 211);
        ASSERT_TRUE(w->close());
    }
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    LogWindow again(LogTablePath());
    auto* view = Find<QTableView>(again, "tvLog");
    EXPECT_EQ(view->columnWidth(city), 211);
    EXPECT_GT(view->columnWidth(number), 100);
    EXPECT_EQ(Headings(view).value(0), QStringLiteral("Tracking Number"));
}

// Writes docs/screenshots/mailing-log.png when QM_WRITE_SCREENSHOTS is set; run on a
// 1280x1024 screen:
//   QM_WRITE_SCREENSHOTS=1 QT_QPA_PLATFORM=offscreen:configfile=tests/log/screen-1280x1024.json
//   build/bin/test_log --gtest_filter=MailingLogLayoutTest.Screenshot
TEST_F(MailingLogLayoutTest, Screenshot) {
    if (qEnvironmentVariableIsEmpty("QM_WRITE_SCREENSHOTS"))
        GTEST_SKIP() << "QM_WRITE_SCREENSHOTS is not set";
    ASSERT_EQ(QApplication::primaryScreen()->size(), QSize(1280, 1024));
    LogWindow w(LogTablePath());
    w.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
    const QString png = QStringLiteral(QM_SOURCE_DIR "/docs/screenshots/mailing-log.png");
    ASSERT_TRUE(QDir().mkpath(QFileInfo(png).path()));
    // A palette of 256 colours keeps the file small; the window uses far fewer.
    const QImage shot = w.grab().toImage().convertToFormat(QImage::Format_Indexed8,
                                                           Qt::ThresholdDither | Qt::AutoColor);
    ASSERT_TRUE(shot.save(png, "PNG", 9)) << png.toStdString();
}

TEST(LogSearch, QueryReadsNumbersWithOrWithoutBlanks) {
    EXPECT_EQ(LogQuery::Of(QStringLiteral(" 9214 8901 ")).digits, "92148901");
    EXPECT_EQ(LogQuery::Of(QStringLiteral("92148901")).digits, "92148901");
    EXPECT_EQ(LogQuery::Of(QStringLiteral("9214 Main")).digits, "");
    EXPECT_EQ(LogQuery::Of(QStringLiteral("smith")).text, "SMITH");
}

} // namespace
} // namespace qm::testing
