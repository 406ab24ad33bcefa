// The address-table record as the mass print reads it from the table matches what the bound
// controls show for it: a memo that does not wrap, the city and state edits and the masked ZIP
// edit, each given the record's field as the window's mapper gives it.
#include <gtest/gtest.h>

#include "addresses/address_book_texts.h"
#include "addresses/address_record.h"
#include "widgets/memo_lines.h"
#include "widgets/zip_edit.h"

#include <QLineEdit>
#include <QPlainTextEdit>

#include <string>
#include <vector>

namespace qm {
namespace {

using addresses::TAddressRecord;

TEST(AddressControls, ARecordReadsAsTheControlsShowIt) {
    QPlainTextEdit memo;
    memo.setLineWrapMode(QPlainTextEdit::NoWrap);
    QLineEdit city, state, zip;
    city.setMaxLength(addresses::kCityControlLength);
    state.setMaxLength(addresses::kStateControlLength);
    SetupZipEdit(&zip);

    const QString superscriptTwo = QStringLiteral("\u00b2"), half = QStringLiteral("\u00bd");
    const QString noBreak = QStringLiteral("\u00a0"), softHyphen = QStringLiteral("\u00ad");
    const QString arabicThree = QStringLiteral("\u0663");
    const std::vector<TAddressRecord> records = {
        {{"Ann Able", "Able & Co", "Suite 4", "1 Elm St"}, "Akron", "OH", "44301"},
        {{"Bob Baker", "Dept 7", "2 Oak Ave", "Floor 3", "Fifth", "Sixth"},
         "Boise",
         "ID",
         "83702-1234"},
        {{}, "", "", ""},
        {{"\t\x0c", "Dee\tDunn\n\r", "  4 Elm  "}, "  Dover ", " DE ", "   19901   "},
        {{"Ed Eng"}, "Saint Petersburg Beach Shores Village Green", "FLORIDA", "337061234"},
        {{"Flo"}, "Fargo", "ND", "5810-12"},
        {{"Gus"}, "Gary", "IN", "-4640"},
        {{"Hal"}, "Hilo", "HI", "96720--1234"},
        {{"Ida"}, "Iola", "KS", "ZIP 66749 USA"},
        {{"Jo"}, "Joplin", "MO", "64801 1234"},
        {{"Kit"}, "Kent", "OH", QStringLiteral("4424") + superscriptTwo + half},
        {{"Lu"}, "Lodi", "CA", QStringLiteral("95") + arabicThree + QStringLiteral("40")},
        {{"Mo"},
         noBreak + QStringLiteral("Macon") + noBreak,
         "GA",
         QStringLiteral("31201") + softHyphen + QStringLiteral("0001")},
        {{"Ned"}, "Nome", "AK", "-"},
        {{"Olga"}, "Ogden", "UT", "8440112345678"},
    };
    for (const TAddressRecord& r : records) {
        SCOPED_TRACE(r.zip.toStdString());
        // As the window's mapper fills the controls.
        memo.setPlainText(addresses::MemoControlText(r.lines));
        city.setText(r.city.trimmed());
        state.setText(r.state.trimmed());
        zip.setText(r.zip.trimmed());

        const EntryFields f = addresses::WithAddressee({}, r);
        for (int line = 1; line <= 4; ++line)
            EXPECT_EQ(f.addresseeLines[size_t(line - 1)], DisplayedLineAt(&memo, line))
                << "line " << line;
        EXPECT_EQ(f.city, city.text());
        EXPECT_EQ(f.state, state.text());
        EXPECT_EQ(f.zipText, ZipEditText(&zip));
    }
}

} // namespace
} // namespace qm
