#include "print/page_target.h"

#include <QPrinter>

#include <cmath>

namespace qm {

// ---------------------------------------------------------------- image target

ImagePageTarget::ImagePageTarget(int dpiX, int dpiY, int offsetX, int offsetY)
    : dpiX_(dpiX), dpiY_(dpiY), offsetX_(offsetX), offsetY_(offsetY) {
    if (dpiX <= 0 || dpiY <= 0 || offsetX < 0 || offsetY < 0)
        throw PrintError("Image page: resolution must be positive and offsets not negative");
    // The printable area of a US Letter sheet with equal margins on opposite sides.
    const int width = int(std::lround(8.5 * dpiX)) - 2 * offsetX;
    const int height = 11 * dpiY - 2 * offsetY;
    if (width <= 0 || height <= 0) throw PrintError("Image page: offsets leave no printable area");
    image_ = QImage(width, height, QImage::Format_Grayscale8);
    image_.setDotsPerMeterX(int(std::lround(dpiX / 0.0254)));
    image_.setDotsPerMeterY(int(std::lround(dpiY / 0.0254)));
    image_.fill(Qt::white);
}

QPainter& ImagePageTarget::BeginDoc() {
    if (painter_) throw PrintError("Image page: a document is already open");
    image_.fill(Qt::white);
    painter_ = std::make_unique<QPainter>();
    if (!painter_->begin(&image_)) {
        painter_.reset();
        throw PrintError("Image page: cannot paint on the page image");
    }
    return *painter_;
}

void ImagePageTarget::EndDoc() {
    if (!painter_) throw PrintError("Image page: no document is open");
    painter_->end();
    painter_.reset();
    ++ended_;
}

void ImagePageTarget::AbortDoc() noexcept {
    if (painter_) {
        painter_->end();
        painter_.reset();
    }
}

// ---------------------------------------------------------------- printer target

PrinterPageTarget::~PrinterPageTarget() {
    if (inRun_ && painter_)
        painter_->end(); // keep the pages of an unfinished run
    else
        AbortDoc();
}

QString PrinterPageTarget::Where() const {
    return printer_.outputFileName().isEmpty() ? printer_.printerName() : printer_.outputFileName();
}

QPainter& PrinterPageTarget::BeginDoc() {
    if (pageOpen_) throw PrintError("A print document is already open");
    if (painter_) {
        // The next page of a run.
        if (!printer_.newPage())
            throw PrintError(
                QStringLiteral("Unable to start a new page on \"%1\".").arg(Where()).toStdString());
        pageOpen_ = true;
        return *painter_;
    }
    if (PrinterUnavailable(printer_))
        throw PrintError("There is no printer available. Install a printer, or choose "
                         "a printer or a PDF file in the Printer Setup.");
    painter_ = std::make_unique<QPainter>();
    if (!painter_->begin(&printer_)) {
        painter_.reset();
        throw PrintError(QStringLiteral("Unable to print on \"%1\".").arg(Where()).toStdString());
    }
    PreparePrintPainter(*painter_);
    pageOpen_ = true;
    return *painter_;
}

void PrinterPageTarget::EndPainter() {
    const bool ok = painter_->end();
    painter_.reset();
    if (!ok || printer_.printerState() == QPrinter::Error)
        throw PrintError(QStringLiteral("The document could not be printed on \"%1\".")
                             .arg(Where())
                             .toStdString());
}

void PrinterPageTarget::EndDoc() {
    if (!pageOpen_) throw PrintError("No print document is open");
    pageOpen_ = false;
    if (!inRun_) EndPainter();
}

void PrinterPageTarget::AbortDoc() noexcept {
    if (!painter_) return;
    if (inRun_) {
        // The pages before stay in the document; EndRun finishes it.
        pageOpen_ = false;
        return;
    }
    pageOpen_ = false;
    printer_.abort();
    painter_->end();
    painter_.reset();
}

void PrinterPageTarget::SetDocumentTitle(const QString& title) {
    // The spooler shows it as the job's title.
    printer_.setDocName(title);
}

void PrinterPageTarget::BeginRun() {
    if (inRun_ || painter_) throw PrintError("A print document is already open");
    inRun_ = true;
}

void PrinterPageTarget::EndRun() {
    inRun_ = false;
    pageOpen_ = false;
    if (painter_) EndPainter();
}

int PrinterPageTarget::ResolutionX() const {
    return printer_.logicalDpiX();
}
int PrinterPageTarget::ResolutionY() const {
    return printer_.logicalDpiY();
}

int PrinterPageTarget::PhysicalOffsetX() const {
    return int(printer_.pageRect(QPrinter::DevicePixel).left() -
               printer_.paperRect(QPrinter::DevicePixel).left());
}

int PrinterPageTarget::PhysicalOffsetY() const {
    return int(printer_.pageRect(QPrinter::DevicePixel).top() -
               printer_.paperRect(QPrinter::DevicePixel).top());
}

void PreparePrintPainter(QPainter& painter) {
    // Barcodes must not be JPEG-compressed in a PDF.
    painter.setRenderHint(QPainter::LosslessImageRendering, true);
}

bool PrinterUnavailable(const QPrinter& printer) {
    if (printer.outputFormat() == QPrinter::PdfFormat) return printer.outputFileName().isEmpty();
    return !printer.isValid() || printer.printerName().isEmpty();
}

} // namespace qm
