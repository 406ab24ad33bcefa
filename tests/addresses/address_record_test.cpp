// An address-table record as the entry form's addressee, read straight from the table, and the
// ZIP as the masked ZIP control shows a stored one.
#include <gtest/gtest.h>

#include "addresses/address_record.h"
#include "table_test_util.h"

#include <QStringList>

#include <array>
#include <string>
#include <vector>

namespace qm::addresses {
namespace {

using qm::table::TTzDbf;

struct StoredRecord {
    std::vector<std::string> lines;
    std::string city, state, zip;
    bool deleted = false;
};

struct ShownAddressee {
    std::array<QString, 4> lines;
    QString city, state, zipText;
};

class AddressRecord : public qm::table::testing::TableTest {
protected:
    // An address table wider than the controls: City 40, State 6 and Zip 12 characters.
    std::string MakeTable(const std::vector<StoredRecord>& records) {
        const std::string path = Path("book.dbf");
        TTzDbf t("TzDbfBook");
        t.SetDbfFileName(path);
        t.SetTableLanguage(qm::table::TTableLanguage::tlOem);
        t.SetDbfFields({"Address,M,10,0", "City,C,40,0", "State,C,6,0", "Zip,C,12,0"});
        t.Open();
        for (const StoredRecord& r : records) {
            t.Insert();
            t.SetMField("Address", r.lines);
            t.SetField("City", r.city);
            t.SetField("State", r.state);
            t.SetField("Zip", r.zip);
            t.Post();
            if (r.deleted) t.Delete();
        }
        t.Close();
        return path;
    }
};

EntryFields Form() {
    EntryFields f;
    f.senderLabels = {"Acme Widgets", "100 Oak Road", "Centerville OH 45459", "", ""};
    f.addresseeLines = {"Typed", "on the", "entry", "form"};
    f.city = "Typedtown";
    f.state = "TX";
    f.zipText = "75001-    ";
    f.re = "Case 3";
    f.comment = "Second notice";
    f.postage = "          0.63";
    f.certFee = "          4.15";
    f.returnFee = "          3.35";
    f.restrictedFee = "          5.95";
    f.total = "         14.08";
    return f;
}

TEST_F(AddressRecord, EachRecordReplacesTheFormsAddresseeAsTheControlsShowIt) {
    const std::vector<StoredRecord> stored = {
        {{"Ann Able", "Able & Co", "Suite 4", "1 Elm St"}, "Akron", "OH", "44301"},
        // A fifth memo line is not shown; the ZIP+4 fills both parts.
        {{"Bob Baker", "Baker Bros", "Dept 7", "2 Oak Ave", "Fifth"}, "Boise", "ID", "83702-1234"},
        // Marked deleted: read as stored (the run decides to skip it).
        {{"Cy Cole", "3 Pine Rd"}, "Camden", "NJ", "08101", true},
        // Nothing stored.
        {{}, "", "", ""},
        // Line ends, a tab or a form feed inside memo lines are not shown; the line stays.
        {{"Dee\tDunn\n\r", "\f", "4 Elm  "}, "  Dover ", " DE", " 19901"},
        // Wider than the controls: the city is cut to 35, the state to 4 characters.
        {{"Ed Eng"}, "Saint Petersburg Beach Shores Village", "FLORID", "337061234"},
        // A hyphen before the fifth digit moves the rest to the extension.
        {{"Flo Fay"}, "Fargo", "ND", "5810-12"},
    };
    const std::vector<ShownAddressee> shown = {
        {{"Ann Able", "Able & Co", "Suite 4", "1 Elm St"}, "Akron", "OH", "44301-    "},
        {{"Bob Baker", "Baker Bros", "Dept 7", "2 Oak Ave"}, "Boise", "ID", "83702-1234"},
        {{"Cy Cole", "3 Pine Rd", "", ""}, "Camden", "NJ", "08101-    "},
        {{"", "", "", ""}, "", "", "     -    "},
        {{"DeeDunn", "", "4 Elm  ", ""}, "Dover", "DE", "19901-    "},
        {{"Ed Eng", "", "", ""}, "Saint Petersburg Beach Shores Villa", "FLOR", "33706-1234"},
        {{"Flo Fay", "", "", ""}, "Fargo", "ND", "5810 -12  "},
    };
    const std::string path = MakeTable(stored);
    TTzDbf t("TzDbfRead");
    t.SetDbfFileName(path);
    t.SetTableLanguage(qm::table::TTableLanguage::tlOem);
    t.SetReadOnly(true);
    t.Open();
    size_t i = 0;
    for (t.First(); !t.Eof(); t.Next(), ++i) {
        ASSERT_LT(i, shown.size());
        SCOPED_TRACE(testing::Message() << "record " << i + 1);
        EXPECT_EQ(t.Deleted(), stored[i].deleted);
        const EntryFields f = WithAddressee(Form(), CurrentAddressRecord(t));
        EXPECT_EQ(f.addresseeLines, shown[i].lines);
        EXPECT_EQ(f.city, shown[i].city);
        EXPECT_EQ(f.state, shown[i].state);
        EXPECT_EQ(f.zipText, shown[i].zipText);
        // The rest of the form is the form's.
        const EntryFields form = Form();
        EXPECT_EQ(f.senderLabels, form.senderLabels);
        EXPECT_EQ(f.re, form.re);
        EXPECT_EQ(f.comment, form.comment);
        EXPECT_EQ(QStringList({f.postage, f.certFee, f.returnFee, f.restrictedFee, f.total}),
                  QStringList({form.postage, form.certFee, form.returnFee, form.restrictedFee,
                               form.total}));
    }
    EXPECT_EQ(i, shown.size());
    t.Close();
}

TEST(ZipControlText, StoredZipsInTheMask) {
    const struct {
        const char* stored;
        const char* shown;
    } cases[] = {
        {"", "     -    "},
        {"44301", "44301-    "},
        {"44301-", "44301-    "},
        {"08101-2345", "08101-2345"},
        {"081012345", "08101-2345"},
        {"08101 2345", "08101- 234"},
        {"08101--2345", "08101-2345"},
        {"-2345", "     -2345"},
        {"12-34", "12   -34  "},
        {"1234567890123", "12345-6789"},
        {"ZIP 44301", " 4430-1   "},
        {"A1B2C3", "123  -    "},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ZipControlText(QString::fromLatin1(c.stored)), QString::fromLatin1(c.shown))
            << c.stored;
}

} // namespace
} // namespace qm::addresses
