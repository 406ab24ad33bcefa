#pragma once
// Where a printed page goes. All drawing goes through a PageTarget: a QPrinter (CUPS printer
// or PDF file) or an in-memory image; a target gives the painter of each one-page document and
// the resolution and physical offsets the page turns inches into dots with.

#include "core/error.h"

#include <QImage>
#include <QPainter>
#include <QString>
#include <QStringList>

#include <memory>

class QPrinter;

namespace qm {

// A failure of the printer or of the page: shown by the standard error display.
class PrintError : public Error {
public:
    using Error::Error;
};

// Where one printed document goes. Each mailer or label is a document of one page.
class PageTarget {
public:
    virtual ~PageTarget() = default;
    // Opens the document and returns the painter of its page; throws PrintError.
    virtual QPainter& BeginDoc() = 0;
    // Ends the document; the page goes to the printer (or the file, or the image).
    virtual void EndDoc() = 0;
    // Drops a document that an error interrupted; never throws.
    virtual void AbortDoc() noexcept = 0;
    // Dots per inch along x and y.
    virtual int ResolutionX() const = 0;
    virtual int ResolutionY() const = 0;
    // Dots from the paper's left and top edges to the first printable dot.
    virtual int PhysicalOffsetX() const = 0;
    virtual int PhysicalOffsetY() const = 0;
    // Between BeginRun and EndRun every document is a page of one document (a run of
    // labels into one PDF file or one print job). EndRun ends that document; it throws
    // PrintError when the document could not be finished.
    virtual void BeginRun() {}
    virtual void EndRun() {}
    // The title the next document (or run) carries in the print queue.
    virtual void SetDocumentTitle(const QString& title) { (void)title; }
    // True for a page rendered only so that its symbols can be read back: a text that lies
    // away from every symbol drawn so far is left out there, since nothing it draws can reach
    // a symbol's place.
    virtual bool SymbolsOnly() const { return false; }
};

// A run of pages on a target as one document; the destructor ends a run that was not
// ended, keeping the pages printed so far.
class PageRun {
public:
    explicit PageRun(PageTarget& target) : target_(target) { target_.BeginRun(); }
    ~PageRun() {
        if (open_) try {
                target_.EndRun();
            } catch (...) { // already unwinding from the error that ended the run
            }
    }
    PageRun(const PageRun&) = delete;
    PageRun& operator=(const PageRun&) = delete;
    void End() {
        open_ = false;
        target_.EndRun();
    }

private:
    PageTarget& target_;
    bool open_ = true;
};

// A page in memory: white, 8-bit grey, at the given resolution, representing the
// printable area of a US Letter sheet that begins offsetX/offsetY dots from the
// paper's edges. The last ended page stays readable through Image().
class ImagePageTarget : public PageTarget {
public:
    ImagePageTarget(int dpiX, int dpiY, int offsetX = 0, int offsetY = 0);
    QPainter& BeginDoc() override;
    void EndDoc() override;
    void AbortDoc() noexcept override;
    int ResolutionX() const override { return dpiX_; }
    int ResolutionY() const override { return dpiY_; }
    int PhysicalOffsetX() const override { return offsetX_; }
    int PhysicalOffsetY() const override { return offsetY_; }

    const QImage& Image() const { return image_; }
    int DocumentsEnded() const { return ended_; }
    // Renders only what can reach the symbols (see PageTarget::SymbolsOnly).
    void SetSymbolsOnly(bool on) { symbolsOnly_ = on; }
    bool SymbolsOnly() const override { return symbolsOnly_; }
    void SetDocumentTitle(const QString& title) override { titles_ << title; }
    // Every title given, in order.
    const QStringList& DocumentTitles() const { return titles_; }

private:
    QStringList titles_;
    int dpiX_, dpiY_, offsetX_, offsetY_;
    QImage image_;
    std::unique_ptr<QPainter> painter_;
    int ended_ = 0;
    bool symbolsOnly_ = false;
};

// The system printer or a PDF file, as chosen in the printer setup.
class PrinterPageTarget : public PageTarget {
public:
    explicit PrinterPageTarget(QPrinter& printer) : printer_(printer) {}
    ~PrinterPageTarget() override;
    QPainter& BeginDoc() override;
    void EndDoc() override;
    void AbortDoc() noexcept override;
    int ResolutionX() const override;
    int ResolutionY() const override;
    int PhysicalOffsetX() const override;
    int PhysicalOffsetY() const override;
    void BeginRun() override;
    void EndRun() override;
    void SetDocumentTitle(const QString& title) override;

private:
    QString Where() const;
    void EndPainter();

    QPrinter& printer_;
    std::unique_ptr<QPainter> painter_;
    bool inRun_ = false;
    bool pageOpen_ = false;
};

// True when the printer has nowhere to print: no system printer, and Qt fell back to
// a PDF printer without a file.
bool PrinterUnavailable(const QPrinter& printer);

// Sets up a painter on a printer or a PDF device: images (the symbols) are kept lossless.
void PreparePrintPainter(QPainter& painter);

} // namespace qm
