// frmMain.Form_Unload: the stop sequence of every run.
#include <QAction>
#include <QComboBox>
#include <QLineEdit>

#include "AppContext.h"
#include "client/connection/HostLink.h"
#include "client/connection/SettingValues.h"
#include "client/connection/SplfScreenApi.h"
#include "client/delivery/DeliveryState.h"
#include "frmMain.h"
#include "platform/MousePointer.h"

namespace {

// Every step tolerates failure: a failing one is passed over and the next runs.
template <class F>
void tolerant(F&& step) {
    try {
        step();
    } catch (const ProgramEnd&) {
        // ProgramEnd alone is passed on, so a step that ends the program still ends it; every
        // other exception, MissingWindow included, is dropped here.
        throw;
    } catch (...) {
    }
}

struct MissingWindow {};

// A dialog this program has no window for passes its values over.
template <class Fields>
Fields present(const std::optional<Fields>& fields) {
    // With no fields, the throw ends only the setting being read; the tolerant wrapper around it
    // lets the rest still be written.
    if (!fields) throw MissingWindow{};
    return *fields;
}
}  // namespace

void frmMain::Form_Unload() {
    // The office program is let go first, before the busy pointer and the status texts.
    tolerant([&] { DeliveryOf(ctx_.run).releaseWordProApp(); });
    {
        // The guard spans only the disconnect, the work-file clean-up and the farewell text; it is
        // gone before the settings are saved.
        PointerGuard busy;
        tolerant([&] {
            setStatusPanel(QStringLiteral("Deallocating the iSeries conversation.   "));
            Refresh();
            Disconnect(ctx_.run.link);
        });
        tolerant([&] {
            setStatusPanel(QStringLiteral("Removing work files."));
            Refresh();
            ctx_.run.connection.clearWorkDirectory();
        });
        tolerant([&] {
            setStatusPanel(QStringLiteral("Bye..."));
            Refresh();
        });
    }
    // Defaults stores the checked state either way; the values follow only when it is checked, and
    // rememberSettings wraps each write itself.
    tolerant([&] { ctx_.run.services.saveSetting(Setting::Defaults, itmSaveSettings->isChecked()); });
    if (itmSaveSettings->isChecked()) rememberSettings();
    tolerant([&] {
        // OR-ing the flag keeps any other window-state flags, and an already minimized window is
        // left alone.
        if (!(windowState() & Qt::WindowMinimized)) setWindowState(windowState() | Qt::WindowMinimized);
    });
    // The program end is called last and outside any tolerant wrapper.
    ctx_.run.services.endProgram(ctx_.run.services.stopExitStatus(), QStringLiteral("The main window was closed."));
}

// The values that the next start and the dialogs read back, in the order they are written.
void frmMain::rememberSettings() {
    AppContext& c = ctx_;
    // The value is a callable run inside tolerant, so a failure while reading it, such as a
    // missing dialog, skips only that key.
    auto remember = [&c](const auto& key, const auto& value) {
        tolerant([&] { c.run.services.saveSetting(key, value()); });
    };
    // Each call fetches the dialog's fields afresh, once for the name and once for the folder.
    auto dialog = [&c](SaveDialogKind kind) { return present(c.upperWindows().saveDialogFields(kind)); };
    auto macro = [&c](MacroProgram program) { return present(c.upperWindows().macroFields(program)); };

    remember(Setting::Outq, [&] { return txtOutq->text().trimmed(); });
    remember(Setting::Library, [&] { return cboLibrary->currentText().trimmed(); });
    remember(Setting::Wrksplf, [&] { return txtWrkSplf->text().trimmed(); });
    // A dialog's file name and folder are written only when that dialog was accepted during this
    // run.
    if (c.run.saveDialogs.text.accepted) {
        remember(Setting::TextFile, [&] { return dialog(SaveDialogKind::Text).name.trimmed(); });
        remember(Setting::SaveDir, [&] { return dialog(SaveDialogKind::Text).folder; });
    }
    if (c.run.saveDialogs.html.accepted) {
        remember(Setting::HtmlFile, [&] { return dialog(SaveDialogKind::Html).name.trimmed(); });
        remember(Setting::HtmlAddReplace, [&] { return c.frmSplf().isChosen(ScreenChoice::HtmlAddReplace, 0); });
        remember(Setting::SaveDirHtml, [&] { return dialog(SaveDialogKind::Html).folder; });
        remember(Setting::HtmlFont, [&] { return c.frmSplf().text(ScreenText::HtmlFontSize); });
    }
    if (c.run.saveDialogs.pdf.accepted) {
        remember(Setting::PdfFile, [&] { return dialog(SaveDialogKind::Pdf).name.trimmed(); });
        remember(Setting::SaveDirPdf, [&] { return dialog(SaveDialogKind::Pdf).folder; });
    }
    // The XML dialog reads these back like the others do theirs.
    if (c.run.saveDialogs.xml.accepted) {
        remember(Setting::XmlFile, [&] { return dialog(SaveDialogKind::Xml).name.trimmed(); });
        remember(Setting::SaveDirXml, [&] { return dialog(SaveDialogKind::Xml).folder; });
    }
    // Macro fields are saved for a program only once its fields have been loaded.
    if (DeliveryOf(c.run).macroFieldsLoaded(MacroProgram::Excel)) {
        remember(Setting::ExcelMacroSheet, [&] { return macro(MacroProgram::Excel).document.trimmed(); });
        remember(Setting::ExcelMacroName, [&] { return macro(MacroProgram::Excel).name.trimmed(); });
    }
    if (DeliveryOf(c.run).macroFieldsLoaded(MacroProgram::Word)) {
        remember(Setting::WordMacroDocument, [&] { return macro(MacroProgram::Word).document.trimmed(); });
        remember(Setting::WordMacroName, [&] { return macro(MacroProgram::Word).name.trimmed(); });
    }
    remember(Setting::AutoConnect, [&] { return itmAutoConnect->isChecked(); });
}
