#pragma once
#include <QString>
#include <memory>
#include <optional>
#include <vector>

#include "client/download/DownloadOptions.h"
#include "client/download/ReportJob.h"
#include "client/download/ReportResult.h"
#include "client/download/RunSettings.h"
#include "client/download/SpoolFileRow.h"
#include "platform/Automation.h"
#include "platform/MessageBoxes.h"

class ConnectionState;
class RunContext;
class Services;

// The flow all office deliveries share: status texts, the work file from the
// core transfer, the running-or-new program, the batch run's output name.
namespace OfficeFlow {
// "Error 5 text" (`withDescriptionLabel`: "Error 5 Description: text").
Failure AutomationFailure(const AutomationError& e, bool withDescriptionLabel, MsgIcon icon);

// One office delivery's way through the flow: its report job (whose
// settings it reads and marks), and what stopped it.
struct Steps {
    explicit Steps(ReportJob& j) : job(j), settings(*j.settings) {}
    ReportJob& job;
    RunSettings& settings;
    bool macroUnavailableTold = false;
    // The failure that stopped the delivery; `failureTold`: it is in `telling` already.
    std::optional<Failure> failure;
    bool failureTold = false;
    // The messages the delivery hands back, in order, with what follows them:
    // the first is the report's reason when the delivery stops.
    Telling telling;
    // The program (or its conversation) the delivery holds: a visible one
    // shows what it holds when let go, after the delivery's messages.
    std::shared_ptr<void> program;

    // The first panel of the spooled-file screen's status bar; after a
    // message handed back, it follows that message.
    void status(const QString& text);
    // The focus back on the screen, after the messages handed back.
    void giveFocus();
    // The output name a settings file gave (the text save name it marked), empty when none.
    QString batchName() const;
    // ... used: it names no later report.
    void clearBatchTag();
    // "macros are not available on this platform", once per delivery.
    void macrosUnavailable();
    // A warning that lets the delivery go on: told at once (after any
    // message handed back before it, which it follows).
    void warn(const Failure& why);
    // A message handed back while the delivery goes on; the report's reason
    // if it then stops (a macro file that is not there).
    void tellOnTheWay(const Failure& why);
    // Keeps the failure that stops the delivery, for the stop to hand back untold.
    void fail(Failure why);
    // Hands back the failure that stops the delivery with the messages, where
    // more follows it that the user sees after it (the naming options; the
    // program let go, which shows what it holds), and keeps it for the stop.
    void failFirst(const Failure& why);
    // The delivery stopped: with its failure still to be told, or handed back
    // in its telling with the program held until that is told.
    ReportResult stopped() const;
    // The delivery ended well: `result` with the messages it met on the way.
    ReportResult delivered(ReportResult result) const;
};

// The report into a work file of `folder` with the core transfer: the
// transfer's result, whose writtenAs is the work file; stopped (the transfer
// has told the user) when it did not arrive whole. `replace` writes the work
// file anew whatever the screen's Add/Replace choice.
ReportResult TransferToWorkFile(Steps& steps, const QString& folder, bool fullNames, const QString& extension,
                                bool replace);
// A document whose name leads to something that is no plain file (a folder,
// device, pipe or socket) is refused before the host is asked: true then,
// with the failure kept for the stop.
bool RefuseDocumentTarget(Steps& steps, const QString& document);
// "Checking for an existing instance of X..." and the running program, else
// "Starting a new instance of X." and a new one; null when it could not be
// started (the stop's failure is then "X could not be started.").
std::shared_ptr<AutomationObject> Connect(Steps& steps, const QString& progId, const QString& program,
                                          bool lookForRunning);
// The registry's "Save Path"; not set: the work directory.
QString SaveFolder(Services& services, const ConnectionState& connection);
// gWorkDir, in its short form for a program version that needs one.
QString WorkFolder(Services& services, const ConnectionState& connection, bool shortForm);
// Lines of the work file that hold only the page-break mark, and blank lines before the first text.
struct WorkFileShape {
    int marks = 0;
    // One entry for each character 149 in the file, in order: whether it is a mark.
    std::vector<bool> bulletIsMark;
    int leadingBlank = 0;
    int lines = 0;
    // The lines of each page between the marks, in order.
    std::vector<int> pageLines{0};
};
WorkFileShape ShapeOf(const QString& workFile);
// A report of more rows than a worksheet holds is refused before the program
// is asked for anything: true then, with the failure kept for the stop.
bool RefuseOverRowLimit(Steps& steps, qint64 rows, const QString& program);
// "10" to "17": a version that takes the work folder as it stands.
bool IsOfficeVersion(const QString& version);
// Runs a step whose failure leaves the document as it is.
template <class F>
void IgnoringErrors(F&& f) {
    try {
        f();
    } catch (const AutomationError&) {
    }
}
// "'book name'!macro": the file part of `path` after its last separator.
QString MacroReference(const QString& path, const QString& macro);
// A save's folder is missing: the message, and the naming dialog after it,
// so that the user can set "Save Path".
void AskForSaveFolder(Steps& steps);
}  // namespace OfficeFlow
