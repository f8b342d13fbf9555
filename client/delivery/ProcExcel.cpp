#include <QFileInfo>
#include <algorithm>

#include "OfficeDelivery.h"
#include "OfficeFlow.h"
#include "client/download/PcFileName.h"
#include "client/download/RunContext.h"
#include "platform/MousePointer.h"
#include "platform/OfficeAutomation.h"

using namespace OfficeFlow;

namespace {
// Every mark row goes, and a page break comes before the row that moved up
// into its place; at most as many rounds as the work file has marks. A sheet
// holds a limited number of manual breaks: a break that cannot be added
// leaves that page without one, but its mark row still goes. Returns the
// count of breaks not placed.
int pageBreaks(ExcelApplication& xl, int marks) {
    int notPlaced = 0;
    xl.selectRange(QStringLiteral("A1"));
    try {
        xl.findAndActivate(QString(QChar(0x2022)));
        for (int round = 0; round < marks; ++round) {
            xl.deleteSelectedRows();
            try {
                xl.addPageBreakBeforeActiveCell();
            } catch (const AutomationError&) {
                ++notPlaced;
            }
            xl.findNextAndActivate();
        }
    } catch (const AutomationError&) {
        // No further mark.
    }
    xl.selectRange(QStringLiteral("A1"));
    return notPlaced;
}

// What the pages past the last break a worksheet holds print as: the sheet
// makes a printed page hold as many rows as the longest page above that
// break, which is one page each when they are all that long.
QString PagesPastTheBreaks(const WorkFileShape& shape, int placed) {
    const auto& pages = shape.pageLines;
    const auto past = pages.begin() + std::min<std::ptrdiff_t>(placed, std::ssize(pages));
    const int longest = past == pages.begin() ? 0 : *std::max_element(pages.begin(), past);
    const bool even = past == pages.end() || (std::all_of(past, pages.end() - 1, [&](int n) { return n == longest; }) &&
                                              pages.back() <= longest);
    const QString head = QStringLiteral(
                             "A worksheet holds no more than %1 page breaks; its printed page is made to hold %2 %3, "
                             "as many as the longest page above the last break, so ")
                             .arg(placed)
                             .arg(longest)
                             .arg(longest == 1 ? QStringLiteral("row") : QStringLiteral("rows"));
    const auto count = pages.end() - past;
    if (even)
        return head + QStringLiteral("each of the %1 pages after it still prints on a page of its own.").arg(count);
    return head +
           QStringLiteral("the %1 pages after it, not all of that length, do not each print on a page of their own.")
               .arg(count);
}

// "Wizard parsing": the blank rows at the top go (no more than the work file has), then Text to Columns.
void textToColumns(Steps& steps, ExcelApplication& xl, int leadingBlank) {
    try {
        xl.selectRange(QStringLiteral("A1"));
        for (int i = 0; i < leadingBlank && xl.activeCellValue().toString().trimmed().isEmpty(); ++i)
            xl.deleteSelectedRows();
        xl.selectColumns(QStringLiteral("A:A"));
    } catch (const AutomationError&) {
    }
    try {
        xl.showDialog(422);
    } catch (const AutomationError&) {
        // The worksheet is still loaded: the user is told and the delivery goes on.
        steps.warn(Failure{QStringLiteral("Unable to run Excel Text-to-columns Wizard. You may have to install the "
                                          "Excel text conversion utilities."),
                           MsgIcon::None, BoxTitle()});
    }
}

}  // namespace

ReportResult ProcExcel(ReportJob& job) {
    RunContext& ctx = job.ctx;
    const DownloadOptions& options = job.options;
    const SpoolFileRow& row = job.row;
    Steps steps{job};
    PointerGuard busy(MousePointer::ArrowHourglass);
    if (RefuseDocumentTarget(steps, steps.batchName())) {
        steps.clearBatchTag();
        return steps.stopped();
    }
    steps.status(QStringLiteral("Transferring records..."));
    const ReportResult transfer = TransferToWorkFile(
        steps, WorkFolder(ctx.services, ctx.connection, !IsOfficeVersion(ctx.targets.excelVersion())), true,
        QStringLiteral("txt"), true);
    if (!transfer) {
        steps.clearBatchTag();
        return {transfer.outcome};
    }
    const QString& workFile = transfer.writtenAs;
    const WorkFileShape shape = ShapeOf(workFile);
    if (RefuseOverRowLimit(steps, shape.lines - shape.marks, QStringLiteral("Excel"))) {
        steps.clearBatchTag();
        return steps.stopped();
    }
    const auto app = Connect(steps, QString::fromLatin1(ExcelApplication::kProgId), QStringLiteral("Excel"), true);
    if (!app) return steps.stopped();
    ExcelApplication xl(app);
    const QString batchName = steps.batchName();
    std::optional<RunSettings::Macro> macro;
    try {
        steps.status(QStringLiteral("Transferring to Excel."));
        if (options.runMacro) {
            const MacroChoice chosen = MacroFor(steps, MacroProgram::Excel);
            // Excel goes on to the workbook, whose own error follows the message.
            if (chosen.problem) steps.tellOnTheWay(*chosen.problem);
            macro = chosen.macro;
            const QString sheet = macro->document.trimmed();
            if (!sheet.isEmpty()) {
                steps.status(QStringLiteral("Loading Excel macro sheet") + sheet + QStringLiteral("."));
                xl.openWorkbook(sheet);
            }
        }
        if (!options.runSilent && batchName.isEmpty()) xl.setVisible(true);
        steps.status(QStringLiteral("Loading spool file to Excel."));
        xl.openText(workFile, options.parse == 1);
    } catch (const AutomationError& e) {
        // Excel may hold the macro workbook: it is shown when Excel is let go, after the message.
        steps.failFirst(AutomationFailure(e, false, MsgIcon::None));
        return steps.stopped();
    }

    // From here a failing step leaves the workbook as it is.
    steps.status(QStringLiteral("File has been loaded to Excel.   "));
    const int breaksNotPlaced = pageBreaks(xl, shape.marks);
    if (options.parse == 2) textToColumns(steps, xl, shape.leadingBlank);
    IgnoringErrors([&] {
        xl.selectAllCells();
        xl.autoFitSelectedColumns();
        xl.selectRange(QStringLiteral("A1"));
    });
    if (options.runMacro && macro) {
        const QString name = macro->name.trimmed();
        const QString sheet = macro->document.trimmed();
        if (!name.isEmpty() && !sheet.isEmpty()) {
            steps.status(QStringLiteral("Running ") + name + QStringLiteral("."));
            try {
                xl.run(MacroReference(sheet, name));
            } catch (const AutomationError& e) {
                if (e.number == OfficeMacros::kUnavailable) steps.macrosUnavailable();
            }
        }
    }

    const QString output = batchName.isEmpty()
                               ? BuildPcFileName(ctx.services, ctx.download, SaveFolder(ctx.services, ctx.connection),
                                                 row, true, QStringLiteral("xlsx"))
                               : batchName;
    // The save's own answer counts: an older file of that name proves nothing.
    try {
        xl.saveActiveWorkbookAs(output);
    } catch (const AutomationError& e) {
        IgnoringErrors([&] { xl.closeActiveWorkbook(); });
        if (!QFileInfo(QFileInfo(output).absolutePath()).isDir())
            AskForSaveFolder(steps);
        else
            steps.failFirst(AutomationFailure(e, false, MsgIcon::None));
        steps.clearBatchTag();
        return steps.stopped();
    }
    IgnoringErrors([&] { xl.closeActiveWorkbook(); });
    if (!options.runSilent && batchName.isEmpty()) IgnoringErrors([&] { xl.reopenWorkbook(output); });
    QString done = QStringLiteral("Load to Excel complete as ") + output.trimmed() + QStringLiteral(".");
    if (breaksNotPlaced > 0) {
        const QString note = PagesPastTheBreaks(shape, shape.marks - breaksNotPlaced);
        ctx.download.replaceDeliveryNote(note);
        done += QStringLiteral("  ") + note;
    }
    steps.status(done);
    if (!ctx.services.nobodyAnswers()) steps.giveFocus();
    steps.clearBatchTag();
    return steps.delivered({Outcome::Done(), transfer.recordWidth, output});
}
