// What a newcomer meets: every menu item reachable with its own Alt key, no Tab stop on a
// caption, every field captioned for a screen reader, and every window whole on a 1920x1080
// screen at 200 % scale.
#include "app/addressee_box.h"
#include "app/main_window.h"
#include "modal_script.h"
#include "test_support.h"

#include <QAbstractSpinBox>
#include <QAccessible>
#include <QAction>
#include <QComboBox>
#include <QDir>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>

namespace qm {
namespace {

// The accelerator keys of a caption: the characters after single '&'s ("&&" is a plain '&').
QString AcceleratorsOf(const QString& text) {
    QString keys;
    for (qsizetype i = 0; i + 1 < text.size(); ++i) {
        if (text[i] != QLatin1Char('&')) continue;
        if (text[i + 1] != QLatin1Char('&')) keys += text[i + 1].toUpper();
        ++i;
    }
    return keys;
}

// Faults of one menu's items, its submenus' too: an item without exactly one accelerator, or
// with the key of another item of the same menu.
void MenuFaults(const QString& path, const QList<QAction*>& items, QStringList& faults) {
    QString used;
    for (QAction* a : items) {
        if (a->isSeparator() || a->text().isEmpty()) continue;
        const QString where = path + QStringLiteral(" > ") + a->text();
        const QString keys = AcceleratorsOf(a->text());
        if (keys.size() != 1)
            faults << where + QStringLiteral(": %1 accelerators").arg(keys.size());
        else if (used.contains(keys))
            faults << where + QStringLiteral(": Alt+%1 taken").arg(keys);
        used += keys;
        if (QMenu* sub = a->menu()) MenuFaults(where, sub->actions(), faults);
    }
}

bool IsInput(const QWidget* w) {
    return qobject_cast<const QLineEdit*>(w) || qobject_cast<const QPlainTextEdit*>(w) ||
           qobject_cast<const QAbstractSpinBox*>(w) || qobject_cast<const QComboBox*>(w);
}

// The shown inputs of the window a screen reader cannot name by a caption of their own: each
// must have an accessible name, and be captioned by a shown label whose buddy it is; by its own
// accessible name where its caption is a radio button beside it or a label of another widget;
// or, the one field of a titled group without a label (the address memos), by the group's
// title, which screen readers read for it. The editors inside spin and combo boxes are their
// boxes'.
QStringList Uncaptioned(QWidget* window) {
    QList<const QWidget*> labelled;
    for (QLabel* l : window->findChildren<QLabel*>())
        if (l->buddy() && l->isVisibleTo(window) && !l->text().isEmpty()) labelled << l->buddy();
    QList<QWidget*> unlabelled;
    QStringList faults;
    for (QWidget* w : window->findChildren<QWidget*>()) {
        if (!IsInput(w) || !w->isVisibleTo(window)) continue;
        const QWidget* parent = w->parentWidget();
        if (qobject_cast<const QAbstractSpinBox*>(parent) || qobject_cast<const QComboBox*>(parent))
            continue;
        // What a screen reader says for the field.
        QAccessibleInterface* reader = QAccessible::queryAccessibleInterface(w);
        if (!reader || reader->text(QAccessible::Name).isEmpty())
            faults << QStringLiteral("%1 %2 \"%3\" has no accessible name")
                          .arg(window->windowTitle(), w->metaObject()->className(),
                               w->objectName());
        if (!labelled.contains(w) && w->accessibleName().isEmpty()) unlabelled << w;
    }
    for (QWidget* w : unlabelled) {
        const auto* group = qobject_cast<const QGroupBox*>(w->parentWidget());
        const auto sameGroup = [&](const QWidget* other) {
            return other->parentWidget() == w->parentWidget();
        };
        if (group && !group->title().isEmpty() &&
            std::count_if(unlabelled.begin(), unlabelled.end(), sameGroup) == 1)
            continue;
        faults << QStringLiteral("%1 %2 \"%3\"")
                      .arg(window->windowTitle(), w->metaObject()->className(), w->objectName());
    }
    return faults;
}

// Controls the Tab key stops on that take no input: captions, headings and frames.
QStringList CaptionTabStops(QWidget* window) {
    QStringList faults;
    for (QWidget* w : window->findChildren<QWidget*>()) {
        if (!(w->focusPolicy() & Qt::TabFocus)) continue;
        auto* group = qobject_cast<QGroupBox*>(w);
        if (qobject_cast<QLabel*>(w) || (group && !group->isCheckable()))
            faults
                << QStringLiteral("%1 \"%2\"").arg(w->metaObject()->className(), w->objectName());
    }
    return faults;
}

// A window larger than the screen, or a caption narrower or lower than its text.
QStringList DoesNotFit(QWidget* window) {
    QStringList faults;
    const QSize screen = window->screen()->availableGeometry().size();
    if (window->frameGeometry().width() > screen.width() ||
        window->frameGeometry().height() > screen.height())
        faults << QStringLiteral("%1: %2x%3 on a %4x%5 screen")
                      .arg(window->windowTitle())
                      .arg(window->frameGeometry().width())
                      .arg(window->frameGeometry().height())
                      .arg(screen.width())
                      .arg(screen.height());
    for (QLabel* l : window->findChildren<QLabel*>()) {
        if (!l->isVisibleTo(window) || l->text().isEmpty() || l->pixmap().isNull() == false)
            continue;
        const bool fits = l->wordWrap() ? l->heightForWidth(l->width()) <= l->height()
                                        : l->sizeHint().width() <= l->width() &&
                                              l->fontMetrics().height() <= l->height();
        if (!fits)
            faults
                << QStringLiteral("%1: label \"%2\" clipped").arg(window->windowTitle(), l->text());
    }
    return faults;
}

class NewcomerTest : public test::ProgramFolderTest {
protected:
    std::unique_ptr<TF_Main> Open() {
        WriteQuietSettings("SerialNum=0000041\r\n");
        auto w = std::make_unique<TF_Main>();
        w->FirstShow = false;
        w->show();
        QApplication::processEvents();
        return w;
    }

    // Opens every window the menus lead to (Qt's own file and printer dialogs aside) and hands
    // it to inspect before closing it; returns the titles of the windows inspected. The
    // pre-print's question is answered Yes to reach its dialog.
    QStringList VisitMenuWindows(TF_Main& w, const std::function<void(QWidget*)>& inspect,
                                 const QStringList& actions = {
                                     "MailerNumber1", "YourNameAddress1", "MIPrinterAlignment",
                                     "MIExtraLabel", "MIPrintBarCodes", "MIReprint", "MIDataFolder",
                                     "miMailingLog", "miFirmMailingBook", "miExportLog", "Content1",
                                     "miAbout"}) {
        QStringList titles;
        for (const QString& name : actions) {
            test::ModalScript script;
            test::ModalScript::Step step = [&](QWidget* modal) {
                auto* box = qobject_cast<QMessageBox*>(modal);
                if (box && box->button(QMessageBox::Yes)) {
                    script.Then(step);
                    box->button(QMessageBox::Yes)->click();
                    return;
                }
                titles << modal->windowTitle();
                inspect(modal);
                modal->close();
            };
            script.Then(step);
            const qsizetype seen = titles.size();
            const QWidgetList before = QApplication::topLevelWidgets();
            test::Find<QAction>(w, name.toLatin1().constData())->trigger();
            QApplication::processEvents();
            // Windows that are not modal (the log, the help) stay open beside the main window.
            for (QWidget* top : QApplication::topLevelWidgets()) {
                if (before.contains(top) || !top->isVisible()) continue;
                titles << top->windowTitle();
                inspect(top);
                top->close();
            }
            EXPECT_GT(titles.size(), seen) << name.toStdString() << " opened no window";
        }
        return titles;
    }
};

TEST_F(NewcomerTest, EveryMenuItemHasAnAcceleratorOfItsOwn) {
    auto w = Open();
    QStringList faults;
    MenuFaults(QStringLiteral("menu bar"), w->menuBar()->actions(), faults);
    EXPECT_TRUE(faults.isEmpty()) << faults.join('\n').toStdString();
    // Alt+F, E is Exit; the log commands read as the user expects.
    EXPECT_EQ(test::Find<QAction>(*w, "MIExit")->text(), "&Exit");
    EXPECT_EQ(test::Find<QAction>(*w, "TrackItem1")->text(), "&Track Item");
    EXPECT_EQ(test::Find<QAction>(*w, "miMailingLog")->text(), "Mailing &Log...");
    EXPECT_EQ(test::Find<QAction>(*w, "miFirmMailingBook")->text(), "Firm Mailing &Book...");
    EXPECT_EQ(test::Find<QAction>(*w, "miExportLog")->text(), "E&xport Log...");
}

TEST_F(NewcomerTest, EveryFieldHasACaptionAndNoCaptionIsATabStop) {
    auto w = Open();
    QStringList faults = Uncaptioned(w.get()) + CaptionTabStops(w.get());
    const QStringList titles = VisitMenuWindows(
        *w, [&](QWidget* window) { faults << Uncaptioned(window) << CaptionTabStops(window); });
    // The Mailer Number dialog for mailers with printed bar codes, too.
    test::Find<QAction>(*w, "DontPrintBarCodeMI")->trigger();
    VisitMenuWindows(*w, [&](QWidget* window) { faults << Uncaptioned(window); },
                     {"MailerNumber1"});
    EXPECT_TRUE(faults.isEmpty()) << faults.join('\n').toStdString();
    EXPECT_TRUE(titles.contains("Print Bar Code's")) << titles.join('|').toStdString();
    EXPECT_TRUE(titles.contains("Mailer Number")) << titles.join('|').toStdString();
    EXPECT_TRUE(titles.contains("Your Name and Address")) << titles.join('|').toStdString();
}

// In table mode the addressee box's captions name the address table's fields.
TEST_F(NewcomerTest, AddressTableFieldsAreCaptionedInTableMode) {
    TAddresseeBox box;
    box.show();
    for (const bool tableMode : {true, false}) {
        box.ShowTableMode(tableMode, 1.0);
        EXPECT_TRUE(Uncaptioned(&box).isEmpty())
            << tableMode << ": " << Uncaptioned(&box).join('\n').toStdString();
        EXPECT_EQ(test::Find<QLabel>(box, "lblCity")->buddy()->objectName(),
                  tableMode ? "tzeditCity" : "editCity");
    }
}

// Run by its own CTest entry with QT_SCALE_FACTOR=2 on a 1920x1080 offscreen screen.
TEST_F(NewcomerTest, EveryWindowFitsTheScreenAt200Percent) {
    if (qgetenv("QT_SCALE_FACTOR") != "2") GTEST_SKIP() << "needs QT_SCALE_FACTOR=2";
    auto w = Open();
    ASSERT_EQ(w->screen()->devicePixelRatio(), 2.0);
    ASSERT_EQ(w->screen()->size(), QSize(960, 540)) << "1920x1080 device pixels";
    QStringList faults = DoesNotFit(w.get());
    // Dialogs with a Help button are checked with their help shown, too.
    const auto check = [&](QWidget* window) {
        faults << DoesNotFit(window);
        auto* help = window->findChild<QPushButton*>(QStringLiteral("btnHelp"));
        if (!help || !help->isEnabled()) return;
        help->click();
        QApplication::processEvents();
        for (const QString& fault : DoesNotFit(window)) faults << fault + " (with help)";
    };
    const QStringList titles = VisitMenuWindows(*w, check);
    test::Find<QAction>(*w, "DontPrintBarCodeMI")->trigger();
    VisitMenuWindows(*w, check, {"MailerNumber1"});
    EXPECT_TRUE(faults.isEmpty()) << faults.join('\n').toStdString();
    EXPECT_GE(titles.size(), 10) << titles.join('|').toStdString();
}

// Writes the README's pictures of the first start (the customer-ID message and the Mailer
// Number dialog) into the folder QM_WRITE_SCREENSHOTS names; run it with QT_QPA_PLATFORM set
// to offscreen:configfile=tests/app/screen_1280x1024.json and --gtest_filter='*Screenshots*'.
TEST_F(NewcomerTest, FirstStartScreenshots) {
    const QString folder = qEnvironmentVariable("QM_WRITE_SCREENSHOTS");
    if (folder.isEmpty()) GTEST_SKIP() << "QM_WRITE_SCREENSHOTS names no folder";
    ASSERT_TRUE(QDir().mkpath(folder));
    WriteFile("quill4.ini", "[Type]\r\nCompany=Larkfield\r\nBarCodeApp=0\r\n"
                            "[YourAddress]\r\nLine1=Ann Sender\r\nCity=Dover\r\nState=DE\r\n"
                            "Zip=19901\r\n[Values]\r\nCustID=000000000\r\nSerialNum=0000041\r\n");
    const auto save = [&](QWidget* window, const char* name) {
        QApplication::processEvents();
        EXPECT_TRUE(window->grab().save(QDir(folder).filePath(QString::fromLatin1(name)), "PNG"))
            << name;
    };
    test::ModalScript script;
    script
        .Then([&](QWidget* box) {
            save(box, "first-start-message.png");
            test::AnswerBox(QMessageBox::Ok)(box);
        })
        .Then([&](QWidget* dialog) {
            save(dialog, "first-start-customer-id.png");
            dialog->close();
        });
    TF_Main w;
    w.show();
    QTRY_VERIFY_WITH_TIMEOUT(script.Done(), 8000);
    EXPECT_EQ(script.messages.value(0),
              "Enter your Customer ID: the nine digits the Postal Service gave your office for "
              "its tracking numbers.");
}

} // namespace
} // namespace qm
