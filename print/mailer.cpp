#include "print/mailer.h"

#include "numbers/barcode_data.h"
#include "print/mailer_barcodes.h"
#include "print/mailer_form.h"
#include "print/page_target.h"
#include "print/print_page.h"

#include <QStringList>

#include <algorithm>

namespace qm {

namespace {

const QString kOcrFace = QStringLiteral("OCR A Extended");

using namespace mailer_form;

// Fonts of the form: the face's blocks, the side strip, the receipt's texts and its captions.
enum class FormFont { FaceOcr, SideOcr, Receipt, ReceiptCaption };

void SelectFont(PrintPage& page, FormFont font) {
    switch (font) {
    case FormFont::FaceOcr:
        page.SetFontSize(10);
        page.SetRotatedFont(1800, kOcrFace);
        break;
    case FormFont::SideOcr:
        page.SetFontSize(10);
        page.SetRotatedFont(2700, kOcrFace);
        break;
    case FormFont::Receipt:
        page.RestoreBaseFont();
        page.SetFontSize(6);
        page.SetRotatedFont(1800, page.Metrics().baseFace);
        break;
    case FormFont::ReceiptCaption:
        page.RestoreBaseFont();
        page.SetFontBold(true);
        page.SetFontSize(8);
        page.SetRotatedFont(1800, page.Metrics().baseFace);
        break;
    }
}

void Text(PrintPage& page, double x, double y, const QString& text) {
    page.TextOut(page.InchToDotX(x), page.InchToDotY(y), text);
}

void Text(PrintPage& page, Place at, const QString& text) {
    Text(page, at.x, at.y, text);
}

// Turned by 180 degrees, a text drawn at x = end + width ends at `end`.
void TextEndingAt(PrintPage& page, double endX, double y, const QString& text) {
    const int32_t w = page.TextWidth(text);
    page.TextOut(w + page.InchToDotX(endX), page.InchToDotY(y), text);
}

// Narrows the font until the widest text fits `room` dots (the size as set when it fits).
void FitFont(PrintPage& page, const QStringList& texts, int32_t room) {
    page.SetFontScale(1.0);
    const auto widest = [&] {
        int32_t w = 0;
        for (const QString& t : texts) w = std::max(w, page.TextWidth(t));
        return w;
    };
    int32_t w = widest();
    if (w <= room || room <= 0) return;
    double scale = double(room) / double(w);
    for (;;) {
        page.SetFontScale(scale);
        if (widest() <= room || scale < 0.1) return;
        scale *= 0.97;
    }
}

// Lines drawn turned by 180 degrees at x run toward the left edge; the block's font is
// narrowed when its widest line would reach into the margin.
void FitTowardLeftEdge(PrintPage& page, double x, const QStringList& texts) {
    FitFont(page, texts, page.InchToDotX(x) - page.InchToDotX(kInkMargin));
}

using Block = std::array<QString, 5>;

QStringList BlockTexts(const Block& lines, bool upper) {
    QStringList texts;
    for (const QString& s : lines) texts << (upper ? UpperLetters(s) : s);
    return texts;
}

// Five lines of a block, one below the other.
void Lines(PrintPage& page, const Block& lines, const FiveLines& place, bool upper) {
    const QStringList texts = BlockTexts(lines, upper);
    FitTowardLeftEdge(page, place.x, texts);
    for (int i = 0; i < 5; ++i) Text(page, place.x, place.ys[size_t(i)], texts[i]);
    page.SetFontScale(1.0);
}

} // namespace

QString UpperLetters(const QString& text) {
    QString s = text;
    for (QChar& c : s) {
        if (!c.isLower()) continue;
        // One character for one, in the letter's own script (the micro sign stays).
        const QChar upper = c.toUpper();
        if (upper != c && upper.script() == c.script()) c = upper;
    }
    return s;
}

namespace {

QString TitleOf(const QString& numberText) {
    return QStringLiteral("Certified Mail ") + numberText;
}

} // namespace

QString MailerDocumentTitle(const QString& addresseeZipData) {
    return TitleOf(PieceNumberText(addresseeZipData));
}

void PrintMailer(const PrintRequest& r, const QFont& fontSource, PageTarget& target,
                 std::vector<DrawnSymbol>* drawn) {
    target.SetDocumentTitle(TitleOf(r.numberText));
    PrintPage page(target);
    page.SetAlignment(r.leftRight, r.topBottom);
    page.PreparePage(fontSource);
    if (r.barcodeMode) DrawMailerBarcodes(page, r.barcodeData, r.senderBarcodeData);
    DrawZipBarcodes(page, r.senderZip, r.addresseeZip, r.extraLabel);

    const QString re = QStringLiteral("RE: ") + r.reference;

    // The texts come after the barcodes: their white cells win where they overlap.
    SelectFont(page, FormFont::FaceOcr);
    Lines(page, r.senderLines, kSender, true);
    Lines(page, r.senderLines, kSenderReceiptCard, true);
    Lines(page, r.addresseeLines, kAddressee, true);
    Lines(page, r.addresseeLines, kAddresseeReceiptCard, true);
    if (r.extraLabel != ExtraLabel::None) {
        const Block& label =
            r.extraLabel == ExtraLabel::Addressee ? r.addresseeLines : r.senderLines;
        Lines(page, label, kExtraLabel, true);
    }
    Text(page, kRe, re);

    SelectFont(page, FormFont::SideOcr);
    // Turned by 270 degrees the lines run from kSideY toward the bottom edge.
    const QStringList vertical = BlockTexts(r.senderLines, true);
    FitFont(page, vertical, page.InchToDotY(kPaperHeight - kInkMargin) - page.InchToDotY(kSideY));
    for (int i = 0; i < 5; ++i) Text(page, kSenderSideXs[size_t(i)], kSideY, vertical[i]);
    page.SetFontScale(1.0);
    Text(page, kReSideX, kSideY, re);
    Text(page, kCommentSideX, kSideY, r.comment);

    SelectFont(page, FormFont::Receipt);
    const QStringList receiptTop = {r.senderLines[0], re, r.comment};
    FitTowardLeftEdge(page, kReceiptX, receiptTop);
    for (int i = 0; i < 3; ++i) Text(page, kReceiptX, kReceiptTopYs[size_t(i)], receiptTop[i]);
    page.SetFontScale(1.0);
    Lines(page, r.addresseeLines, kReceiptAddressee, false);
    const QString* fees[4] = {&r.postage, &r.certFee, &r.returnFee, &r.restrictedFee};
    for (int i = 0; i < 4; ++i)
        TextEndingAt(page, kAmountsEndX, kFeeYs[size_t(i)], TrimForm(*fees[i]));
    const char* captions[4] = {"Postage", "Certified Fee", "Return Receipt", "Restricted"};
    for (int i = 0; i < 4; ++i)
        Text(page, kReceiptX, kFeeYs[size_t(i)], QString::fromLatin1(captions[i]));

    SelectFont(page, FormFont::ReceiptCaption);
    // A face wider than the form's own would carry the longest caption into the margin.
    const auto caption = [&](Place at, const QString& text) {
        FitTowardLeftEdge(page, at.x, {text});
        Text(page, at, text);
        page.SetFontScale(1.0);
    };
    caption(kReceiptCaption, QStringLiteral("RECEIPT"));
    caption(kFromCaption, QStringLiteral("FROM:"));
    caption(kSendToCaption, QStringLiteral("SEND TO:"));
    caption(kFeesCaption, QStringLiteral("FEES:"));
    caption(kTotalCaption, QStringLiteral("TOTAL"));
    caption(kPostmarkCaption, QStringLiteral("POSTMARK OR DATE"));
    TextEndingAt(page, kAmountsEndX, kTotalCaption.y, QStringLiteral("$ ") + TrimForm(r.total));

    page.RestoreBaseFont();
    page.EndDoc();
    if (drawn) *drawn = page.Symbols();
}

} // namespace qm
