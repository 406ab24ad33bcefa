// A tracking number is never handed out twice: every piece and label printed through the print
// road with the real mailing log, its numbers decoded from the printed pages, across data
// folders that one user switches between, pre-print runs, the Mailer Number dialog and the
// spoiled-forms way down.
#include "log_test_util.h"

#include "collecting_target.h"
#include "core/data_folder.h"
#include "core/data_folder_copy.h"
#include "core/settings.h"
#include "decode.h"
#include "entry/number_commands.h"
#include "entry/print_run.h"
#include "entry/serial_mark.h"
#include "log/reprint_log.h"
#include "numbers/numbers_record.h"
#include "print/page_printer.h"

#include <deque>

namespace qm::testing {
namespace {

// The dialogs of a run, answered by script; every question is noted with its buttons.
class ScriptedDialogs : public RunDialogs {
public:
    std::deque<QString> typedSerials; // the Mailer Number dialog: the next serial typed
    std::deque<std::pair<QString, int>> prePrints; // first serial, label count
    std::deque<int> choices;
    std::deque<bool> answers;
    QStringList shown;

    bool EditNumbers(GlobalVariables& g, bool) override {
        shown << QStringLiteral("numbers ") + g.SerialNum;
        if (typedSerials.empty()) return true;
        g.SerialNum = typedSerials.front();
        typedSerials.pop_front();
        return true;
    }
    bool EditPrePrint(QString&, QString& serial, int& count) override {
        shown << QStringLiteral("preprint ") + serial;
        if (prePrints.empty()) return false;
        std::tie(serial, count) = prePrints.front();
        prePrints.pop_front();
        return true;
    }
    bool AskYesNo(const QString& question, bool) override {
        shown << QStringLiteral("ask: ") + question;
        if (answers.empty()) return true;
        const bool answer = answers.front();
        answers.pop_front();
        return answer;
    }
    void Refuse(const QString& m) override { shown << QStringLiteral("refuse: ") + m; }
    void Inform(const QString& m) override { shown << QStringLiteral("inform: ") + m; }
    void ShowError(const QString& m) override { shown << QStringLiteral("error: ") + m; }
    void Warn(const QString& m) override { shown << QStringLiteral("warn: ") + m; }
    int Choose(const QString& question, const QStringList& buttons, int) override {
        shown << QStringLiteral("choose [%1]: %2").arg(buttons.join(u'|'), question);
        if (choices.empty()) return int(buttons.size()); // Cancel
        const int answer = choices.front();
        choices.pop_front();
        return answer;
    }
    QStringList Questions() const {
        QStringList questions;
        for (const QString& s : shown)
            if (s.startsWith(QLatin1String("choose")) || s.startsWith(QLatin1String("ask")))
                questions << s;
        return questions;
    }
};

QString SerialOf(const QString& tracking) {
    return QString(tracking).remove(u' ').mid(14, 7);
}

class SerialMarkRoad : public LogTest {
protected:
    void SetUp() override {
        LogTest::SetUp();
        ASSERT_TRUE(other_.isValid());
    }
    void TearDown() override {
        SetDataFolderOverride({});
        LogTest::TearDown();
    }
    QString A() const { return dir_.path(); }
    QString B() const { return other_.path(); }

    static void WriteSettings(const QString& folder, const QString& serial) {
        QFile f(folder + QStringLiteral("/quill4.ini"));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("[Type]\r\nCompany=Larkfield\r\n[YourAddress]\r\nLine1=Acme Law\r\nCity=Peoria\r\n"
                "State=IL\r\nZip=61602\r\n[Values]\r\nCustID=123456789\r\nSerialNum=" +
                serial.toLatin1() + "\r\n");
    }
    static QString StoredSerial(const QString& folder) {
        QFile f(folder + QStringLiteral("/quill4.ini"));
        if (!f.open(QIODevice::ReadOnly)) return {};
        for (const QByteArray& line : f.readAll().split('\n'))
            if (line.startsWith("SerialNum=")) return QString::fromLatin1(line.mid(10).trimmed());
        return {};
    }
    // Starts the program on folder: its settings read as the start reads them.
    void Use(const QString& folder) {
        SetDataFolderOverride(folder);
        CreateDataSubfolders();
        g_ = GlobalVariables{};
        LoadSettings(g_);
        g_.ConfirmNumbers = false;
    }
    // One piece through the print road into the real log; its tracking number as decoded.
    QString Print(const QString& name) {
        MailingLog log;
        PagePrinter printer(target_);
        EntryFields f = LoggedPieceFields(
            {name, QStringLiteral("12 Main St"), QString(), QString()},
            QStringLiteral("Springfield"), QStringLiteral("IL"), QStringLiteral("62701"));
        const size_t before = target_.pages.size();
        const PrintOutcome o = RunSinglePrint(f, g_, printer, dialogs_, log);
        EXPECT_TRUE(o.Printed()) << o.message.toStdString() << "\n"
                                 << dialogs_.shown.join(u'\n').toStdString();
        if (target_.pages.size() != before + 1) return {};
        const QStringList found = test::TrackingNumbersOn(target_.pages.back());
        EXPECT_EQ(found.size(), 1) << found.join(u' ').toStdString();
        return found.value(0);
    }
    // Labels of a pre-print run as decoded, one per page printed.
    QStringList PrePrint(const QString& first, int count, std::deque<int> choices = {}) {
        MailingLog log;
        PagePrinter printer(target_);
        dialogs_.prePrints.push_back({first, count});
        dialogs_.choices = std::move(choices);
        const size_t before = target_.pages.size();
        RunPrePrint(g_, printer, dialogs_, log);
        QStringList labels;
        for (size_t i = before; i < target_.pages.size(); ++i)
            labels << test::TrackingNumbersOn(target_.pages[i]);
        return labels;
    }
    void MailerNumberDialog(const QString& typedNext, std::deque<int> choices,
                            std::deque<bool> answers = {}) {
        MailingLog log;
        dialogs_.typedSerials.push_back(typedNext);
        dialogs_.choices = std::move(choices);
        dialogs_.answers = std::move(answers);
        RunMailerNumberCommand(g_, dialogs_, log);
    }

    QTemporaryDir other_;
    GlobalVariables g_;
    ScriptedDialogs dialogs_;
    test::CollectingTarget target_{300, 300};
};

TEST_F(SerialMarkRoad, SwitchingBackToAFormerFolderNeverPrintsANumberTwice) {
    WriteSettings(A(), QStringLiteral("0000100"));
    Use(A());
    const QString first = Print(QStringLiteral("ALMA ONE"));
    EXPECT_EQ(SerialOf(first), QStringLiteral("0000101"));
    ASSERT_NO_THROW(CopyDataFolder(A(), B()));
    Use(B());
    const QString second = Print(QStringLiteral("ANNA BELL"));
    EXPECT_EQ(SerialOf(second), QStringLiteral("0000102"));
    // Folder A still says 0000101; the user's record knows better.
    Use(A());
    const QString third = Print(QStringLiteral("CARL DOE"));
    EXPECT_EQ(SerialOf(third), QStringLiteral("0000103"));
    EXPECT_EQ(QSet<QString>({first, second, third}).size(), 3);
    EXPECT_EQ(StoredSerial(A()), QStringLiteral("0000103"));
    EXPECT_TRUE(dialogs_.Questions().isEmpty()) << dialogs_.shown.join(u'\n').toStdString();
}

TEST_F(SerialMarkRoad, AFolderWhoseLogIsAheadOfItsSettingsContinuesAboveTheLog) {
    // A settings file restored from an old backup: the log holds pieces up to 0000200.
    Append(Piece(QStringLiteral("Old One"), QStringLiteral("62701"), QStringLiteral("0000200")));
    Append(Piece(QStringLiteral("Old Two"), QStringLiteral("62701"), QStringLiteral("0000150")));
    WriteSettings(A(), QStringLiteral("0000005"));
    Use(A());
    EXPECT_EQ(SerialOf(Print(QStringLiteral("NEW ONE"))), QStringLiteral("0000201"));
    EXPECT_EQ(SerialOf(Print(QStringLiteral("NEW TWO"))), QStringLiteral("0000202"));
    // The Mailer Number dialog proposes the next unused serial too.
    MailerNumberDialog(QStringLiteral("0000203"), {});
    EXPECT_EQ(dialogs_.shown.filter(QStringLiteral("numbers ")).last(),
              QStringLiteral("numbers 0000203"));
}

TEST_F(SerialMarkRoad, APrePrintRunFromAUsedSerialIsRefusedAndTheSerialNeverGoesDown) {
    WriteSettings(A(), QStringLiteral("0000100"));
    Use(A());
    for (int i = 1; i <= 5; ++i) Print(QStringLiteral("PIECE %1").arg(i));
    ASSERT_EQ(StoredSerial(A()), QStringLiteral("0000105"));

    // From 0000101: refused; a logged serial offers no way down, only the next unused one.
    EXPECT_EQ(PrePrint(QStringLiteral("0000101"), 2), QStringList());
    const QString refusal = SerialUsedMessage(
        QStringLiteral("0000101"),
        {QStringLiteral("0000105"), QStringLiteral("in the mailing log %1").arg(LogPath())});
    EXPECT_EQ(dialogs_.Questions().last(),
              QStringLiteral("choose [Use 0000106|Cancel]: ") + refusal);
    EXPECT_TRUE(dialogs_.shown.contains(QStringLiteral("preprint 0000106")))
        << "the dialog proposes the next unused serial";
    EXPECT_EQ(StoredSerial(A()), QStringLiteral("0000105"));

    // Taking the next unused serial prints 0000106 and 0000107.
    const QStringList labels = PrePrint(QStringLiteral("0000101"), 2, {1});
    ASSERT_EQ(labels.size(), 2);
    EXPECT_EQ(SerialOf(labels[0]), QStringLiteral("0000106"));
    EXPECT_EQ(SerialOf(labels[1]), QStringLiteral("0000107"));
    EXPECT_EQ(StoredSerial(A()), QStringLiteral("0000107"));
    EXPECT_EQ(SerialOf(Print(QStringLiteral("AFTER"))), QStringLiteral("0000108"));
}

TEST_F(SerialMarkRoad, SpoiledFormsAreTheOnlyWayDownAndAreRecorded) {
    WriteSettings(A(), QStringLiteral("0000100"));
    Use(A());
    EXPECT_EQ(SerialOf(Print(QStringLiteral("LOGGED"))), QStringLiteral("0000101"));
    ASSERT_EQ(PrePrint(QStringLiteral("0000102"), 10).size(), 10); // 0000102 to 0000111
    ASSERT_EQ(StoredSerial(A()), QStringLiteral("0000111"));

    // The forms went through the printer blank. Asked twice; No at the second changes nothing.
    MailerNumberDialog(QStringLiteral("0000104"), {2}, {false});
    const QStringList questions = dialogs_.Questions();
    ASSERT_GE(questions.size(), 2);
    EXPECT_TRUE(questions[questions.size() - 2].startsWith(QStringLiteral("choose [Use 0000112|") +
                                                           NeverMailedButton() +
                                                           QStringLiteral("|Cancel]: ")))
        << questions.join(u'\n').toStdString();
    EXPECT_EQ(questions.last(),
              QStringLiteral("ask: ") +
                  NeverMailedQuestion(QStringLiteral("0000104"), QStringLiteral("0000111")));
    EXPECT_EQ(StoredSerial(A()), QStringLiteral("0000111"));

    MailerNumberDialog(QStringLiteral("0000104"), {2}, {true});
    EXPECT_EQ(StoredSerial(A()), QStringLiteral("0000103"));
    // Another dBase reader finds the step down, with who did it.
    const QStringList reprints = XBaseDump(ReprintTablePath());
    ASSERT_FALSE(reprints.isEmpty());
    EXPECT_TRUE(reprints.last().contains(QStringLiteral("Serial set back from 0000111 by ")))
        << reprints.join(u'\n').toStdString();
    EXPECT_TRUE(reprints.last().contains(QStringLiteral("9214 7123 4567 8900 0010 3")))
        << reprints.last().toStdString();
    EXPECT_EQ(SerialOf(Print(QStringLiteral("REUSED FORM"))), QStringLiteral("0000104"));

    // Below the log there is no way down: 0000101 was mailed.
    MailerNumberDialog(QStringLiteral("0000101"), {});
    EXPECT_TRUE(
        dialogs_.Questions().last().startsWith(QStringLiteral("choose [Use 0000105|Cancel]")))
        << dialogs_.Questions().last().toStdString();
    EXPECT_EQ(StoredSerial(A()), QStringLiteral("0000104"));
}

} // namespace
} // namespace qm::testing
