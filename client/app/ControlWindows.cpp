/*
 * Replaces UpperWindows' window-less defaults with the program's real windows. installWindows
 * hands the context a ControlWindows, whose overrides pass the context's windows to the
 * settings-file and dialog-field functions. autoConnect keeps the base version.
 */
#include "ControlWindows.h"

#include "AppContext.h"
#include "client/control/ui/SettingsFile.h"
#include "client/control/ui/frmSplf.h"
#include "client/delivery/ui/OfficeWindows.h"
#include "client/download/ui/DownloadWindows.h"

namespace {
class ControlWindows : public UpperWindows {
public:
    using UpperWindows::UpperWindows;

    std::unique_ptr<SplfScreenApi> makeSplfScreen() override {
        // Form_Load runs before the screen is handed out, so the caller only ever receives a
        // loaded screen.
        auto screen = std::make_unique<frmSplf>(ctx_.windows);
        screen->Form_Load();
        return screen;
    }
    Outcome openSettingsFile(const QString& path) override { return OpenSettingsFile(ctx_.windows, path); }
    Outcome saveSettingsFile(const QString& path, bool replaceWithoutAsking) override {
        return SaveSettingsFile(ctx_.windows, path, replaceWithoutAsking);
    }
    std::optional<SaveDialogFields> saveDialogFields(SaveDialogKind dialog) const override {
        // The dialog kind is translated with SaveDialogKindOf before the loaded fields are looked
        // up.
        return LoadedSaveDialogFields(ctx_.windows, SaveDialogKindOf(dialog));
    }
    std::optional<MacroFields> macroFields(MacroProgram program) const override {
        return LoadedMacroFields(ctx_.windows, program);
    }
};
}  // namespace

void installWindows(AppContext& ctx) { ctx.installUpperWindows(std::make_unique<ControlWindows>(ctx)); }
