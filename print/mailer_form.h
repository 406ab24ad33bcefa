#pragma once
// The mailer form: where each block of the printed mailer stands and the area it may take, in
// inches from the paper's left and top edges before the alignment moves it. The mailer, its
// symbols and the alignment test page read their places here.
//
// Texts are drawn turned by 180 degrees: a line drawn at (x, y) runs from x toward the left
// edge and stands above y. Texts turned by 270 degrees run from y toward the bottom edge.

#include <array>

namespace qm::mailer_form {

struct Place {
    double x, y;
};

// Five lines, one below the other, all drawn at x.
struct FiveLines {
    double x;
    std::array<double, 5> ys;
};

// The letter-size sheet and the outer quarter inch office printers lose.
inline constexpr double kPaperHeight = 11.0;
inline constexpr double kInkMargin = 0.25;

// The height of a line of the turned blocks.
inline constexpr double kLineHeight = 0.13;

// The mailer's face (OCR face, 10 point, turned by 180 degrees).
inline constexpr FiveLines kSender{7.5, {4.65, 4.5, 4.35, 4.2, 4.05}};
inline constexpr Place kRe{7.5, 3.95};
inline constexpr FiveLines kSenderReceiptCard{7.55, {3.0, 2.85, 2.7, 2.55, 2.4}};
inline constexpr FiveLines kAddressee{7.1, {6.7, 6.55, 6.4, 6.25, 6.1}};
inline constexpr FiveLines kAddresseeReceiptCard{7.55, {2.0, 1.85, 1.7, 1.55, 1.4}};
inline constexpr FiveLines kExtraLabel{2.8, {6.6, 6.45, 6.3, 6.15, 6.0}};
// The width each of those blocks may take toward the left edge.
inline constexpr double kFaceBlockWidth = 2.4;

// The side strip (OCR face, 10 point, turned by 270 degrees): the sender's five lines side by
// side, then RE and Comment, all starting at kSideY.
inline constexpr std::array<double, 5> kSenderSideXs{4.3, 4.15, 4.0, 3.85, 3.7};
inline constexpr double kReSideX = 8.21;
inline constexpr double kCommentSideX = 8.06;
inline constexpr double kSideY = 3.8;

// The sender's receipt (base face, 6 point, turned by 180 degrees): sender's first line, RE and
// Comment; the addressee; the four fees, their captions at kReceiptX and their amounts ending
// at kAmountsEndX.
inline constexpr double kReceiptX = 1.45;
inline constexpr std::array<double, 3> kReceiptTopYs{2.88, 2.78, 2.68};
inline constexpr FiveLines kReceiptAddressee{kReceiptX, {2.13, 2.03, 1.93, 1.83, 1.73}};
inline constexpr std::array<double, 4> kFeeYs{1.43, 1.33, 1.23, 1.13};
inline constexpr double kAmountsEndX = 0.3;
inline constexpr double kReceiptWidth = 1.1;
inline constexpr double kFeesWidth = 1.15;

// The receipt's captions (base face, bold, 8 point, turned by 180 degrees); the total's
// amount ends at kAmountsEndX on the TOTAL line.
inline constexpr Place kReceiptCaption{1.3, 3.3};
inline constexpr Place kFromCaption{1.4, 3.02};
inline constexpr Place kSendToCaption{1.4, 2.28};
inline constexpr Place kFeesCaption{1.4, 1.58};
inline constexpr Place kTotalCaption{1.4, 0.98};
inline constexpr Place kPostmarkCaption{1.4, 0.78};

// The GS1-128 symbols: their top-left corners and the areas they may take.
inline constexpr Place kTrackingSymbol{0.62, 4.1};
inline constexpr Place kSenderSymbol{4.7, 5.0};
inline constexpr Place kSenderShortSymbol{5.2, 0.8};
inline constexpr double kSymbolWidth = 2.5;
inline constexpr double kSymbolHeight = 0.6;
inline constexpr double kShortSymbolHeight = 0.3;

// The POSTNET symbols of the ZIP codes: a five-digit ZIP starts further right than a longer one.
struct ZipSymbolPlace {
    double fiveDigitX, longerX, y;
};
inline constexpr ZipSymbolPlace kSenderZipSymbol{5.3, 4.5, 3.55};
inline constexpr ZipSymbolPlace kExtraLabelZipSymbol{1.08, 0.15, 5.63};
inline constexpr double kZipSymbolWidth = 1.2;
inline constexpr double kZipSymbolHeight = 0.15;

// The tracking numbers as a person reads them, beside the symbols.
struct NumberPlace {
    bool withAddresseeZip; // else the number with the sender's ZIP
    bool ocrFace;          // else the base face
    int pointSize;
    int angle; // tenths of a degree
    Place at;
};
inline constexpr std::array<NumberPlace, 7> kNumbers{{
    {true, true, 11, 1800, {3.08, 4.02}},
    {false, true, 11, 1800, {7.2, 4.92}},
    {false, true, 10, 1800, {7.6, 0.78}},
    {true, true, 10, 1800, {7.7, 0.45}},
    {true, true, 10, 2700, {7.91, 3.8}},
    {true, true, 8, 2700, {8.1, 1.46}},
    {true, false, 6, 1800, {1.47, 3.17}},
}};

} // namespace qm::mailer_form
