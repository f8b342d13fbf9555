/*
 * Creates the download layer's windows on demand inside a WindowContext and maps dialog kinds to
 * their flags and extensions. windows() makes the shared DownloadWindows on first use, and
 * saveDialog keeps one frmSaveAs per Kind, indexed by the enum's integer value and tied to that
 * kind's SaveDialogAnswer in the shared flags. The naming options window is rebuilt after it asks
 * to unload. LoadedSaveDialogFields only reads dialogs that already exist and never creates one.
 */
#include "DownloadWindows.h"

#include <QCheckBox>
#include <QLineEdit>

#include "WindowContext.h"

namespace {
DownloadWindows& windows(WindowContext& ctx) {
    if (!ctx.downloadWindows)
        ctx.downloadWindows = std::make_shared<DownloadWindows>(ctx.run.services, ctx.run.saveDialogs);
    return *ctx.downloadWindows;
}

// Text, and any value the switch does not list, falls through to flags.text.
SaveDialogAnswer& answerOf(SaveDialogFlags& flags, frmSaveAs::Kind kind) {
    switch (kind) {
        case frmSaveAs::Kind::Html: return flags.html;
        case frmSaveAs::Kind::Xml: return flags.xml;
        case frmSaveAs::Kind::Pdf: return flags.pdf;
        case frmSaveAs::Kind::Text: break;
    }
    return flags.text;
}
}  // namespace

frmSaveAs& DownloadWindows::saveDialog(frmSaveAs::Kind kind) {
    // The array has four slots, so each Kind's integer value must stay below 4.
    auto& w = save[static_cast<int>(kind)];
    if (!w) w = std::make_unique<frmSaveAs>(services_, answerOf(saveDialogs_, kind), kind);
    return *w;
}

frmSaveAs& SaveDialog(WindowContext& ctx, frmSaveAs::Kind kind) { return windows(ctx).saveDialog(kind); }

QString SaveDialogExtension(frmSaveAs::Kind kind) {
    switch (kind) {
        case frmSaveAs::Kind::Html: return QStringLiteral("html");
        case frmSaveAs::Kind::Xml: return QStringLiteral("xml");
        case frmSaveAs::Kind::Pdf: return QStringLiteral("pdf");
        case frmSaveAs::Kind::Text: break;
    }
    return QStringLiteral("txt");
}

frmSaveAs::Kind SaveDialogKindOf(SaveDialogKind dialog) {
    switch (dialog) {
        case SaveDialogKind::Xml: return frmSaveAs::Kind::Xml;
        case SaveDialogKind::Html: return frmSaveAs::Kind::Html;
        case SaveDialogKind::Pdf: return frmSaveAs::Kind::Pdf;
        case SaveDialogKind::Text:
        case SaveDialogKind::None: break;
    }
    return frmSaveAs::Kind::Text;
}

frmFormat& NamingOptionsWindow(WindowContext& ctx) {
    auto& w = windows(ctx).format;
    // A window that asked to unload is released from the unique_ptr and handed to Qt's
    // deleteLater, so a fresh one is built below and Form_Load runs again.
    if (w && w->unloadRequested()) w.release()->deleteLater();
    if (!w) {
        w = std::make_unique<frmFormat>(ctx.run.services, ctx.run.connection, windows(ctx));
        w->Form_Load();
    }
    return *w;
}

void ShowNamingOptions(WindowContext& ctx, std::optional<int> fullName) {
    frmFormat& f = NamingOptionsWindow(ctx);
    // As the names read it: long names from 1 alone, so another number shows clear.
    if (fullName)
        f.chkFullName->setCheckState(*fullName == 1   ? Qt::Checked
                                     : *fullName == 2 ? Qt::PartiallyChecked
                                                      : Qt::Unchecked);
    // With no value, chkFullName keeps whatever state it held before.
    f.showModal();
}

// A FullName setting that is not stored arrives as no value and leaves the check box unchanged.
void ShowNamingOptions(WindowContext& ctx) { ShowNamingOptions(ctx, ctx.run.services.getSetting(Setting::FullName)); }

namespace {
// The naming options the code below the windows opens.
class NamingOptionsWindows : public RunWindows {
public:
    explicit NamingOptionsWindows(WindowContext& ctx) : ctx_(ctx) {}
    void showNamingOptions(std::optional<int> fullName) override { ShowNamingOptions(ctx_, fullName); }

private:
    WindowContext& ctx_;
};
}  // namespace

void installDownloadWindows(WindowContext& ctx) {
    // The adapter holds a reference to ctx, so ctx must outlive what run keeps.
    ctx.run.installRunWindows(std::make_unique<NamingOptionsWindows>(ctx));
}

SaveDialogFields LoadedSaveDialogFields(const WindowContext& ctx, frmSaveAs::Kind kind) {
    // A dialog that was never loaded holds nothing.
    const frmSaveAs* w = ctx.downloadWindows ? ctx.downloadWindows->save[static_cast<int>(kind)].get() : nullptr;
    // Both the name and the folder come back empty.
    if (!w) return {};
    return {w->txtSave->text(), w->dlgFile.initDir};
}
