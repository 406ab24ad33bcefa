// Pasting an address: clipboard texts and what reaches the address fields.
#include <gtest/gtest.h>

#include "addresses/paste_address.h"

namespace qm::addresses {
namespace {

struct PasteCase {
    const char* what;
    QString clip;
    bool filled;
    QStringList lines;
    QString city, state, zip;
};

void ExpectPasted(const PasteCase& c) {
    SCOPED_TRACE(c.what);
    const TPasteReading got = SplitPastedAddress(c.clip);
    ASSERT_EQ(got.address.has_value(), c.filled) << got.fault.toStdString();
    EXPECT_EQ(got.fault.isEmpty(), c.filled);
    if (!got.address) return;
    EXPECT_EQ(got.address->lines, c.lines);
    EXPECT_EQ(got.address->city, c.city);
    EXPECT_EQ(got.address->state, c.state);
    EXPECT_EQ(got.address->zip, c.zip);
}

TEST(Paste, ClipboardTexts) {
    const PasteCase cases[] = {
        {"three lines, no end",
         "John Smith\r\n12 Main St\r\nSpringfield, IL 62704",
         true,
         {"John Smith", "12 Main St"},
         "Springfield",
         "IL",
         "62704"},
        {"LF CR separators",
         "A\n\rB\n\rDover, DE 19901\n\r",
         true,
         {"A", "B"},
         "Dover",
         "DE",
         "19901"},
        {"ZIP+4",
         "A\r\nSpringfield, IL   62704-1234",
         true,
         {"A"},
         "Springfield",
         "IL",
         "62704-1234"},
        {"blanks after the ZIP", "A\r\nDover, DE 19901  ", true, {"A"}, "Dover", "DE", "19901"},
        {"lone LF, no end: a line break",
         "A\nDover, DE 19901",
         true,
         {"A"},
         "Dover",
         "DE",
         "19901"},
        {"LF at the end", "A\nDover, DE 19901\n", true, {"A"}, "Dover", "DE", "19901"},
        {"CR at the end", "Dover, DE 19901\r", true, {}, "Dover", "DE", "19901"},
        {"empty line kept",
         "A\r\n\r\nB\r\nDover, DE 19901",
         true,
         {"A", "", "B"},
         "Dover",
         "DE",
         "19901"},
        {"blank lines before and after dropped",
         "\n  \nA\nB\nDover, DE 19901\n\n \t\n",
         true,
         {"A", "B"},
         "Dover",
         "DE",
         "19901"},
        {"single line", "Dover, DE 19901", true, {}, "Dover", "DE", "19901"},
        {"six address lines, four used",
         "1\r\n2\r\n3\r\n4\r\n5\r\n6\r\nDover, DE 19901",
         true,
         {"1", "2", "3", "4"},
         "Dover",
         "DE",
         "19901"},
        {"nine digits without the hyphen",
         "A\nDover DE 199011234",
         true,
         {"A"},
         "Dover",
         "DE",
         "19901-1234"},
        {"commas and blanks around the state",
         "A\nSt. Paul ,MN,55101",
         true,
         {"A"},
         "St. Paul",
         "MN",
         "55101"},
        {"a comma in the city stays",
         "A\nAkron, Ohio, OH 44301",
         true,
         {"A"},
         "Akron, Ohio",
         "OH",
         "44301"},
        // Cannot be read: nothing of the fields changes.
        {"blanks and commas before the state", ", IL 62704", false, {}, "", "", ""},
        {"only blanks before the ZIP", "   62704", false, {}, "", "", ""},
        {"short line", "IL", false, {}, "", "", ""},
        {"empty", "", false, {}, "", "", ""},
        {"line breaks only", "\r\n\n\r", false, {}, "", "", ""},
    };
    for (const PasteCase& c : cases) ExpectPasted(c);
}

// Linux programs end lines with LF, Windows programs with CR LF, old Mac programs with CR: each
// gives the same address, with or without a break after the last line.
TEST(Paste, EveryKindOfLineBreakGivesTheSameAddress) {
    const QStringList address = {"John Smith", "Smith & Sons", "12 Main St",
                                 "Springfield, IL 62704-1234"};
    for (const char* br : {"\r\n", "\n", "\r", "\n\r"}) {
        for (const char* end : {"", "\r\n", "\n", "\r", "\n\n", "\r\n\r\n"}) {
            const QString clip = address.join(QString::fromLatin1(br)) + QString::fromLatin1(end);
            const PasteCase c{"", clip, true, address.mid(0, 3), "Springfield", "IL", "62704-1234"};
            SCOPED_TRACE(clip.toStdString());
            ExpectPasted(c);
        }
    }
}

// The ZIP code is taken from the end of the line, the state before it, the city before that:
// a hyphen in the city is no ZIP+4 hyphen.
TEST(Paste, HyphenatedCities) {
    const PasteCase cases[] = {
        {"hyphen in the city",
         "A\r\nWilkes-Barre, PA 18701",
         true,
         {"A"},
         "Wilkes-Barre",
         "PA",
         "18701"},
        {"hyphen and comma",
         "A\nWINSTON-SALEM, NC 27101",
         true,
         {"A"},
         "WINSTON-SALEM",
         "NC",
         "27101"},
        {"hyphen, ZIP+4, no comma",
         "A\nWILKES-BARRE PA 18701-1234",
         true,
         {"A"},
         "WILKES-BARRE",
         "PA",
         "18701-1234"},
        {"two hyphens",
         "A\r\nSedro-Woolley-East, WA 98284",
         true,
         {"A"},
         "Sedro-Woolley-East",
         "WA",
         "98284"},
        {"hyphen in the city, nine digits",
         "A\rWilkes-Barre, PA 187011234",
         true,
         {"A"},
         "Wilkes-Barre",
         "PA",
         "18701-1234"},
    };
    for (const PasteCase& c : cases) ExpectPasted(c);
}

TEST(Paste, CityLineFaultsNameTheLine) {
    struct Fault {
        QString clip;
        const char* says;
    };
    const Fault faults[] = {
        {"", "no text"},
        {" \r\n\t\n", "no text"},
        {"John Smith", "\"John Smith\", does not end with a ZIP code"},
        {"A\nWINSTON-SALEM, NC", "\"WINSTON-SALEM, NC\", does not end with a ZIP code"},
        {"A\nDover, DE 1990", "\"Dover, DE 1990\", does not end with a ZIP code"},
        {"A\nDover, DE 19901-12", "does not end with a ZIP code"},
        {"A\nDover, DE 1990112", "does not end with a ZIP code"},
        {"A\nDover, DE19901", "has no two-letter state"},
        {"A\nDover, Delaware 19901", "has no two-letter state"},
        {"A\nDover, D3 19901", "has no two-letter state"},
        {"A\nDE 19901", "has no city"},
        {"A\n, DE 19901", "has no city"},
    };
    for (const Fault& f : faults) {
        SCOPED_TRACE(f.clip.toStdString());
        const TPasteReading got = SplitPastedAddress(f.clip);
        EXPECT_FALSE(got.address.has_value());
        EXPECT_TRUE(got.fault.contains(QString::fromLatin1(f.says))) << got.fault.toStdString();
    }
    // A long last line is shortened in the message.
    const TPasteReading got = SplitPastedAddress(QString(5000, u'x'));
    EXPECT_TRUE(got.fault.contains(QString(60, u'x') + "...")) << got.fault.toStdString();
    EXPECT_FALSE(got.fault.contains(QString(61, u'x'))) << got.fault.toStdString();
}

TEST(Paste, CityLineAlone) {
    QString city = "kept", state = "kept", zip = "kept";
    EXPECT_EQ(SplitCityLine("  Wilkes-Barre,  PA 18701-1234 ", city, state, zip), QString());
    EXPECT_EQ(QStringList({city, state, zip}), QStringList({"Wilkes-Barre", "PA", "18701-1234"}));
    // A line that is not a city line leaves the fields as they were.
    city = state = zip = "kept";
    EXPECT_FALSE(SplitCityLine("Wilkes-Barre PA", city, state, zip).isEmpty());
    EXPECT_EQ(QStringList({city, state, zip}), QStringList({"kept", "kept", "kept"}));
}

TEST(Paste, MemoText) {
    EXPECT_EQ(PastedMemoText({}), "");
    EXPECT_EQ(PastedMemoText({"a"}), "a\r\n");
    EXPECT_EQ(PastedMemoText({"a", "b", "c"}), "a\r\nb\r\nc\r\n");
    EXPECT_EQ(PastedMemoText({"a", "b", "c", "d"}), "a\r\nb\r\nc\r\nd");
    EXPECT_EQ(PastedMemoText({"a", "b", "c", "d", "e"}), "a\r\nb\r\nc\r\nd");
}

} // namespace
} // namespace qm::addresses
