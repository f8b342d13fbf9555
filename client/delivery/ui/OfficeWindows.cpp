#include "OfficeWindows.h"

#include <QLineEdit>

#include "client/download/ui/DownloadWindows.h"
#include "client/download/ui/WindowContext.h"
#include "frmMacro.h"
#include "platform/MousePointer.h"

OfficeWindows::OfficeWindows() = default;
OfficeWindows::~OfficeWindows() = default;

namespace {
// The dialog as a delivery shows it: accepted at once for a settings file, else modal.
RunSettings::Macro askMacro(WindowContext& ctx, MacroProgram program) {
    MacroDialog& dlg = program == MacroProgram::Excel ? static_cast<MacroDialog&>(ExcelMacroWindow(ctx))
                                                      : static_cast<MacroDialog&>(WordMacroWindow(ctx));
    if (ctx.run.download.settingsFromFile()) {
        dlg.showAndAccept();
    } else {
        PointerGuard normal(MousePointer::Normal);
        dlg.showModal();
    }
    RunSettings::Macro m;
    m.document = dlg.txtMacroFileBox->text();
    m.name = dlg.txtMacroName->text();
    m.loaded = true;
    return m;
}

class WindowMacroDialogs : public MacroWindows {
public:
    explicit WindowMacroDialogs(WindowContext& ctx) : ctx_(ctx) {}
    RunSettings::Macro askMacro(MacroProgram program) override { return ::askMacro(ctx_, program); }

private:
    WindowContext& ctx_;
};

frmSaveAs* loadedTextSave(WindowContext& ctx) {
    return ctx.downloadWindows ? ctx.downloadWindows->save[static_cast<int>(frmSaveAs::Kind::Text)].get() : nullptr;
}
}  // namespace

OfficeWindows& OfficeWindowsOf(WindowContext& ctx) {
    if (!ctx.officeWindows) {
        ctx.officeWindows = std::make_shared<OfficeWindows>();
        Office(ctx.run).macroWindows = std::make_unique<WindowMacroDialogs>(ctx);
    }
    return *ctx.officeWindows;
}

std::optional<MacroFields> LoadedMacroFields(const WindowContext& ctx, MacroProgram program) {
    if (!ctx.officeWindows) return std::nullopt;
    const OfficeWindows& w = *ctx.officeWindows;
    const MacroDialog* dlg = program == MacroProgram::Excel ? static_cast<const MacroDialog*>(w.excel.get())
                                                            : static_cast<const MacroDialog*>(w.word.get());
    if (!dlg) return MacroFields{};
    return MacroFields{dlg->txtMacroFileBox->text(), dlg->txtMacroName->text()};
}

RunSettings OfficeMailSettings(WindowContext& ctx, const DownloadOptions& options) {
    OfficeWindowsOf(ctx);
    RunSettings s;
    s.options = options;
    // A dialog not yet loaded holds no name.
    if (const frmSaveAs* save = loadedTextSave(ctx))
        s.saveNames[RunSettings::TextSave] = {save->txtSave->text(), !save->txtSaveTag().isEmpty(), false};
    return s;
}

void TakeBackOfficeMailSettings(WindowContext& ctx, const RunSettings& settings) {
    frmSaveAs* save = loadedTextSave(ctx);
    if (save && !settings.saveNames[RunSettings::TextSave].fromFile) save->setTxtSaveTag(QString());
}

ReportResult WindowOfficeMail::deliver(ReportJob& job, ReportDelivery procedure) {
    RunSettings settings = OfficeMailSettings(ctx_, job.options);
    RunSettings* const given = job.settings;
    job.settings = &settings;
    ReportResult result = procedure(job);
    job.settings = given;
    TakeBackOfficeMailSettings(ctx_, settings);
    return result;
}
