#include "print/mailer_barcodes.h"

#include "barcode/barcode_bmp.h"
#include "numbers/barcode_data.h"
#include "print/mailer_form.h"
#include "print/print_page.h"

#include <algorithm>

namespace qm {

namespace {

const QString kOcrFace = QStringLiteral("OCR A Extended");

// Draws the symbol's bitmap one pixel to one dot with its top-left corner at (x, y),
// and keeps later texts off it.
QRect DrawNatural(PrintPage& page, const TBarcodeBmp& symbol, mailer_form::Place at) {
    const QImage& bmp = symbol.Bitmap();
    const QRect place(page.InchToDotX(at.x), page.InchToDotY(at.y), bmp.width(), bmp.height());
    page.StretchBitmap(place.x(), place.y(), place.width(), place.height(), bmp);
    page.KeepClear(place);
    return place;
}

// What a scanner reads from a 128-type symbol of `text` (the component's filtered text):
// the leading FNC1 makes it GS1-128 and is not transmitted; a later one separates two
// elements and reads as GS.
QString Gs1Reading(const QString& text) {
    QString read = text.startsWith(QChar(kFnc1Char)) ? text.mid(1) : text;
    read.replace(QChar(kFnc1Char), QChar(0x1d));
    return read;
}

// Draws a symbol as DrawNatural does and notes it with what it must read as.
void DrawNoted(PrintPage& page, const TBarcodeBmp& symbol, mailer_form::Place at, SymbolKind kind,
               const QString& data, const QString& name) {
    page.NoteSymbol({kind, DrawNatural(page, symbol, at), data, name});
}

// A GS1-128 tracking symbol of the mailer, without readable text, whose modules are
// all the same whole number of dots wide and which is at most `maxWidth` dots wide.
void SetUpTrackingSymbol(TBarcodeBmp& symbol, const MailerSymbolSizes& s, const QString& data,
                         TbcRotate rotate = bcNoRotate) {
    symbol.BeginLoading();
    symbol.SetScale(1);
    symbol.SetHeight(s.codeHeight);
    symbol.SetInterpret(false);
    symbol.SetBarcodeType(bcEAN128);
    symbol.SetBarcodeText(MailerSymbolText(data));
    symbol.EndLoading();
    // At one pixel a module the bitmap's width is the module count, quiet zones included.
    // The full-size symbol is drawn once, already turned.
    const int scale = WholeDotModule(s.codeWidth, symbol.Bitmap().width());
    symbol.BeginLoading();
    symbol.SetScale(scale);
    symbol.SetRotate(rotate);
    symbol.EndLoading();
}

} // namespace

int WholeDotModule(int maxWidthDots, int modules) {
    if (modules <= 0) return 1;
    return std::max(1, maxWidthDots / modules);
}

MailerSymbolSizes SymbolSizesFor(int h, int v) {
    MailerSymbolSizes s{};
    s.codeHeight = RoundHalfEven(double(v) * 0.75);
    s.codeShortHeight = RoundHalfEven(double(v) * 0.4);
    s.codeWidth = RoundHalfEven(double(h) * 2.5);
    s.zipScale = RoundHalfEven(double(h) / 1000 * 23);
    s.zipHeight = RoundHalfEven(double(v) * 0.14);
    return s;
}

QString MailerSymbolText(const QString& data) {
    const QChar fnc1(kFnc1Char);
    if (!CarriesRoutingZip(data)) return fnc1 + data.mid(kBarcodeZipElementLength);
    return fnc1 + data.left(kBarcodeZipElementLength) + fnc1 + data.mid(kBarcodeZipElementLength);
}

void DrawMailerBarcodes(PrintPage& page, const QString& addresseeZipData,
                        const QString& senderZipData) {
    using namespace mailer_form;
    const MailerSymbolSizes s =
        SymbolSizesFor(page.Metrics().resolutionX, page.Metrics().resolutionY);
    {
        TBarcodeBmp tracking;
        SetUpTrackingSymbol(tracking, s, addresseeZipData, bcRotate180);
        TBarcodeBmp sender;
        SetUpTrackingSymbol(sender, s, senderZipData);

        const auto gs1 = SymbolKind::Gs1_128;
        DrawNoted(page, tracking, kTrackingSymbol, gs1, Gs1Reading(tracking.BarcodeText()),
                  QStringLiteral("the tracking barcode with the addressee's ZIP code"));
        DrawNoted(page, sender, kSenderSymbol, gs1, Gs1Reading(sender.BarcodeText()),
                  QStringLiteral("the tall barcode with the sender's ZIP code"));
        sender.SetHeight(s.codeShortHeight);
        DrawNoted(page, sender, kSenderShortSymbol, gs1, Gs1Reading(sender.BarcodeText()),
                  QStringLiteral("the short barcode with the sender's ZIP code"));
    }

    const QString addresseeZipNumber = ReadableNumber(addresseeZipData);
    const QString senderZipNumber = ReadableNumber(senderZipData);
    for (const NumberPlace& number : kNumbers) {
        page.SetFontSize(number.pointSize);
        page.SetRotatedFont(number.angle, number.ocrFace ? kOcrFace : page.Metrics().baseFace);
        // The numbers are what a clerk types when a symbol will not scan: no later
        // text may cover a digit.
        page.KeepClear(
            page.TextOut(page.InchToDotX(number.at.x), page.InchToDotY(number.at.y),
                         number.withAddresseeZip ? addresseeZipNumber : senderZipNumber));
    }
}

void DrawZipBarcodes(PrintPage& page, const QString& senderZip, const QString& addresseeZip,
                     ExtraLabel extraLabel) {
    const MailerSymbolSizes s =
        SymbolSizesFor(page.Metrics().resolutionX, page.Metrics().resolutionY);
    TBarcodeBmp zip;
    zip.BeginLoading();
    zip.SetBarcodeType(bcPOSTNET);
    zip.SetInterpret(true);
    zip.SetHeight(s.zipHeight);
    zip.SetScale(s.zipScale);
    zip.SetRotate(bcRotate180);
    zip.EndLoading();

    // A symbol without digits is a blank bitmap: nothing to read back.
    // A five-digit symbol starts further right than a longer one.
    const auto draw = [&](const mailer_form::ZipSymbolPlace& place, qsizetype digits,
                          const QString& name) {
        const mailer_form::Place at{digits <= 5 ? place.fiveDigitX : place.longerX, place.y};
        if (zip.BarcodeText().isEmpty())
            DrawNatural(page, zip, at);
        else
            DrawNoted(page, zip, at, SymbolKind::Postnet, zip.BarcodeText(), name);
    };
    zip.SetBarcodeText(senderZip);
    draw(mailer_form::kSenderZipSymbol, senderZip.size(),
         QStringLiteral("the sender's ZIP barcode"));

    if (extraLabel == ExtraLabel::Addressee) {
        zip.SetBarcodeText(addresseeZip);
        draw(mailer_form::kExtraLabelZipSymbol, zip.BarcodeText().size(),
             QStringLiteral("the addressee's ZIP barcode on the extra label"));
    }
}

} // namespace qm
