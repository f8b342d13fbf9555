#pragma once
#include <QString>
#include <memory>
#include <optional>

#include "client/delivery/OfficeDelivery.h"
#include "client/download/RunSettings.h"

struct WindowContext;
class frmExcel;
class frmWord;

// A macro dialog's fields as the user left them: the file that holds the
// macros (Excel's sheet, Word's document) and the macro's name.
struct MacroFields {
    QString document, name;
};

// The office deliveries' windows: the macro dialogs, kept (hidden) for the run.
struct OfficeWindows {
    OfficeWindows();
    ~OfficeWindows();
    std::unique_ptr<frmExcel> excel;
    std::unique_ptr<frmWord> word;
};
// Made on first use; from then on a delivery that runs a macro asks for it
// through its dialog, and the stop sequence reads the dialogs' fields.
OfficeWindows& OfficeWindowsOf(WindowContext& ctx);
// A macro dialog's fields; nothing before the office windows are made, empty
// fields for a dialog not yet loaded.
std::optional<MacroFields> LoadedMacroFields(const WindowContext& ctx, MacroProgram program);

// What an office or e-mail delivery started from the windows is given: the
// report's options and the document name a settings file put into the text
// save dialog. The delivery's windows are made ready.
RunSettings OfficeMailSettings(WindowContext& ctx, const DownloadOptions& options);
// After the delivery: a document name it used is taken out of the dialog, so
// that it names no later report.
void TakeBackOfficeMailSettings(WindowContext& ctx, const RunSettings& settings);

// The office deliveries as the windows start them: with OfficeMailSettings
// before and TakeBackOfficeMailSettings after.
ReportResult ProcExcel(WindowContext& ctx, const DownloadOptions& options, DownloadProgress& progress,
                       const SpoolFileRow& row);
ReportResult ProcWord_8(WindowContext& ctx, const DownloadOptions& options, DownloadProgress& progress,
                        const SpoolFileRow& row);
ReportResult ProcLotus123(WindowContext& ctx, const DownloadOptions& options, DownloadProgress& progress,
                          const SpoolFileRow& row);
ReportResult ProcWord_6(WindowContext& ctx, const DownloadOptions& options, DownloadProgress& progress,
                        const SpoolFileRow& row);
ReportResult ProcWordPro(WindowContext& ctx, const DownloadOptions& options, DownloadProgress& progress,
                         const SpoolFileRow& row);
