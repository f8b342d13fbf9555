/*
 * Keeps the report viewers' windows on the window context and drives the two ways of viewing a
 * spooled file. The ViewerWindows holder is made on the first call of Viewers and is then shared
 * through WindowContext. The preview and printer-format windows inside it are created and loaded
 * on first request, and are dropped after use so the next use loads them afresh. A preview
 * collects host records through RunSpoolExchange into an in-memory PreviewText. A full view writes
 * the report to a work-directory file through ProcTxt and loads that file into a local
 * frmFullView; either window is shown only when someone can answer.
 */
#include "Viewers.h"

#include <QApplication>
#include <QMessageBox>
#include <QPlainTextEdit>

#include "WindowContext.h"
#include "client/connection/SplfScreenApi.h"
#include "client/download/PcFileName.h"
#include "client/download/PreviewText.h"
#include "client/download/ProcTxt.h"
#include "client/download/SpoolDownload.h"
#include "frmFullView.h"
#include "frmPrint.h"
#include "frmView.h"
#include "platform/MousePointer.h"

ViewerWindows::~ViewerWindows() = default;

ViewerWindows& Viewers(WindowContext& ctx) {
    // Created on the first call for this context; later calls return the same holder, so the
    // windows and places in it last as long as the context keeps it.
    if (!ctx.viewerWindows) ctx.viewerWindows = std::make_shared<ViewerWindows>();
    return *ctx.viewerWindows;
}

frmView& PreviewWindow(WindowContext& ctx) {
    ViewerWindows& v = Viewers(ctx);
    if (!v.view) {
        // The place is a member of the holder passed by reference, so it outlives each frmView.
        // Form_Load runs once, at creation, not on each request.
        v.view = std::make_unique<frmView>(ctx.run.services, ctx.program, ctx.run.download, v.viewPlace);
        v.view->Form_Load();
    }
    return *v.view;
}

frmPrint& PrinterFormatWindow(WindowContext& ctx) {
    ViewerWindows& v = Viewers(ctx);
    if (!v.print) {
        v.print = std::make_unique<frmPrint>(ctx.run.services);
        v.print->Form_Load();
    }
    return *v.print;
}

namespace {
// Restores the normal pointer whenever the function leaves, including the early returns after a
// refused, failed or cancelled exchange.
struct DefaultPointerOnExit {
    ~DefaultPointerOnExit() { setMousePointer(MousePointer::Normal); }
};

template <class Window>
void showModal(WindowContext& ctx, Window& w) {
    // A presenter, when the services have one, shows the window in place of the dialog's own modal
    // loop.
    if (ctx.run.services.presenter)
        ctx.run.services.presenter->showModal(&w);
    else
        w.exec();
}
}  // namespace

Outcome TransferSpoolFileToViewer(WindowContext& ctx, const DownloadOptions& options, DownloadProgress& progress,
                                  const SpoolFileRow& row) {
    DefaultPointerOnExit pointer;
    setMousePointer(MousePointer::ArrowHourglass);
    SpoolDownloadRequest req = DownloadRequestFor(options, row);
    // The preview suppresses overprinting by its check box alone.
    req.suppressOverprint = options.suppressOverprinting;
    // The request built from the options and row is forced to a preview with translation and upper
    // case, whatever the options held.
    req.code = 'P';
    req.withTranslation = true;
    req.upperCase = true;
    PreviewWindow(ctx).setEntry(row);

    PreviewText preview(!options.removeBlankLines);
    ExchangeStyle style;
    style.next = ExchangeStyle::Continue::OnlyOnMore;
    style.laterInvalidDenied = false;
    style.thresholdFromCount = true;
    style.pageLimit = PageLimitOf(row);
    style.progressPrefix = QStringLiteral("Records tranferred: ");
    style.refusedText = QStringLiteral(
        "Spool file is not available. The spool file may have been removed from the system, possible lack of "
        "authority, IPDS/AFP printer data was found or more than one spool file is present and *ONLY was specified "
        "in a batch run.");
    const ExchangeResult r = RunSpoolExchange(ctx.run, req.build(), style, preview, progress);
    // Anything short of a complete exchange returns here, and the preview window stays loaded and
    // is not reset.
    if (!r.complete()) return r.outcome();

    frmView& view = PreviewWindow(ctx);
    // When the collected bytes exceed the cap, PreviewToShow gives a shorter text and sets halved;
    // the user is told before that text goes into the box.
    const ShownPreview shown = PreviewToShow(preview.bytes(), preview.cap());
    if (shown.halved)
        ctx.run.services.msgBox(
            QStringLiteral("Insufficient memory to display requested preview.  Attempting to display half..."),
            MsgButtons::OK, MsgIcon::Critical, BoxTitle());
    view.txtClip->setPlainText(shown.text);
    progress.status(QStringLiteral("Records tranferred: ") + QString::number(preview.records()) +
                    QStringLiteral("   "));
    setMousePointer(MousePointer::Normal);
    // A run nobody watches waits for nobody: the viewers are not shown there.
    if (!ctx.run.services.nobodyAnswers()) {
        showModal(ctx, view);
        view.unload();
    }
    // Dropped whether it was shown or not, so the next preview creates and loads a new window; its
    // place survives in viewPlace.
    Viewers(ctx).view.reset();
    return Outcome::Done();
}

Outcome ProcFullView(WindowContext& ctx, const DownloadOptions& options, DownloadProgress& progress,
                     const SpoolFileRow& row) {
    DefaultPointerOnExit pointer;
    setMousePointer(MousePointer::ArrowHourglass);
    SplfScreenApi& splf = ctx.frmSplf();
    progress.status(QStringLiteral("Transferring records..."));
    const QString name =
        BuildPcFileName(ctx.run.services, ctx.run.download, ctx.run.connection.gWorkDir, row, true, QString());
    // The copied options ask for Replace, so the caller's options are left untouched.
    splf.setChosen(ScreenChoice::TextAddReplace, 0, true);
    DownloadOptions replacing = options;
    replacing.textFile = DownloadOptions::AddReplace::Replace;
    const ReportResult transfer =
        ProcTxt(ctx.run, replacing, progress, name, ProcessTypeOf(Destination::ViewEntireReport).layout, row);
    // The written name is recorded before the success check, so it is passed on even when the
    // transfer reports failure.
    ctx.run.download.viewInFull(transfer.writtenAs);
    if (!transfer) return transfer.outcome;
    ViewerWindows& v = Viewers(ctx);
    // A local window that lives only for this call; its place is kept in fullViewPlace between
    // calls.
    frmFullView view(ctx.run.services, ctx.program, ctx.run.download, v.fullViewPlace);
    view.setEntry(row);
    QString error;
    // An unreadable report file ends the call with a failure built from "Error", 53 and the file's
    // error text, with no icon.
    if (!view.Form_Load(ctx.run.download.fullViewFile(), error)) {
        return Outcome::Failed(Failure{QStringLiteral("Error") + QString::number(53) + QLatin1Char(' ') + error,
                                       MsgIcon::None, BoxTitle()});
    }
    setMousePointer(MousePointer::Normal);
    if (!ctx.run.services.nobodyAnswers()) {
        showModal(ctx, view);
        view.unload();
        // Focus goes back to the spooled-file screen only after a shown window.
        splf.giveFocus();
    }
    return Outcome::Done();
}

ReportResult WindowViewers::viewFewPages(ReportJob& job) {
    // The outcome is wrapped with the result's other two fields left empty.
    return ReportResult{TransferSpoolFileToViewer(ctx_, job.options, job.progress, job.row), {}, {}};
}

ReportResult WindowViewers::viewEntireReport(ReportJob& job) {
    return ReportResult{ProcFullView(ctx_, job.options, job.progress, job.row), {}, {}};
}
