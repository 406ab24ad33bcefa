// The user's record of the serials handed out: where it lives, what it keeps across changes,
// the wrap, and the refusals of a record that cannot be trusted.
#include "core/error.h"
#include "numbers/numbers_record.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cstdlib>
#include <unistd.h>

namespace qm {
namespace {

class NumbersRecordTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(dir_.isValid()); }
    QString Path() const { return dir_.filePath("state/quillmark/numbers"); }
    QByteArray Text() const {
        QFile f(Path());
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    void Write(const QByteArray& text) {
        QDir().mkpath(QFileInfo(Path()).absolutePath());
        QFile f(Path());
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(text);
    }
    QTemporaryDir dir_;
};

TEST_F(NumbersRecordTest, LivesInTheStateHome) {
    const QByteArray old = qgetenv("XDG_STATE_HOME");
    qputenv("XDG_STATE_HOME", QFile::encodeName(dir_.filePath("state")));
    EXPECT_EQ(NumbersRecordPath(), Path());
    qputenv("XDG_STATE_HOME", "relative/state"); // not absolute: ignored
    EXPECT_EQ(NumbersRecordPath(), QDir::homePath() + "/.local/state/quillmark/numbers");
    qputenv("XDG_STATE_HOME", old);
}

TEST_F(NumbersRecordTest, KeepsTheHighestSerialPerCustomerIdAndItsFolder) {
    const QString folder = QStringLiteral("/srv/office share/data 100%/");
    {
        NumbersRecord record(Path());
        record.Raise("12-345-6789", "0000105", folder, false);
        record.Raise("123456789", "0000101", "/elsewhere/", false); // lower: kept as it was
        record.Raise("987654321", "0000007", "/b/", false);
        record.Raise("00000000x", "0000001", "/b/", false); // no customer ID: never recorded
        record.Save();
    }
    EXPECT_TRUE(QFileInfo(QFileInfo(Path()).absolutePath()).permissions() ==
                (QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadUser |
                 QFile::WriteUser | QFile::ExeUser))
        << "the user's own folder";
    const NumbersRecord again(Path());
    EXPECT_EQ(again.Of("123456789").serial, "0000105");
    EXPECT_EQ(again.Of("123456789").folder, folder) << Text().toStdString();
    EXPECT_EQ(again.Of("987654321").serial, "0000007");
    EXPECT_EQ(again.Of("000000000").serial, QString());
}

TEST_F(NumbersRecordTest, AWrapIsCountedAndASetBackLowers) {
    {
        NumbersRecord record(Path());
        record.Raise("123456789", "9999999", "/a/", false);
        record.Raise("123456789", "0000001", "/a/", true);
        record.Save();
    }
    {
        NumbersRecord record(Path());
        EXPECT_EQ(record.Of("123456789").serial, "0000001");
        EXPECT_EQ(record.Of("123456789").wraps, 1);
        record.Raise("123456789", "0000040", "/a/", false);
        record.SetBack("123456789", "0000030", "/a/");
        record.Save();
    }
    const NumbersRecord record(Path());
    EXPECT_EQ(record.Of("123456789").serial, "0000030");
    EXPECT_EQ(record.Of("123456789").wraps, 1);
}

// A record that cannot be read protects nothing: it stops the numbering with a message
// naming the file and the line, and is never written over.
TEST_F(NumbersRecordTest, ADamagedRecordIsRefusedAndLeftAsItIs) {
    struct Case {
        const char* text;
        const char* says;
    };
    for (const Case& c : {Case{"123456789 0000105\n", "line 1 has no four fields"},
                          Case{"# note\n123456789 105 0 /a/\n", "line 2 is not"},
                          Case{"12345 0000105 0 /a/\n", "line 1 is not"},
                          Case{"123456789 0000105 -1 /a/\n", "line 1 is not"}}) {
        Write(c.text);
        try {
            NumbersRecord record(Path());
            ADD_FAILURE() << "read: " << c.text;
        } catch (const Error& e) {
            EXPECT_NE(std::string(e.what()).find(Path().toStdString()), std::string::npos);
            EXPECT_NE(std::string(e.what()).find(c.says), std::string::npos) << e.what();
        }
        EXPECT_EQ(Text(), c.text);
    }
}

TEST_F(NumbersRecordTest, ALinkInItsPlaceIsNeitherReadNorFollowed) {
    const QString elsewhere = dir_.filePath("elsewhere");
    QFile target(elsewhere);
    ASSERT_TRUE(target.open(QIODevice::WriteOnly));
    target.write("123456789 0000900 0 /a/\n");
    target.close();
    QDir().mkpath(QFileInfo(Path()).absolutePath());
    ASSERT_EQ(
        ::symlink(QFile::encodeName(elsewhere).constData(), QFile::encodeName(Path()).constData()),
        0);
    EXPECT_THROW(NumbersRecord record(Path()), Error);
    ASSERT_TRUE(target.open(QIODevice::ReadOnly));
    EXPECT_EQ(target.readAll(), "123456789 0000900 0 /a/\n");
}

} // namespace
} // namespace qm
