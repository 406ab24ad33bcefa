// Options, Data Folder...: the choice of another data folder, the copy into an empty one,
// the restart prompt, and the refusals while the folder is fixed for the run.
#include "app/data_folder_dialog.h"
#include "app/data_folder_start.h"
#include "app/main_window.h"
#include "app/window_dialogs.h"
#include "collecting_target.h"
#include "core/data_folder.h"
#include "core/ini_profile.h"
#include "core/settings.h"
#include "decode.h"
#include "entry/print_run.h"
#include "log/log_table.h"
#include "modal_script.h"
#include "print/page_printer.h"
#include "table/engine_error.h"
#include "test_support.h"

#include <QAction>
#include <QDir>
#include <QLineEdit>
#include <QPushButton>

#include <gtest/gtest.h>

namespace qm {
namespace {

using test::AnswerBox;
using test::ModalScript;

class DataFolderCommand : public test::ProgramFolderTest {
protected:
    void SetUp() override {
        test::ProgramFolderTest::SetUp();
        ASSERT_TRUE(config_.isValid() && target_.isValid());
        oldConfig_ = qgetenv("XDG_CONFIG_HOME");
        qputenv("XDG_CONFIG_HOME", config_.path().toLocal8Bit());
        SetDataFolderOverride(dir_.path(), DataFolderSource::Default);
        RequestRestart(false);
    }
    void TearDown() override {
        RequestRestart(false);
        qputenv("XDG_CONFIG_HOME", oldConfig_);
        test::ProgramFolderTest::TearDown();
    }
    std::unique_ptr<TF_Main> Open() {
        WriteQuietSettings("SerialNum=0000077\r\n");
        QDir(dir_.path()).mkpath("Reports");
        WriteFile("Reports/report3.dbf.keep", "the log's own bytes");
        auto w = std::make_unique<TF_Main>();
        w->show();
        QApplication::processEvents();
        return w;
    }
    static ModalScript::Step Choose(const QString& folder) {
        return [folder](QWidget* w) {
            ASSERT_EQ(w->objectName(), "F_DataFolder");
            w->findChild<QLineEdit*>("editFolder")->setText(folder);
            w->findChild<QPushButton*>("btnOK")->click();
        };
    }
    void Trigger(TF_Main& w) {
        w.findChild<QAction*>("MIDataFolder")->trigger();
        QApplication::processEvents();
    }
    std::optional<QString> Kept() const {
        const std::optional<QByteArray> kept = ReadChosenDataFolder(DataFolderConfigPath());
        if (!kept) return std::nullopt;
        return QFile::decodeName(*kept);
    }
    QStringList TargetEntries() const {
        QStringList entries =
            QDir(target_.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot);
        entries.sort();
        return entries;
    }

    QTemporaryDir config_, target_;
    QByteArray oldConfig_;
};

TEST_F(DataFolderCommand, AnEmptyFolderTakesACopyAndTheProgramStartsAgain) {
    auto w = Open();
    ASSERT_EQ(DataFolderConfigPath(), config_.filePath("quillmark/quillmark.conf"));
    ModalScript script;
    script.Then(Choose(target_.path()))
        .Then(AnswerBox(QMessageBox::Yes)) // copy?
        .Then(AnswerBox(QMessageBox::Yes)) // restart?
        .Then(AnswerBox(QMessageBox::Ok)); // copied
    Trigger(*w);
    ASSERT_TRUE(script.Done()) << script.messages.join('\n').toStdString();
    ASSERT_EQ(script.messages.size(), 3);
    EXPECT_TRUE(script.messages[0].contains(target_.path()));
    EXPECT_TRUE(script.messages[0].contains(QDir::cleanPath(dir_.path())));
    EXPECT_TRUE(script.messages[2].contains(QDir::cleanPath(dir_.path())))
        << "the old folder is named: " << script.messages[2].toStdString();

    EXPECT_EQ(Kept(), target_.path());
    EXPECT_TRUE(RestartRequested());
    EXPECT_FALSE(w->isVisible()) << "the window closed for the restart";
    const QDir t(target_.path());
    EXPECT_EQ(TargetEntries(), QStringList({"Addresses", "Reports", "quill4.ini"}));
    QFile copied(t.filePath("Reports/report3.dbf.keep"));
    ASSERT_TRUE(copied.open(QIODevice::ReadOnly));
    EXPECT_EQ(copied.readAll(), "the log's own bytes");
    QFile ini(t.filePath("quill4.ini"));
    ASSERT_TRUE(ini.open(QIODevice::ReadOnly));
    EXPECT_TRUE(ini.readAll().contains("SerialNum=0000077"));
    EXPECT_TRUE(QFileInfo::exists(PathOf("quill4.ini"))) << "the old folder is left";
}

TEST_F(DataFolderCommand, NoRestartKeepsEverythingAsItWas) {
    auto w = Open();
    ModalScript script;
    script.Then(Choose(target_.path()))
        .Then(AnswerBox(QMessageBox::Yes)) // copy?
        .Then(AnswerBox(QMessageBox::No)); // restart?
    Trigger(*w);
    EXPECT_TRUE(script.Done());
    EXPECT_EQ(Kept(), std::nullopt);
    EXPECT_FALSE(RestartRequested());
    EXPECT_TRUE(w->isVisible());
    EXPECT_TRUE(TargetEntries().isEmpty()) << "nothing copied before the restart is agreed";
}

TEST_F(DataFolderCommand, AFolderWithDataIsUsedAsItIs) {
    QFile theirs(QDir(target_.path()).filePath("quill4.ini"));
    ASSERT_TRUE(theirs.open(QIODevice::WriteOnly));
    theirs.write("[Values]\r\nSerialNum=0000500\r\n");
    theirs.close();
    auto w = Open();
    ModalScript script;
    script.Then(Choose(target_.path())).Then(AnswerBox(QMessageBox::Yes)); // restart?
    Trigger(*w);
    EXPECT_TRUE(script.Done());
    ASSERT_EQ(script.messages.size(), 1);
    EXPECT_TRUE(script.messages[0].contains("Restart now?"));
    EXPECT_EQ(Kept(), target_.path());
    EXPECT_TRUE(RestartRequested());
    EXPECT_EQ(TargetEntries(), QStringList{"quill4.ini"});
    ASSERT_TRUE(theirs.open(QIODevice::ReadOnly));
    EXPECT_EQ(theirs.readAll(), "[Values]\r\nSerialNum=0000500\r\n")
        << "the shared settings are not overwritten by this copy's";
}

TEST_F(DataFolderCommand, AFolderThatIsMissingOrFullOfOtherThingsIsRefusedOrAsked) {
    auto w = Open();
    {
        ModalScript script;
        script.Then(Choose(target_.filePath("missing"))).Then(AnswerBox(QMessageBox::Ok));
        Trigger(*w);
        ASSERT_TRUE(script.Done());
        EXPECT_TRUE(script.messages.value(0).contains("does not exist"));
    }
    {
        QFile other(target_.filePath("holiday.jpg"));
        ASSERT_TRUE(other.open(QIODevice::WriteOnly));
        other.close();
        ModalScript script;
        script.Then(Choose(target_.path())).Then(AnswerBox(QMessageBox::Cancel));
        Trigger(*w);
        ASSERT_TRUE(script.Done());
        EXPECT_TRUE(script.messages.value(0).contains("holds no Quillmark settings"));
    }
    EXPECT_EQ(Kept(), std::nullopt);
    EXPECT_FALSE(RestartRequested());
}

// Without quill4.ini the folder would start at serial 0000000 with no customer ID: the copy
// is offered as for an empty folder, and the files the folder holds stay.
TEST_F(DataFolderCommand, AFolderWithFilesButNoSettingsIsOfferedTheCopy) {
    const QDir t(target_.path());
    ASSERT_TRUE(t.mkpath("Reports"));
    for (const char* name : {"holiday.jpg", "Reports/report3.dbf.keep"}) {
        QFile f(t.filePath(name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("theirs");
    }
    auto w = Open();
    ModalScript script;
    script.Then(Choose(target_.path()))
        .Then(AnswerBox(QMessageBox::Yes)) // copy?
        .Then(AnswerBox(QMessageBox::Yes)) // restart?
        .Then(AnswerBox(QMessageBox::Ok)); // copied
    Trigger(*w);
    ASSERT_TRUE(script.Done()) << script.messages.join('\n').toStdString();
    EXPECT_TRUE(script.messages[0].contains("holds no Quillmark settings (quill4.ini). Copy"))
        << script.messages[0].toStdString();
    EXPECT_TRUE(script.messages[2].contains("Reports/report3.dbf.keep"))
        << "the file kept is named: " << script.messages[2].toStdString();
    EXPECT_EQ(Kept(), target_.path());
    QFile ini(t.filePath("quill4.ini"));
    ASSERT_TRUE(ini.open(QIODevice::ReadOnly));
    const QByteArray copied = ini.readAll();
    EXPECT_TRUE(copied.contains("SerialNum=0000077") && copied.contains("CustID=123456789"));
    QFile theirs(t.filePath("Reports/report3.dbf.keep"));
    ASSERT_TRUE(theirs.open(QIODevice::ReadOnly));
    EXPECT_EQ(theirs.readAll(), "theirs");
}

// A former data folder whose settings are behind the numbers used since: they are shown
// before anything changes, and after the switch the folder prints above them.
TEST_F(DataFolderCommand, AFolderThatWouldPrintUsedNumbersAgainShowsThemFirst) {
    const QDir t(target_.path());
    auto writeTheirs = [&] {
        QFile f(t.filePath("quill4.ini"));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("[Type]\r\nCompany=Larkfield\r\nBarCodeApp=0\r\n[YourAddress]\r\nLine1=Ann "
                "Sender\r\nCity=Dover\r\nState=DE\r\nZip=19901\r\n[Values]\r\n"
                "CustID=123456789\r\nSerialNum=0000050\r\n");
    };
    writeTheirs();
    auto theirSerial = [&] {
        return IniProfile::Load(t.filePath("quill4.ini")).Value("Values", "SerialNum");
    };
    auto w = Open();
    const QString question =
        "Serial 0000051 was already used (last used: 0000077, in the settings " +
        QDir::cleanPath(dir_.path()) +
        "/quill4.ini). Numbers printed twice are one proof for two pieces.\n\nThe settings in " +
        target_.path() +
        " would print serials 0000051 to 0000077 again for customer ID 123456789. Quillmark "
        "continues there at serial 0000078 instead.\n\nUse the folder " +
        target_.path() + "?";
    {
        ModalScript script;
        script.Then(Choose(target_.path())).Then(AnswerBox(QMessageBox::No));
        Trigger(*w);
        ASSERT_TRUE(script.Done());
        EXPECT_EQ(script.messages.value(0), question);
        EXPECT_EQ(theirSerial(), "0000050") << "nothing changed";
        EXPECT_EQ(Kept(), std::nullopt);
    }
    {
        ModalScript script;
        script.Then(Choose(target_.path()))
            .Then(AnswerBox(QMessageBox::Yes))  // use it?
            .Then(AnswerBox(QMessageBox::Yes)); // restart?
        Trigger(*w);
        ASSERT_TRUE(script.Done());
        EXPECT_EQ(script.messages.value(0), question);
        EXPECT_EQ(Kept(), target_.path());
        EXPECT_EQ(theirSerial(), "0000077");
    }
    // After the restart the folder prints above the numbers used.
    table::SetErrorMode(table::TErrorMode::Exception);
    SetDataFolderOverride(target_.path(), DataFolderSource::Chosen);
    CreateDataSubfolders();
    Globals() = GlobalVariables{};
    LoadSettings(Globals());
    Globals().ConfirmNumbers = false;
    test::CollectingTarget page;
    PagePrinter printer(page);
    WindowDialogs dialogs(nullptr);
    MailingLog log;
    EntryFields piece;
    piece.addresseeLines = {"CARL DOE", "1 Elm St", {}, {}};
    piece.city = "Springfield";
    piece.state = "IL";
    piece.zipText = "62701";
    piece.postage = "1.35";
    piece.certFee = "4.40";
    piece.total = "5.75";
    const PrintOutcome printed = RunSinglePrint(piece, Globals(), printer, dialogs, log);
    ASSERT_TRUE(printed.Printed()) << printed.message.toStdString();
    ASSERT_EQ(page.pages.size(), 1u);
    const QStringList numbers = test::TrackingNumbersOn(page.pages[0]);
    ASSERT_EQ(numbers.size(), 1);
    EXPECT_EQ(numbers[0].mid(14, 7), "0000078");
}

// The folder typed or browsed to is kept as it is named: a blank at either end is part of it.
TEST_F(DataFolderCommand, ANameWithBlanksAtItsEndsIsKeptAsItIs) {
    auto w = Open();
    for (const char* name : {" leading", "trailing ", " both "}) {
        SCOPED_TRACE(name);
        const QString folder = target_.filePath(QString::fromLatin1(name));
        ASSERT_TRUE(QDir().mkdir(folder));
        QFile theirs(QDir(folder).filePath("quill4.ini"));
        ASSERT_TRUE(theirs.open(QIODevice::WriteOnly));
        theirs.close();
        ModalScript script;
        script.Then(Choose(folder)).Then(AnswerBox(QMessageBox::No)); // restart?
        Trigger(*w);
        ASSERT_TRUE(script.Done()) << script.messages.join('\n').toStdString();
        EXPECT_TRUE(script.messages.value(0).contains(folder + QStringLiteral(". Restart now?")))
            << script.messages.value(0).toStdString();
    }
    ModalScript script;
    const QString last = target_.filePath(QStringLiteral(" both "));
    script.Then(Choose(last)).Then(AnswerBox(QMessageBox::Yes));
    Trigger(*w);
    ASSERT_TRUE(script.Done());
    EXPECT_EQ(Kept(), last);
    EXPECT_TRUE(RestartRequested());
}

TEST_F(DataFolderCommand, AFolderFixedForTheRunIsOnlyShown) {
    auto w = Open();
    for (const auto& [source, text] :
         {std::pair{DataFolderSource::BesideProgram, "beside the program"},
          std::pair{DataFolderSource::CommandLine, "--folder"}}) {
        SetDataFolderOverride(dir_.path(), source);
        ModalScript script;
        script.Then(AnswerBox(QMessageBox::Ok));
        Trigger(*w);
        ASSERT_TRUE(script.Done());
        EXPECT_TRUE(script.messages.value(0).contains(QString::fromLatin1(text)))
            << script.messages.value(0).toStdString();
        EXPECT_TRUE(script.messages.value(0).contains(QDir::cleanPath(dir_.path())));
    }
    EXPECT_EQ(Kept(), std::nullopt);
}

} // namespace
} // namespace qm
