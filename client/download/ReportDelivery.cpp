#include "ReportDelivery.h"

#include <QFileInfo>

#include "PcFileName.h"
#include "RunContext.h"
#include "SpoolFileRow.h"
#include "platform/MousePointer.h"

namespace {
// Whether the destination replaces an existing file (rather than adding to it).
bool replaces(const DownloadOptions& o, SaveDialogKind dialog) {
    if (dialog == SaveDialogKind::Text) return o.replacesTextFile();
    if (dialog == SaveDialogKind::Html) return !o.htmlAddToFile;
    return true;
}

// A failure that stopped the report before its procedure ran: to tell, and the report's reason.
ReportOutcome refused(ReportOutcome out, Failure failure) {
    out.telling.message(failure);
    out.failure = std::move(failure);
    return out;
}

ReportOutcome deliver(RunDeliveries& run, ReportDelivery procedure, const DownloadOptions& options,
                      const SpoolFileRow& row, const std::optional<QString>& presetName) {
    RunContext& ctx = run.ctx;
    ReportOutcome out;
    out.row = row.shownText();
    const ProcessType* type = FindProcessType(options.destination);
    if (type && !procedure && run.delivers(*type)) procedure = type->deliver;
    if (!type || !procedure)
        return refused(
            out, Failure{QStringLiteral("Please select a valid application or format to download the spool file to."),
                         MsgIcon::None, BoxTitle()});
    if (type->workFolder && ctx.connection.gWorkDir.trimmed().isEmpty()) {
        // Without it the files would land in whatever folder the program runs in.
        return refused(
            out, Failure{QStringLiteral("There is no work directory for \"") + type->text +
                             QStringLiteral("\", so the report was not delivered.  Please specify a valid directory in "
                                            "Naming Options."),
                         MsgIcon::Exclamation, BoxTitle()});
    }
    QString fileName;
    if (type->dialog != SaveDialogKind::None && presetName) {
        fileName = *presetName;
    } else if (type->dialog != SaveDialogKind::None) {
        const std::optional<ChosenName> name = run.names ? run.names->name(type->dialog, row) : std::nullopt;
        if (!name) {
            out.status = ReportOutcome::Skipped;
            return out;
        }
        fileName = name->name;
        // A name that nobody chose for this report must not replace what
        // an earlier report of the same run wrote.
        if (!name->chosenByUser && replaces(options, type->dialog) &&
            run.writtenThisRun.contains(QFileInfo(fileName).absoluteFilePath())) {
            fileName = NextFreeName(fileName, run.writtenThisRun);
        }
    }
    if (type->busy) setMousePointer(MousePointer::ArrowHourglass);
    const bool existed = !fileName.isEmpty() && QFileInfo::exists(fileName);
    ReportJob job{ctx, *type, options, run.progress, row, fileName, run.settings, &run};
    ReportResult result = procedure(job);
    if (!result.writtenAs.isEmpty()) fileName = result.writtenAs;
    // What the procedure handed back goes to the caller to tell, once: its
    // messages, then a failure still to be told; the first is the report's reason.
    out.telling = std::move(result.outcome.telling);
    if (result.outcome.failure) out.telling.message(*result.outcome.failure);
    if (const Failure* why = result.outcome.why()) out.failure = *why;
    const bool exists = !fileName.isEmpty() && QFileInfo::exists(fileName);
    if (exists) run.writtenThisRun.insert(QFileInfo(fileName).absoluteFilePath());
    out.target = fileName;
    out.nothingArrived = result.nothingArrived;
    out.status = result.outcome.done()        ? ReportOutcome::Delivered
                 : ctx.link.cancelRequested() ? ReportOutcome::Canceled
                                              : ReportOutcome::Failed;
    // A cut-short new file stays (a cancel keeps it too): its name says where the part is.
    if (out.status != ReportOutcome::Delivered && !existed && exists) out.partial = fileName;
    return out;
}
}  // namespace

ReportOutcome DeliverReport(RunDeliveries& run, const DownloadOptions& options, const SpoolFileRow& row,
                            const std::optional<QString>& presetName) {
    return DeliverReport(run, nullptr, options, row, presetName);
}

ReportOutcome DeliverReport(RunDeliveries& run, ReportDelivery procedure, const DownloadOptions& options,
                            const SpoolFileRow& row, const std::optional<QString>& presetName) {
    // A note left by a delivery outside a report's run is not this report's.
    run.ctx.download.takeDeliveryNote();
    ReportOutcome out = deliver(run, procedure, options, row, presetName);
    if (out.status == ReportOutcome::Failed && out.failure) out.reason = out.failure->text.simplified();
    if (out.status != ReportOutcome::Delivered && out.nothingArrived) {
        if (!out.reason.isEmpty() && !out.reason.endsWith(u'.')) out.reason += QLatin1Char('.');
        if (!out.reason.isEmpty()) out.reason += QLatin1Char(' ');
        out.reason += QStringLiteral("Nothing of the report arrived, so no file was written.");
    }
    if (out.status == ReportOutcome::Delivered) out.note = run.ctx.download.takeDeliveryNote();
    return out;
}
