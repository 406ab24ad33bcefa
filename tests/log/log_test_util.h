// Shared helpers of the mailing log tests: a temporary program folder, a fixed clock, log
// entries, a scripted LogUi, and the second opinions (pdftotext, Perl's XBase, Python's csv).
#pragma once

#include "log/log_commands.h"
#include "log/log_table.h"
#include "log/report_document.h"
#include "log/report_print.h"

#include "fixed_clock.h"
#include "pieces.h"
#include "table/engine_date.h"
#include "table/engine_error.h"
#include "xbase_qt.h"

#include <QDir>
#include <QFile>
#include <QPrinter>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <deque>
#include <functional>

namespace qm::testing {

// Runs a program and returns its standard output; fails the test when it does not exit 0.
inline QString RunTool(const QString& program, const QStringList& args) {
    QProcess p;
    p.start(program, args);
    EXPECT_TRUE(p.waitForFinished(60000)) << program.toStdString();
    EXPECT_EQ(p.exitCode(), 0) << program.toStdString() << ": "
                               << p.readAllStandardError().toStdString();
    return QString::fromUtf8(p.readAllStandardOutput());
}

inline QString PdfText(const QString& pdf) {
    return RunTool(QStringLiteral("pdftotext"),
                   {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
}

// The number written in a box of a page pdftotext -layout gave: the first text below the box's
// caption, within the caption's columns; -1 when it is no number or there is none.
inline int BoxNumber(const QString& page, const QString& caption) {
    const QStringList lines = page.split(u'\n');
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const qsizetype at = lines[i].indexOf(caption);
        if (at < 0) continue;
        for (qsizetype j = i + 1; j < lines.size(); ++j) {
            const QString under = lines[j].mid(at, caption.size()).trimmed();
            if (under.isEmpty()) continue;
            bool ok = false;
            const int n = under.toInt(&ok);
            return ok ? n : -1;
        }
    }
    return -1;
}

// Perl's XBase reading a table: "version V count N", "fields ...", one line per record with
// the deleted flag first and the fields after, separated by "|" (texts in code page 437).
using test::XBaseDump;

// The request with the barcode data a print gave it.
inline PrintRequest WithBarcodeData(PrintRequest request, const QString& data) {
    request.barcodeData = data;
    return request;
}

// The fields of a piece typed into the form, with the fees of a usual certified piece.
using test::LoggedPieceFields;

// A piece as the print run would log it.
inline LogEntry Piece(const QString& name, const QString& zip, const QString& serial,
                      const QString& postage = QStringLiteral("  1.35")) {
    LogEntry e;
    e.addressee = {name, QStringLiteral("12 Main St"), QString(), QString()};
    e.city = QStringLiteral("Springfield");
    e.state = QStringLiteral("IL");
    e.zip = zip;
    // 22 digits: prefix, customer ID, a seven-digit serial and a check digit stand-in.
    e.mailernum = LogMailerNumber(QStringLiteral("420") + zip.left(5) + QStringLiteral("92147") +
                                  QStringLiteral("123456789") + serial.rightJustified(7, u'0') +
                                  QStringLiteral("0"));
    e.postage = postage;
    e.certFee = QStringLiteral("  4.40");
    e.restrictedFee = QStringLiteral(" ");
    e.returnFee = QStringLiteral("  3.55");
    const long long cents = MoneyCents(postage) + 440 + 355;
    e.total = QStringLiteral("  ") + CentsText(cents);
    e.comments = QStringLiteral("comment ") + serial;
    e.re = QStringLiteral("re ") + serial;
    return e;
}

// A temporary program folder with Reports/, exception mode, a fixed clock (5 March 2008 unless
// a test moves it) and date format.
class LogTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir_.isValid());
        QDir(dir_.path()).mkpath(QStringLiteral("Reports"));
        table::SetErrorMode(table::TErrorMode::Exception);
        table::SetReporting(true);
        table::SetSystemShortDateFormat("M/d/yyyy");
    }

    void SetDay(int y, int m, int d) { clock_.Set(table::TDate{y, m, d}); }
    QString LogPath() const { return dir_.path() + QStringLiteral("/Reports/report3.dbf"); }
    QString File(const QString& name) const { return dir_.path() + u'/' + name; }
    void Append(const LogEntry& e) { ASSERT_EQ(AppendLogEntry(LogPath(), e), QString()); }

    test::FixedClock clock_{table::TDate{2008, 3, 5}};
    QTemporaryDir dir_;
};

// The project file the build places beside the program.
inline QString CompanionProject() {
    return QStringLiteral(QM_PROGRAM_DIR "/Quill3.rav");
}

// LogUi with scripted answers; records what the user was shown. Printed reports go to a PDF.
class ScriptedUi : public LogUi {
public:
    QStringList errors, warnings, infos, status;
    SaveAnswer answer = SaveAnswer::Cancel;
    QString archive; // the save dialog's choice; empty = cancelled
    QString pdf;     // printed reports land here; empty = Output Options cancelled
    int previews = 0;
    std::function<void(PagedDocument&)> onPreview;
    int cancelAtStep = -1; // Step number (from 0) at which the user presses Cancel
    // The book chosen: a date range unless asked otherwise.
    BookChoice::Kind bookKind = BookChoice::Kind::Range;
    DateRange bookRange;
    int bookNumber = 0;
    bool bookPreview = false;
    bool chooseBook = true;
    bool previewPrints = false; // the user prints from the preview (onPreview does the printing)
    QString exportFile;
    std::optional<DateRange> exportRange;
    bool exportVoided = false;

    std::function<void(const QString&)> onMessage; // runs as any message is shown

    void Error(const QString& t) override {
        errors << t;
        if (onMessage) onMessage(t);
    }
    void Warning(const QString& t) override {
        warnings << t;
        if (onMessage) onMessage(t);
    }
    void Information(const QString& t) override {
        infos << t;
        if (onMessage) onMessage(t);
    }
    SaveAnswer AskSaveLog() override {
        ++asked;
        return answer;
    }
    QString ChooseArchiveFile() override { return archive; }
    bool ChooseOutput(QPrinter& printer) override {
        offeredNames << printer.docName();
        if (pdf.isEmpty()) return false;
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(pdf);
        return true;
    }
    bool Preview(PagedDocument& d) override {
        ++previews;
        if (onPreview) onPreview(d);
        return previewPrints;
    }
    std::unique_ptr<ReportProgress> Status() override {
        class Recorder : public ReportProgress {
        public:
            explicit Recorder(ScriptedUi& ui) : ui_(ui) {}
            bool Step(const QString& text) override {
                if (ui_.status.size() == ui_.cancelAtStep) return false;
                ui_.status << text;
                return true;
            }

        private:
            ScriptedUi& ui_;
        };
        return std::make_unique<Recorder>(*this);
    }
    bool ChooseBook(BookChoice& choice) override {
        bookOffered = choice;
        bookDefault = choice.range;
        choice.kind = bookKind;
        choice.range = bookRange;
        choice.number = bookNumber;
        choice.preview = bookPreview;
        return chooseBook;
    }
    bool ChooseExport(ExportChoice& choice) override {
        choice = {exportFile, exportRange, exportVoided};
        return !exportFile.isEmpty();
    }

    int asked = 0;
    QStringList offeredNames; // the job name the print dialog was opened with, each time
    DateRange bookDefault;
    BookChoice bookOffered; // what the command offered, counts included
};

// Prints every page of a document into a PDF and returns its text.
inline QString RenderToPdf(PagedDocument& doc, const QString& pdf, QStringList* status = nullptr) {
    QPrinter printer(QPrinter::HighResolution);
    PreparePrinter(printer, doc);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(pdf);
    ScriptedUi ui;
    const auto progress = ui.Status();
    EXPECT_TRUE(PrintReport(doc, printer, *progress));
    if (status) *status = ui.status;
    return PdfText(pdf);
}

// Whether the blank-separated words of `text` all appear in `in`, in their order, from `from`.
inline bool WordsInOrder(const QString& in, const QString& text, qsizetype from = 0) {
    qsizetype at = from;
    for (const QString& word : text.split(u' ', Qt::SkipEmptyParts)) {
        at = in.indexOf(word, at);
        if (at < 0) return false;
        at += word.size();
    }
    return true;
}

} // namespace qm::testing
