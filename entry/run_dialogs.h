#pragma once
// What a print run or a number command reports (PrintOutcome) and the dialogs and messages it
// goes through (RunDialogs), which the window implements and tests fake.

#include "core/settings.h"
#include "entry/address_checks.h"

#include <QString>
#include <QStringList>

#include <exception>

namespace qm {

// The text of an exception, as the dialogs show it.
inline QString ExceptionText(const std::exception& e) {
    return QString::fromStdString(e.what());
}

struct PrintOutcome {
    enum class Result {
        Printed,   // barcodeData holds the printed piece's data text
        Cancelled, // the user stopped the run; nothing was printed
        Refused,   // a rule stopped the run; message says which
        Failed,    // an error stopped the run; message says what
    };
    Result result = Result::Cancelled;
    QString barcodeData;
    // Refused, Failed: what stopped the run; Printed: what a reprint tells the user.
    QString message;
    // Something the user must know although the piece was printed.
    QString warning;
    bool logged = false; // the printed piece was entered in the mailing log
    // Pre-print: the labels printed (also when an error ended the run).
    int labels = 0;
    // The entry field the user is sent back to, when a check stopped the print.
    enum class Focus { None, Zip, AddressLine, Fee };
    Focus focus = Focus::None;
    int focusLine = 0;   // AddressLine: the line, from 0
    int focusColumn = 0; // AddressLine: the cursor's place in the line
    FeeField focusFee = FeeField::None;

    bool Printed() const { return result == Result::Printed; }

    // An outcome with nothing printed, or a bare one: its result and message only.
    static PrintOutcome Ended(Result result, const QString& message = {}) {
        PrintOutcome o;
        o.result = result;
        o.message = message;
        return o;
    }
};

// The dialogs and messages a run needs.
class RunDialogs {
public:
    virtual ~RunDialogs() = default;
    // The Mailer Number dialog over g (OK stores into g). fromPrintRun shows the check box
    // "Do not show this screen again". Returns true on OK.
    virtual bool EditNumbers(GlobalVariables& g, bool fromPrintRun) = 0;
    // The Print Bar Code dialog; OK stores its fields. Returns true on OK.
    virtual bool EditPrePrint(QString& custId, QString& serialNum, int& labelCount) = 0;
    // A question with Yes and No; returns true for Yes.
    virtual bool AskYesNo(const QString& question, bool yesIsDefault) = 0;
    // A rule refuses the command.
    virtual void Refuse(const QString& message) = 0;
    virtual void Inform(const QString& message) = 0;
    // An error, shown as the standard error display shows it.
    virtual void ShowError(const QString& message) = 0;
    virtual void Warn(const QString& message) = 0;
    // A question with the given buttons; returns the number of the pressed one, 1 for the
    // first. defaultButton counts the same way.
    virtual int Choose(const QString& question, const QStringList& buttons, int defaultButton) = 0;
    // Choose where Escape (and closing the question) answers with cancelButton instead.
    virtual int ChooseWithCancel(const QString& question, const QStringList& buttons,
                                 int defaultButton, int cancelButton) {
        (void)cancelButton;
        return Choose(question, buttons, defaultButton);
    }
};

// A rule stops the run: the refusal is shown and ends it.
inline PrintOutcome Refused(RunDialogs& dialogs, const QString& message) {
    dialogs.Refuse(message);
    return PrintOutcome::Ended(PrintOutcome::Result::Refused, message);
}

// An error stops the run: it is shown and ends it.
inline PrintOutcome Failed(RunDialogs& dialogs, const QString& message) {
    dialogs.ShowError(message);
    return PrintOutcome::Ended(PrintOutcome::Result::Failed, message);
}

} // namespace qm
