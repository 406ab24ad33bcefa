#include "app/main_window.h"

#include "app/about.h"
#include "app/addressee_box.h"
#include "app/data_folder_dialog.h"
#include "app/fees_group.h"
#include "app/form_parts.h"
#include "app/help_window.h"
#include "app/pending_pieces.h"
#include "app/pictures.h"
#include "app/sender_block.h"
#include "app/settings_not_saved.h"
#include "app/table_mode_bar.h"
#include "app/tracking_address.h"
#include "app/window_dialogs.h"
#include "app/your_address.h"
#include "core/companion_files.h"
#include "core/program_folder.h"
#include "core/sender.h"
#include "core/settings.h"
#include "core/settings_check.h"
#include "entry/number_commands.h"
#include "entry/print_run.h"
#include "entry/reprint.h"
#include "log/log_table.h"
#include "log/reprint_log.h"
#include "log/ui/log_menu.h"
#include "log/ui/log_window.h"
#include "piece/piece_log.h"
#include "print/alignment_check.h"
#include "print/alignment_test_page.h"
#include "print/page_printer.h"
#include "print/printer_fonts.h"
#include "print/ui/align_dialog.h"
#include "print/ui/extra_label_dialog.h"
#include "print/ui/printer_setup.h"
#include "widgets/ask_with_buttons.h"
#include "widgets/dialog_parts.h"
#include "widgets/error_display.h"
#include "widgets/font_scale.h"
#include "widgets/wait_cursor.h"

#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QCloseEvent>
#include <QDesktopServices>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QGroupBox>
#include <QHash>
#include <QInputDialog>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QLoggingCategory>
#include <QMenuBar>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>
#include <QUrl>

Q_LOGGING_CATEGORY(lcStartup, "qm.startup", QtWarningMsg)

namespace qm {
namespace {

const QString kTrackingPage = QStringLiteral("https://www.usps.com/shipping/trackandconfirm.htm");
const QString kRegistrationMessage = QStringLiteral(
    "This software prints the newly required Bar Code on your mailers. Thus the U.S. "
    "Postal Service requires that you register with them. The DUNS numbers are no longer used. "
    "You must have a mailer ID issued by the U.S. Postal Service. If you do not have a USPS "
    "mailer ID, contact them at 800 522 9085, option 3, then option 6.");

QAction* AddItem(QMenu* menu, const char* name, const QString& caption) {
    QAction* a = menu->addAction(caption);
    a->setObjectName(QString::fromLatin1(name));
    return a;
}

QMenu* AddSubmenu(QMenu* menu, const char* name, const QString& caption) {
    QMenu* sub = menu->addMenu(caption);
    sub->setObjectName(QString::fromLatin1(name));
    sub->menuAction()->setObjectName(QString::fromLatin1(name));
    return sub;
}

// Makes the items checkable and mutually exclusive, like a radio group.
QActionGroup* AddRadioGroup(QObject* owner, const char* name,
                            std::initializer_list<QAction*> items) {
    auto* group = new QActionGroup(owner);
    group->setObjectName(QString::fromLatin1(name));
    group->setExclusive(true);
    for (QAction* item : items) {
        item->setCheckable(true);
        group->addAction(item);
    }
    return group;
}

// One line of the menu bar's table (TF_Main::BuildMenu): a menu on the bar, a submenu, an item
// or a separator of the menu named `parent` (an item without a parent sits on the bar itself).
struct MenuLine {
    enum class Kind { Menu, Submenu, Item, Separator };
    Kind kind;
    const char* parent;
    const char* name = nullptr;
    const char* caption = nullptr;
    void (TF_Main::*command)() = nullptr;
    QAction* TF_Main::*kept = nullptr;
};

} // namespace

TF_Main::TF_Main(TF_About* splash, QWidget* parent) : QMainWindow(parent), splash_(splash) {
    setObjectName(QStringLiteral("F_Main"));
    BuildMenu();
    BuildForm();
    ApplyLook();
    FormCreate();
}

TF_Main::~TF_Main() = default;

void TF_Main::BuildMenu() {
    using enum MenuLine::Kind;
    // The menu bar in order: every menu, item and separator with its object name and caption,
    // the command it runs and the member that keeps it.
    static const MenuLine lines[] = {
        {Menu, nullptr, "File1", "&File"},
        {Item, "File1", "MIReadWriteToDB", "&Read/Write to a database",
         &TF_Main::MIReadWriteToDBClick},
        {Separator, "File1"},
        {Item, "File1", "MIPrint", "&Print", &TF_Main::MIPrintClick},
        {Item, "File1", "MIMassPrint", "&Mass Print", &TF_Main::MIMassPrintClick,
         &TF_Main::MIMassPrint_},
        {Item, "File1", "MIReprint", "Repr&int...", &TF_Main::MIReprintClick},
        {Item, "File1", "MIPrintBarCodes", "Print &Bar Codes", &TF_Main::MIPrintBarCodesClick},
        {Separator, "File1"},
        {Item, "File1", "MIExit", "&Exit", &TF_Main::MIExitClick},

        {Menu, nullptr, "Options1", "&Options"},
        {Item, "Options1", "MailerNumber1", "&Mailer Number", &TF_Main::EditMailerNumber},
        {Item, "Options1", "YourNameAddress1", "&Your Name && Address",
         &TF_Main::EditSenderAddress},
        {Submenu, "Options1", "MIPrintOptions", "Print &Options"},
        {Item, "MIPrintOptions", "MIPrinterSetup", "&Printer Setup", &TF_Main::MIPrinterSetupClick},
        {Item, "MIPrintOptions", "MIPrinterAlignment", "Printer &Alignment",
         &TF_Main::MIPrinterAlignmentClick},
        {Item, "MIPrintOptions", "MIAlignmentTestPage", "Print Alignment &Test Page",
         &TF_Main::MIAlignmentTestPageClick},
        {Item, "MIPrintOptions", "MIExtraLabel", "&Extra Label", &TF_Main::MIExtraLabelClick},
        {Separator, "MIPrintOptions"},
        {Item, "MIPrintOptions", "MIVerifyBarcodes", "&Verify Barcodes Before Printing", nullptr,
         &TF_Main::MIVerifyBarcodes_},
        {Item, "MIPrintOptions", "MIKeepPdfCopy", "&Keep a PDF Copy of Each Mailer", nullptr,
         &TF_Main::MIKeepPdfCopy_},
        {Submenu, "Options1", "BarCodes1", "&BarCode's"},
        {Item, "BarCodes1", "PrintBarCodeMI", "&Print", &TF_Main::PrintBarCodeMIClick,
         &TF_Main::PrintBarCodeMI_},
        {Item, "BarCodes1", "DontPrintBarCodeMI", "&Don't Print", &TF_Main::DontPrintBarCodeMIClick,
         &TF_Main::DontPrintBarCodeMI_},
        {Submenu, "Options1", "defaultPostage1", "&Default Postage"},
        {Item, "defaultPostage1", "SaveValues1", "&Save Values", &TF_Main::SaveDefaultFees},
        {Submenu, "Options1", "MINameAddressTextFiles", "&Name && Address Text Files"},
        {Item, "MINameAddressTextFiles", "MIImport", "&Import", &TF_Main::MIImportClick},
        {Item, "MINameAddressTextFiles", "MIExport", "&Export", &TF_Main::MIExportClick},
        {Item, "Options1", "MIDataFolder", "Data &Folder...", &TF_Main::MIDataFolderClick},

        {Item, nullptr, "TrackItem1", "&Track Item", &TF_Main::OpenTrackingPage},

        {Menu, nullptr, "Report1", "&Report"},
        {Submenu, "Report1", "PrintReport1", "&Print"},
        {Item, "PrintReport1", "miPrintFull", "&Full Detail", &TF_Main::miPrintFullClick},
        {Item, "PrintReport1", "miPrintShort", "&Short Detail", &TF_Main::miPrintShortClick},
        {Submenu, "Report1", "PreviewReport1", "Pre&view"},
        {Item, "PreviewReport1", "miPreviewFull", "&Full Detail", &TF_Main::miPreviewFullClick},
        {Item, "PreviewReport1", "miPreviewShort", "&Short Detail", &TF_Main::miPreviewShortClick},
        {Item, "Report1", "ClearReport1", "&Clear", &TF_Main::ClearMailingLog},
        {Submenu, "Report1", "SortRepost1", "&Sort"},
        {Item, "SortRepost1", "MIByMailerNumber", "&By Mailer Number",
         &TF_Main::MIByMailerNumberClick, &TF_Main::MIByMailerNumber_},
        {Item, "SortRepost1", "MIByName", "By &Name", &TF_Main::MIByNameClick, &TF_Main::MIByName_},
        {Item, "SortRepost1", "MIByDate", "By &Date", &TF_Main::MIByDateClick, &TF_Main::MIByDate_},
        {Item, "SortRepost1", "MIByZipCode", "By &ZipCode", &TF_Main::MIByZipCodeClick,
         &TF_Main::MIByZipCode_},
        {Separator, "Report1"},
        {Item, "Report1", "miMailingLog", "Mailing &Log...", &TF_Main::miMailingLogClick},
        {Item, "Report1", "miFirmMailingBook", "Firm Mailing &Book...",
         &TF_Main::miFirmMailingBookClick},
        {Item, "Report1", "miExportLog", "E&xport Log...", &TF_Main::miExportLogClick},

        {Menu, nullptr, "Help1", "&Help"},
        {Item, "Help1", "Content1", "&Content", &TF_Main::ShowHelpContents},
        {Separator, "Help1"},
        {Item, "Help1", "MIOrderSupplies", "&Order Supplies", &TF_Main::MIAboutClick},
        {Item, "Help1", "MITechnicalSupport", "&Technical Support", &TF_Main::MIAboutClick},
        {Separator, "Help1"},
        {Item, "Help1", "miAbout", "&About", &TF_Main::MIAboutClick},
    };

    QMenuBar* bar = menuBar();
    bar->setObjectName(QStringLiteral("MainMenu1"));
    QHash<QString, QMenu*> menus;
    for (const MenuLine& line : lines) {
        QMenu* parent = line.parent ? menus.value(QLatin1String(line.parent)) : nullptr;
        const QString name = QLatin1String(line.name);
        const QString caption = QLatin1String(line.caption);
        switch (line.kind) {
        case Menu: {
            QMenu* menu = bar->addMenu(caption);
            menu->setObjectName(name);
            menus.insert(name, menu);
            break;
        }
        case Submenu: menus.insert(name, AddSubmenu(parent, line.name, caption)); break;
        case Separator: parent->addSeparator(); break;
        case Item: {
            QAction* item = parent ? AddItem(parent, line.name, caption) : bar->addAction(caption);
            item->setObjectName(name);
            if (line.kept) this->*line.kept = item;
            if (line.command) connect(item, &QAction::triggered, this, line.command);
            break;
        }
        }
    }
    MIMassPrint_->setEnabled(false);
    MIVerifyBarcodes_->setCheckable(true);
    MIKeepPdfCopy_->setCheckable(true);
    AddRadioGroup(this, "groupBarCodes", {PrintBarCodeMI_, DontPrintBarCodeMI_});
    AddRadioGroup(this, "groupSort", {MIByMailerNumber_, MIByName_, MIByDate_, MIByZipCode_});
    connect(MIVerifyBarcodes_, &QAction::toggled, this,
            [](bool on) { Globals().VerifyBarcodes = on; });
    connect(MIKeepPdfCopy_, &QAction::toggled, this, [](bool on) { Globals().KeepPdfCopy = on; });
}

void TF_Main::BuildForm() {
    auto* central = new QWidget(this);
    central->setObjectName(QStringLiteral("panelForm"));
    setCentralWidget(central);

    Image1_ = new QLabel(central);
    Image1_->setObjectName(QStringLiteral("Image1"));
    Image1_->setGeometry(16, 6, 250, 52);
    Image1_->setPixmap(ProductLogo(QSize(250, 52)));
    imageCompany_ = new QLabel(central);
    imageCompany_->setObjectName(QStringLiteral("imageCompany"));
    imageCompany_->setGeometry(30, 63, 197, 41);
    imageCompany_->setScaledContents(true);
    imageCompany_->setPixmap(CompanyPicture(QSize(197, 41)));

    // Sender block, top right.
    sender_ = new TSenderBlock(central);
    sender_->setGeometry(352, 4, 298, 104);

    // Comment and reference.
    editComment_ = AddEdit(central, "editComment", 35, QRect(94, 116, 242, 22));
    AddLabel(central, "lblComment", QStringLiteral("Comment:"), QRect(16, 119, 76, 18))
        ->setBuddy(editComment_);
    editRe_ = AddEdit(central, "editRe", 25, QRect(382, 116, 268, 22));
    AddLabel(central, "lblRe", QStringLiteral("RE:"), QRect(352, 119, 28, 18))->setBuddy(editRe_);

    // Addressee, with the address table's controls in its table mode.
    addressee_ = new TAddresseeBox(central);
    addressee_->setGeometry(16, 148, 320, 172);
    tableBar_ = &addressee_->TableBar();
    addressBook_ = &tableBar_->Book();

    // Fees.
    fees_ = new TFeesGroup(central);
    fees_->setGeometry(352, 148, 298, 250);

    // Tab order: addressee side first, then the fee group.
    const char* order[] = {
        "editComment", "editRe",       "memoAddress",    "editCity",    "editState",
        "editZip",     "btnPaste",     "btnClear",       "editPostage", "editCertFee",
        "editReturn",  "cbRestricted", "editRestricted", "btnPrint",    "btnChangeYourAddress"};
    QWidget* previous = nullptr;
    for (const char* name : order) {
        QWidget* next = central->findChild<QWidget*>(QString::fromLatin1(name));
        Q_ASSERT(next != nullptr);
        if (previous) setTabOrder(previous, next);
        previous = next;
    }

    // Handlers.
    connect(sender_, &TSenderBlock::ChangeClicked, this, &TF_Main::EditSenderAddress);
    connect(fees_, &TFeesGroup::PrintClicked, this, &TF_Main::btnPrintClick);
    for (QLineEdit* e : {editRe_, editComment_})
        connect(e, &QLineEdit::textChanged, this, &TF_Main::MarkEdited);
    connect(addressee_, &TAddresseeBox::Edited, this, &TF_Main::MarkEdited);
    connect(fees_, &TFeesGroup::Edited, this, &TF_Main::MarkEdited);
    connect(tableBar_, &TTableModeBar::NavigatorClicked, this, &TF_Main::NavigateAddressTable);
    connect(tableBar_, &TTableModeBar::ExitClicked, this, &TF_Main::btnExitClick);
    // One application-wide filter sees the Escape key and the Return key anywhere; the groups
    // check their own fields when the focus leaves them.
    qApp->installEventFilter(this);
}

void TF_Main::ApplyLook() {
    // The design fits the reference font; a larger font grows the window and every control.
    scale_ = FontScale(font());
    ScaleChildGeometry(centralWidget(), scale_);
    setFixedSize(Scaled(660, scale_), Scaled(440, scale_));
    const QColor paleGreen(192, 220, 192), green(0, 128, 0);
    QPalette p = centralWidget()->palette();
    p.setColor(QPalette::Window, paleGreen);
    p.setColor(QPalette::WindowText, green);
    centralWidget()->setPalette(p);
    centralWidget()->setAutoFillBackground(true);
    // Captions of labels and group boxes in bold; every other control keeps a plain font.
    QFont plain = font();
    QFont bold = plain;
    bold.setBold(true);
    const auto children = centralWidget()->findChildren<QWidget*>();
    for (QWidget* w : children) {
        if (qobject_cast<QLabel*>(w) || qobject_cast<QGroupBox*>(w))
            w->setFont(bold);
        else if (w->objectName() != QLatin1String("btnPrint")) // keeps its own large font
            w->setFont(plain);
    }
    fees_->SetAmountFont(bold);
    CentreOnScreen(this);
}

void TF_Main::FormCreate() {
    GlobalVariables& g = Globals();
    LoadSettings(g, [this](GlobalVariables& s) { ChooseBrand(s); });
    setWindowTitle(ApplicationTitle());

    if (g.Company == QLatin1String("Osterby")) {
        QPixmap logo;
        if (logo.load(CompanionFile(QStringLiteral("Scr_logo.bmp")))) ShowPartnerLogo(logo);
    }

    fees_->LoadDefaults(g);

    (g.PrintBarCode ? PrintBarCodeMI_ : DontPrintBarCodeMI_)->setChecked(true);
    MIVerifyBarcodes_->setChecked(g.VerifyBarcodes);
    MIKeepPdfCopy_->setChecked(g.KeepPdfCopy);

    // The log table's file is DataFolder() + "Reports/report3.dbf"; it is opened when used.
    CreateDataSubfolders();

    g.ConfirmNumbers = true;

    if (splash_ && splash_->Timer1->isActive()) {
        QEventLoop wait;
        connect(splash_->Timer1, &QTimer::timeout, &wait, &QEventLoop::quit);
        connect(splash_, &QObject::destroyed, &wait, &QEventLoop::quit);
        wait.exec();
    }
    fees_->FocusPostage();
    FirstShow = true;
}

void TF_Main::showEvent(QShowEvent* event) {
    QMainWindow::showEvent(event);
    if (!FirstShow) return;
    FirstShow = false;
    qCInfo(lcStartup) << "main window shown";
    // The checks open dialogs; the window shows first.
    QTimer::singleShot(0, this, &TF_Main::FormShow);
}

void TF_Main::FormShow() {
    if (splash_) {
        splash_->close();
        delete splash_;
    }
    GlobalVariables& g = Globals();
    // A settings file that could not be read is said first: its sender is not missing.
    const bool senderMissing = g.SettingsFileFault.isEmpty() && g.Line1.isEmpty() &&
                               g.City.isEmpty() && g.State.isEmpty() && g.Zip.isEmpty();
    if (senderMissing) {
        TF_YourAddress dialog(this);
        dialog.exec();
    }
    ShowSenderLabels();
    ShowMailerNumberAtStart();
    ResolvePendingPieces(this);
    if (g.BarCodeApp && g.SettingsFileFault.isEmpty()) {
        // OK, which has the focus, shows the reminder again at the next start.
        if (AskWithButtons(QStringLiteral("Bar Code Printing Registration"), kRegistrationMessage,
                           {QStringLiteral("&Don't show again"), QStringLiteral("OK")}, this) == 1)
            g.BarCodeApp = false;
    }
    fees_->FocusPostage();
}

void TF_Main::ShowMailerNumberAtStart() {
    WindowDialogs dialogs(this);
    MailingLog log;
    RunFirstShowCustomerCheck(Globals(), dialogs, log);
}

void TF_Main::closeEvent(QCloseEvent* event) {
    if (massPrinting_) {
        event->ignore();
        return;
    }
    for (;;) {
        try {
            SaveSettings(Globals());
            break;
        } catch (const SettingsWriteError& e) {
            const auto choice = AskUnsavedSettings(this, QString::fromUtf8(e.what()));
            if (choice == UnsavedSettingsChoice::Retry) continue;
            if (choice == UnsavedSettingsChoice::ExitWithoutSaving) break;
            // Cancel: the window and its tables stay open; the next close tries again.
            event->ignore();
            return;
        }
    }
    CloseTables();
    qApp->removeEventFilter(this);
    event->accept();
}

void TF_Main::CloseTables() {
    // The log table is opened per command; the address table closes with the window.
    CloseAddressTable();
}

bool TF_Main::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::KeyPress &&
        static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape) {
        // Key preview: Escape anywhere in the main window closes it.
        auto* w = qobject_cast<QWidget*>(watched);
        if (w && w->window() == this && QApplication::activeModalWidget() == nullptr &&
            QApplication::activePopupWidget() == nullptr) {
            // A typed piece that was not printed is not thrown away without a question.
            const QString unprinted = UnprintedPieceQuestion();
            if (unprinted.isEmpty() || QMessageBox::question(this, ApplicationTitle(), unprinted,
                                                             QMessageBox::Yes | QMessageBox::No,
                                                             QMessageBox::No) == QMessageBox::Yes)
                close();
            return true;
        }
    }
    if (event->type() == QEvent::KeyPress) {
        // Return or Enter presses the focused button (Print, Clear, Paste, Change), as Space
        // does; a dialog's buttons are the dialog's own business.
        const int key = static_cast<QKeyEvent*>(event)->key();
        auto* button = qobject_cast<QPushButton*>(watched);
        if ((key == Qt::Key_Return || key == Qt::Key_Enter) && button && button->window() == this &&
            button->isEnabled()) {
            button->click();
            return true;
        }
    }
    return QMainWindow::eventFilter(watched, event);
}

// --- Start-up helpers -----------------------------------------------------------------------

void TF_Main::ChooseBrand(GlobalVariables& g) {
    const QString path = CompanionFile(QStringLiteral("Scr_logo.bmp"));
    if (QFile::exists(path)) {
        QPixmap logo;
        if (logo.load(path)) {
            ShowPartnerLogo(logo);
            g.Company = QStringLiteral("Osterby");
        }
    }
    if (g.Company.isEmpty()) g.Company = QStringLiteral("Larkfield");
}

void TF_Main::ShowPartnerLogo(const QPixmap& logo) {
    // The logo is stretched to the free place under the product logo, left of the sender
    // block and above the comment row, keeping its proportions, so it never covers a caption
    // or a field.
    const QRect place = Scaled(QRect(16, 60, 320, 52), scale_);
    QSize size = logo.size();
    if (size.isEmpty()) return;
    size.scale(place.size(), Qt::KeepAspectRatio);
    QRect bounds(QPoint(0, 0), size);
    bounds.moveCenter(place.center());
    imageCompany_->setPixmap(logo);
    imageCompany_->setGeometry(bounds);
}

void TF_Main::ShowSenderLabels() {
    sender_->ShowLines(SenderLabelTexts(Globals()));
}

// --- Entry form -----------------------------------------------------------------------------

QList<QWidget*> TF_Main::MarkedControls() const {
    return fees_->MarkedFields() + QList<QWidget*>{editRe_, editComment_} +
           addressee_->MarkedFields();
}

void TF_Main::SetMarked(const QColor& color, bool printEnabled) {
    for (QWidget* w : MarkedControls()) {
        QPalette p = w->palette();
        p.setColor(QPalette::Base, color);
        w->setPalette(p);
    }
    fees_->SetPrintEnabled(printEnabled);
}

void TF_Main::MarkPrinted() {
    SetMarked(PrintedColor(), false);
}

void TF_Main::MarkEdited() {
    SetMarked(Qt::white, true);
}

EntryFields TF_Main::FilledEntryFields() const {
    EntryFields f;
    f.senderLabels = sender_->Lines();
    addressee_->FillAddressee(f);
    f.re = editRe_->text();
    f.comment = editComment_->text();
    fees_->FillFees(f);
    return f;
}

void TF_Main::SetPieceLog(PieceLog* log) {
    pieceLog_ = log;
}

void TF_Main::FocusProblem(const PrintOutcome& o) {
    switch (o.focus) {
    case PrintOutcome::Focus::None: return;
    case PrintOutcome::Focus::Zip: addressee_->FocusZip(); return;
    case PrintOutcome::Focus::Fee: fees_->FocusFee(o.focusFee); return;
    case PrintOutcome::Focus::AddressLine:
        addressee_->FocusAddressLine(o.focusLine, o.focusColumn);
        return;
    }
}

QString TF_Main::UnprintedPieceQuestion() const {
    if (!fees_->PrintEnabled()) return {}; // printed, and not changed since
    bool typedReOrComment = false;
    for (const QLineEdit* e : {editComment_, editRe_})
        if (!e->text().trimmed().isEmpty()) typedReOrComment = true;
    // In table mode the address is the book's record, kept by the book; only RE and Comment
    // are lost (the form's own typed address, hidden, stays for the return to it).
    if (InTableMode())
        return typedReOrComment ? QStringLiteral("Exit Quillmark? The RE and Comment you typed "
                                                 "for this address-book record have not been "
                                                 "printed.")
                                : QString();
    if (typedReOrComment || addressee_->HoldsTypedAddress())
        return QStringLiteral("Exit Quillmark? The piece you typed has not been printed.");
    return {};
}

void TF_Main::SaveDefaultFees() {
    fees_->StoreDefaults(Globals());
}

// --- Menu commands of this window -----------------------------------------------------------

void TF_Main::MIExitClick() {
    close();
}

void TF_Main::EditSenderAddress() {
    TF_YourAddress dialog(this);
    if (dialog.exec() == QDialog::Accepted) ShowSenderLabels();
    sender_->setFocus();
}

void TF_Main::PrintBarCodeMIClick() {
    PrintBarCodeMI_->setChecked(true);
    GlobalVariables& g = Globals();
    g.PrintBarCode = true;
    g.UnreadValues.remove(QStringLiteral("PrintBarCode"));
}

void TF_Main::DontPrintBarCodeMIClick() {
    DontPrintBarCodeMI_->setChecked(true);
    GlobalVariables& g = Globals();
    g.PrintBarCode = false;
    g.Increment = true;
    g.UnreadValues.remove(QStringLiteral("PrintBarCode"));
    g.UnreadValues.remove(QStringLiteral("Increment"));
}

void TF_Main::OpenTrackingPage() {
    if (!QDesktopServices::openUrl(QUrl(kTrackingPage))) ShowTrackingAddress(this, kTrackingPage);
}

void TF_Main::ShowHelpContents() {
    try {
        if (!help_) help_ = new TF_Help(this);
        help_->ShowContents(CompanionFile(QStringLiteral("Quill3.hlp")));
        help_->show();
        help_->raise();
    } catch (const std::exception& e) {
        ShowError(this, e);
    }
}

void TF_Main::MIDataFolderClick() {
    RunDataFolderCommand(this);
}

void TF_Main::MIAboutClick() {
    TF_About about(this);
    about.IsSplash = 0;
    about.exec();
}

// --- Commands run by their subsystems (print, numbers, printer options, log) -----------------

// File, Print prints the piece again even while the Print button is disabled.
void TF_Main::MIPrintClick() {
    btnPrintClick();
}
void TF_Main::MIPrintBarCodesClick() {
    WindowDialogs dialogs(this);
    WaitCursor wait;
    PagePrinter printer(ActivePageTarget());
    MailingLog log;
    RunPrePrint(Globals(), printer, dialogs, log);
}
void TF_Main::EditMailerNumber() {
    WindowDialogs dialogs(this);
    MailingLog log;
    RunMailerNumberCommand(Globals(), dialogs, log);
}
void TF_Main::MIPrinterSetupClick() {
    RunPrinterSetup(this);
}
void TF_Main::MIPrinterAlignmentClick() {
    GlobalVariables& g = Globals();
    TF_Align dialog(g.LeftRight, g.TopBottom, this);
    if (dialog.exec() == QDialog::Accepted) {
        g.LeftRight = dialog.LeftRight();
        g.TopBottom = dialog.TopBottom();
        g.UnreadValues.remove(QStringLiteral("LeftRight"));
        g.UnreadValues.remove(QStringLiteral("TopBottom"));
        if (const QString warning = AlignmentWarning(g.LeftRight, g.TopBottom, BasePrintFont());
            !warning.isEmpty())
            QMessageBox::warning(this, ApplicationTitle(), warning);
    }
}
void TF_Main::MIAlignmentTestPageClick() {
    const GlobalVariables& g = Globals();
    if (const std::optional<SettingFault> fault = PrintSettingFault(g)) {
        ShowError(this, fault->message);
        return;
    }
    try {
        WaitCursor wait;
        PrintAlignmentTestPage(g.LeftRight, g.TopBottom, BasePrintFont(), ActivePageTarget());
    } catch (const std::exception& e) {
        ShowError(this, e);
    }
}
void TF_Main::MIExtraLabelClick() {
    GlobalVariables& g = Globals();
    TF_ExtraLabel dialog(g.PrintExtraLabel, g.ExtraLabel, this);
    if (dialog.exec() == QDialog::Accepted) {
        g.PrintExtraLabel = dialog.PrintExtraLabel();
        g.ExtraLabel = dialog.ExtraLabel();
    }
}
void TF_Main::miPrintFullClick() {
    RunLogReportCommand(this,
                        CheckedLogOrder(MIByMailerNumber_, MIByName_, MIByDate_, MIByZipCode_),
                        ReportDestination::Printer, LogReport::FullDetail);
}
void TF_Main::miPrintShortClick() {
    RunLogReportCommand(this,
                        CheckedLogOrder(MIByMailerNumber_, MIByName_, MIByDate_, MIByZipCode_),
                        ReportDestination::Printer, LogReport::ShortDetail);
}
void TF_Main::miPreviewFullClick() {
    RunLogReportCommand(this,
                        CheckedLogOrder(MIByMailerNumber_, MIByName_, MIByDate_, MIByZipCode_),
                        ReportDestination::Preview, LogReport::FullDetail);
}
void TF_Main::miPreviewShortClick() {
    RunLogReportCommand(this,
                        CheckedLogOrder(MIByMailerNumber_, MIByName_, MIByDate_, MIByZipCode_),
                        ReportDestination::Preview, LogReport::ShortDetail);
}
void TF_Main::ClearMailingLog() {
    RunClearLogCommand(this);
}
// A sort item only checks itself (its radio group unchecks the others); the next report uses it.
void TF_Main::MIByMailerNumberClick() {
    MIByMailerNumber_->setChecked(true);
}
void TF_Main::MIByNameClick() {
    MIByName_->setChecked(true);
}
void TF_Main::MIByDateClick() {
    MIByDate_->setChecked(true);
}
void TF_Main::MIByZipCodeClick() {
    MIByZipCode_->setChecked(true);
}
void TF_Main::miMailingLogClick() {
    if (!logWindow_) {
        logWindow_ = new LogWindow(LogTablePath(), this);
        connect(logWindow_, &LogWindow::reprintRequested, this, &TF_Main::ReprintLoggedPiece);
    }
    logWindow_->show();
    logWindow_->raise();
    logWindow_->activateWindow();
}
void TF_Main::miFirmMailingBookClick() {
    RunFirmMailingBookCommand(this);
}
void TF_Main::miExportLogClick() {
    RunExportLogCommand(this);
}
void TF_Main::MIReprintClick() {
    ReprintLoggedPiece(QString());
}

void TF_Main::ReprintLoggedPiece(const QString& mailernum) {
    WindowDialogs dialogs(this);
    bool ok = true;
    const QString number =
        mailernum.isEmpty()
            ? QInputDialog::getText(this, QStringLiteral("Reprint"),
                                    QStringLiteral("Tracking number of the spoiled mailer:"),
                                    QLineEdit::Normal, QString(), &ok)
            : mailernum;
    if (!ok || number.trimmed().isEmpty()) return;
    LoggedReprints records(LogTablePath(), ReprintTablePath());
    const std::optional<LoggedPiece> logged = FindPieceToReprint(number, records, dialogs);
    if (!logged) return;
    const QString reason = QInputDialog::getItem(
        this, QStringLiteral("Reprint"),
        QStringLiteral("Reprint %1 for %2. Reason:")
            .arg(logged->mailernum, logged->fields.addresseeLines[0]),
        {QStringLiteral("Jam"), QStringLiteral("Misprint"), QStringLiteral("Damaged form")}, 0,
        true, &ok);
    if (!ok) return;
    PrintOutcome outcome;
    {
        WaitCursor wait;
        PagePrinter printer(ActivePageTarget());
        outcome = qm::ReprintLoggedPiece(*logged, reason, sender_->Lines(), Globals(), printer,
                                         dialogs, records);
    }
    if (!outcome.warning.isEmpty())
        dialogs.Warn(outcome.warning);
    else if (outcome.Printed())
        dialogs.Inform(outcome.message);
}

void TF_Main::btnPrintClick() {
    if (!ResolvePendingPieces(this)) return;
    WindowDialogs dialogs(this);
    MailingLog mailingLog;
    WaitCursor wait;
    PagePrinter printer(ActivePageTarget());
    const PrintOutcome outcome = RunSinglePrint(FilledEntryFields(), Globals(), printer, dialogs,
                                                pieceLog_ ? *pieceLog_ : mailingLog);
    if (outcome.Printed()) MarkPrinted();
    FocusProblem(outcome);
}

} // namespace qm
