#pragma once
#include <QString>
#include <memory>
#include <optional>

#include "client/delivery/OfficeDelivery.h"
#include "client/delivery/OfficeMailDelivery.h"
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

// The office and mail programs as the windows deliver them: with
// OfficeMailSettings before and TakeBackOfficeMailSettings after.
class WindowOfficeMail : public OfficeMailDeliveries {
public:
    explicit WindowOfficeMail(WindowContext& ctx) : ctx_(ctx) {}

protected:
    ReportResult deliver(ReportJob& job, ReportDelivery procedure) override;

private:
    WindowContext& ctx_;
};
