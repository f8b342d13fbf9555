#pragma once
#include <QRect>
#include <memory>

#include "client/connection/Reporting.h"
#include "client/download/DownloadOptions.h"
#include "client/download/ReportJob.h"
#include "client/download/SpoolFileRow.h"

struct WindowContext;
class frmFullView;
class frmPrint;
class frmView;

// The viewers' state for the run: the preview window while it is loaded, and
// the place of each viewer when it was last closed.
class ViewerWindows {
public:
    ~ViewerWindows();
    std::unique_ptr<frmView> view;
    // "Printer format options" while it is loaded: a settings file opened in
    // this run has filled it; its OK or Cancel unloads it.
    std::unique_ptr<frmPrint> print;
    QRect viewPlace;
    QRect fullViewPlace;
};
ViewerWindows& Viewers(WindowContext& ctx);
// The preview window, loaded (its load run) on first use.
frmView& PreviewWindow(WindowContext& ctx);

// "View a few pages": asks the host for a preview ("P"), collects it in
// memory and shows it modally. Done when it was shown; else the host refused
// it or the exchange failed or was cancelled (already told), nothing shown.
// A batch run shows no window.
Outcome TransferSpoolFileToViewer(WindowContext& ctx, const DownloadOptions& options, DownloadProgress& progress,
                                  const SpoolFileRow& row);

// "View entire report": downloads the report into a new file of the work
// directory ("Replace file" is chosen on the spooled-file screen for it, and
// stays) and shows it modally. Done when it was shown.
Outcome ProcFullView(WindowContext& ctx, const DownloadOptions& options, DownloadProgress& progress,
                     const SpoolFileRow& row);

// The viewers as a run with windows delivers them.
class WindowViewers : public ReportViewers {
public:
    explicit WindowViewers(WindowContext& ctx) : ctx_(ctx) {}
    ReportResult viewFewPages(ReportJob& job) override;
    ReportResult viewEntireReport(ReportJob& job) override;

private:
    WindowContext& ctx_;
};

// "Printer format options", loaded (its values from the remembered ones) on first use.
frmPrint& PrinterFormatWindow(WindowContext& ctx);
