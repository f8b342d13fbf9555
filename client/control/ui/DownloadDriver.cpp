#include "DownloadDriver.h"

#include <QLineEdit>
#include <QPushButton>
#include <optional>

#include "client/connection/SettingValues.h"
#include "client/connection/SplfGrid.h"
#include "client/connection/SplfScreenApi.h"
#include "client/connection/Telling.h"
#include "client/control/ScreenOptions.h"
#include "client/delivery/EmailCommon.h"
#include "client/delivery/MailSetup.h"
#include "client/delivery/ui/OfficeWindows.h"
#include "client/download/PcFileName.h"
#include "client/download/ProcessType.h"
#include "client/download/SpoolDownload.h"
#include "client/download/SpoolFileRow.h"
#include "client/download/ui/DownloadWindows.h"
#include "client/download/ui/Viewers.h"
#include "client/download/ui/WindowContext.h"
#include "platform/MousePointer.h"

namespace {
using Kind = frmSaveAs::Kind;

// The save-dialog sequence: pre-fills the name, shows the dialog and gives
// the name back; nothing when the dialog was cancelled.
std::optional<QString> askFileName(WindowContext& ctx, Kind k, const SpoolFileRow& row, bool& chosenByUser) {
    frmSaveAs& dlg = SaveDialog(ctx, k);
    if (dlg.txtSaveTag().isEmpty()) {
        const bool fullName = ctx.run.services.getSetting(Setting::FullName) == 1;
        if (dlg.txtSave->text().trimmed().isEmpty() || fullName) {
            if (fullName) {
                // After a report of this run went elsewhere, the next one starts there.
                const QString savePath =
                    dlg.chosenFolder().isEmpty() ? ctx.run.services.getSetting(Setting::SavePath) : dlg.chosenFolder();
                if (HasValue(savePath)) {
                    // Probed with the destination's own extension: a text file of the
                    // same name does not make an HTML document take a numbered name.
                    dlg.txtSave->setText(BuildPcFileName(ctx.run.services, ctx.run.download, savePath, row, true,
                                                         SaveDialogExtension(k)));
                }
            } else {
                const QString last = ctx.run.services.getSetting(*frmSaveAs::textsOf(k).lastFile);
                if (HasValue(last)) {
                    dlg.txtSave->setText(last);
                } else {
                    // No name remembered: the short numbered one in "Save Path".
                    const QString savePath = ctx.run.services.getSetting(Setting::SavePath);
                    dlg.txtSave->setText(BuildPcFileName(ctx.run.services, ctx.run.download,
                                                         HasValue(savePath) ? savePath : QString(), row, false,
                                                         SaveDialogExtension(k)));
                }
            }
        }
    }
    dlg.setTxtSaveTag(QString());
    dlg.cancelledFlag() = false;
    dlg.cmdOpenAll->setEnabled(ctx.run.download.selectedCount() > 1);
    dlg.showModal();
    chosenByUser = dlg.chosenByUser();
    ctx.frmSplf().Refresh();
    if (dlg.cancelledFlag()) return std::nullopt;
    return dlg.txtSave->text().trimmed();
}

using C = ScreenControl;
const ScreenControl kLockedControls[] = {C::OK,    C::Printer, C::FromPage, C::ToPage, C::Formatting,
                                         C::Macro, C::Parse,   C::Email,    C::Range,  C::PrinterFrame,
                                         C::Html,  C::Pdf,     C::Text,     C::Grid,   C::ProcessType};

// The mail windows still open go to the user; the status names the drafts they left.
void closeMailWindows(WindowContext& ctx) {
    const QString drafts = CloseMailWindows(ctx.run);
    if (drafts.isEmpty()) return;
    SplfScreenApi& splf = ctx.frmSplf();
    const QString before = splf.status();
    splf.setStatus((before.isEmpty() ? QString() : before + QStringLiteral("  ")) + drafts);
}

void clearSaveAll(WindowContext& ctx) {
    ctx.run.saveDialogs.text.all = ctx.run.saveDialogs.html.all = ctx.run.saveDialogs.xml.all =
        ctx.run.saveDialogs.pdf.all = false;
}

void lockScreen(SplfScreenApi& splf) {
    splf.setCancelCaption(QStringLiteral("&Cancel"));
    for (const ScreenControl c : kLockedControls) splf.setControlEnabled(c, false);
}

void unlockScreen(WindowContext& ctx) {
    SplfScreenApi& splf = ctx.frmSplf();
    ctx.run.link.clearCancel();
    clearSaveAll(ctx);
    ctx.run.download.endMail();
    closeMailWindows(ctx);
    splf.setControlEnabled(C::AttachMultiples, false);
    splf.setControlEnabled(C::OK, true);
    splf.setControlEnabled(C::Cancel, true);
    splf.setCancelCaption(QStringLiteral("&Close"));
    for (const ScreenControl c : kLockedControls) splf.setControlEnabled(c, true);
    splf.cboProcessType_Click();
}

// From and To: a page range that names a later first page is refused; a
// text that names no page becomes "*Start" or "*End".
bool checkPageRange(WindowContext& ctx) {
    SplfScreenApi& splf = ctx.frmSplf();
    const auto from = PageNumber(splf.text(ScreenText::FromPage));
    const auto to = PageNumber(splf.text(ScreenText::ToPage));
    if (from && to && *from > *to) {
        ctx.run.services.msgBox(
            QStringLiteral("The 'From' page number must be less than or equal to the 'To' page number."),
            MsgButtons::OK, MsgIcon::None, BoxTitle());
        setMousePointer(MousePointer::Normal);
        return false;
    }
    if (!from) splf.setText(ScreenText::FromPage, QStringLiteral("*Start"));
    if (!to) splf.setText(ScreenText::ToPage, QStringLiteral("*End"));
    return true;
}

// Each file destination's file named by its save-as dialog.
class SaveDialogNames : public NameSource {
public:
    explicit SaveDialogNames(WindowContext& ctx) : ctx_(ctx) {}
    std::optional<ChosenName> name(SaveDialogKind dialog, const SpoolFileRow& row) override {
        bool chosenByUser = false;
        const std::optional<QString> name = askFileName(ctx_, SaveDialogKindOf(dialog), row, chosenByUser);
        if (!name) return std::nullopt;
        return ChosenName{*name, chosenByUser};
    }

private:
    WindowContext& ctx_;
};

}  // namespace

std::vector<ReportOutcome> RunSelectedDownloads(WindowContext& ctx, NameSource* names) {
    SplfScreenApi& splf = ctx.frmSplf();
    SplfGrid& grid = splf.grdSplf();
    ctx.run.link.clearCancel();
    qint32 selected = 0;
    const int rows = grid.rowCount();
    for (int i = 1; i <= rows; ++i)
        if (grid.rowSelected(i)) ++selected;
    ctx.run.download.selectReports(selected);
    if (selected == 0) {
        ctx.run.services.msgBox(QStringLiteral("Please select a spool file or click 'Close'"), MsgButtons::OK,
                                MsgIcon::None, BoxTitle());
        return {};
    }
    splf.setStatus(QString());
    if (!checkPageRange(ctx)) return {};

    lockScreen(splf);
    clearSaveAll(ctx);
    std::vector<ReportOutcome> outcomes;
    // The run holds the link: no other command talks to the host until it ends.
    std::optional<HostLink::Hold> hold(std::in_place, ctx.run.link);
    ScreenProgress progress(splf);
    // The screen delivers every destination of the table: the viewers in its
    // windows, the office and mail programs with what the windows hold for them.
    SaveDialogNames dialogs(ctx);
    WindowViewers viewers(ctx);
    WindowOfficeMail programs(ctx);
    RunDeliveries run{ctx.run, progress, names ? names : &dialogs, nullptr, &programs, &viewers, {}};
    try {
        const int count = grid.rowCount();
        // Once the link is lost (the user has been told), the rest stay selected
        // for a later try: sent on the closed link, each would only fail again.
        // A link closed before the run (lost in an earlier one) is found lost
        // by the first report that tries it, which says so.
        LinkLostWatch lostWatch(ctx.run.link);
        for (int i = 1; i <= count; ++i) {
            if (!grid.rowSelected(i) || ctx.run.link.cancelRequested() || lostWatch.lost) {
                if (grid.rowSelected(i)) {
                    ReportOutcome skipped;
                    skipped.row = SpoolFileRow::fromGrid(grid, i, splf.text(ScreenText::Translation)).shownText();
                    skipped.status = ctx.run.link.cancelRequested() ? ReportOutcome::Canceled : ReportOutcome::Failed;
                    if (skipped.status == ReportOutcome::Failed)
                        skipped.reason = QStringLiteral("The link to the host was lost before this report.");
                    outcomes.push_back(skipped);
                }
                setMousePointer(MousePointer::Normal);
                continue;
            }
            // Each report takes the options as they stand when it starts.
            DownloadOptions options = ReadScreenOptions(splf, ctx.run.download.minusSignApplicable());
            ReadDialogOptions(options, ctx.run.services);
            const SpoolFileRow row = SpoolFileRow::fromGrid(grid, i, options.translation);
            const qsizetype draftsBefore = Email(ctx.run).drafts.size();
            outcomes.push_back(DeliverReport(run, options, row));
            // Told as the report ends, before the next one starts.
            TellAll(outcomes.back().telling, ctx.run.services, ctx.run.link);
            outcomes.back().drafts = Email(ctx.run).drafts.mid(draftsBefore);
            const ProcessType* type = FindProcessType(options.destination);
            const bool viewer = type && type->viewer;
            if (!viewer && ctx.run.download.selectedCount() > 1) {
                grid.setCellSelected(i, 1, false);
                ctx.run.download.reportDone();
            }
            setMousePointer(MousePointer::Normal);
        }
    } catch (...) {
        // A failure inside a run must not leave the screen locked.
        hold.reset();
        unlockScreen(ctx);
        throw;
    }
    hold.reset();
    // The mail windows still open become drafts: they hold the last report delivered.
    const qsizetype draftsBefore = Email(ctx.run).drafts.size();
    unlockScreen(ctx);
    if (!outcomes.empty()) outcomes.back().drafts += Email(ctx.run).drafts.mid(draftsBefore);
    return outcomes;
}

void CancelSelectedDownloads(WindowContext& ctx) {
    SplfScreenApi& splf = ctx.frmSplf();
    if (splf.cancelCaption() != QLatin1String("&Cancel")) {
        splf.hideScreen();
        return;
    }
    ctx.run.link.requestCancel();
    splf.setControlEnabled(C::Cancel, false);
    clearSaveAll(ctx);
    ctx.run.download.endMail();
    closeMailWindows(ctx);
    splf.setControlEnabled(C::AttachMultiples, false);
    setMousePointer(MousePointer::Hourglass);
    splf.setStatus(QStringLiteral("Cancel in progress...  Please wait."));
}
