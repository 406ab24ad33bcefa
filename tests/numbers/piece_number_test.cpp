// The number of a print request, made once: both symbols' data and the text it is named by.
#include "numbers/barcode_data.h"
#include "numbers/piece_number.h"

#include <gtest/gtest.h>

namespace qm {
namespace {

PrintRequest Piece() {
    PrintRequest r;
    r.customerId = QStringLiteral("123456789");
    r.serial = QStringLiteral("0000001");
    r.addresseeZip = QStringLiteral("62701-1234");
    r.senderZip = QStringLiteral("45459");
    r.mailerNumber = QStringLiteral("420000009214712345678900000015");
    return r;
}

TEST(NumberedRequest, BarcodeModeCarriesBothSymbolsAndTheGroupedNumber) {
    const PrintRequest r = NumberedRequest(Piece(), true);
    EXPECT_TRUE(r.barcodeMode);
    EXPECT_EQ(r.barcodeData, QStringLiteral("420627019214712345678900000015"));
    EXPECT_EQ(r.senderBarcodeData, QStringLiteral("420454599290912345678900000019"));
    EXPECT_EQ(r.numberText, QStringLiteral("9214 7123 4567 8900 0000 15"));
    EXPECT_EQ(UngroupedNumber(r.numberText), QStringLiteral("9214712345678900000015"));
    EXPECT_EQ(r.barcodeData, MailerBarcodeData(r.customerId, r.serial, r.addresseeZip));
}

TEST(NumberedRequest, PreNumberedModeCarriesTheMailerNumberAsItIs) {
    const PrintRequest r = NumberedRequest(NumberedRequest(Piece(), true), false);
    EXPECT_FALSE(r.barcodeMode);
    EXPECT_EQ(r.barcodeData, QStringLiteral("420000009214712345678900000015"));
    EXPECT_TRUE(r.senderBarcodeData.isEmpty()) << "no symbols on a pre-numbered form";
    EXPECT_EQ(r.numberText, QStringLiteral("9214 7123 4567 8900 0000 15"));

    PrintRequest shortNumber = Piece();
    shortNumber.mailerNumber = QStringLiteral("7100001");
    EXPECT_EQ(NumberedRequest(shortNumber, false).numberText, QStringLiteral("7100001"))
        << "a text too short to group is named as it is";
}

TEST(PieceNumberText, GroupsADataStringAndKeepsAShortText) {
    const struct {
        const char* data;
        const char* named;
    } cases[] = {
        {"420123459214712345678900000015", "9214 7123 4567 8900 0000 15"},
        {"4201234592147123", "9214 7123    "},
        {"42012345", "42012345"},
        {"", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(PieceNumberText(QString::fromLatin1(c.data)), QString::fromLatin1(c.named))
            << c.data;
}

} // namespace
} // namespace qm
