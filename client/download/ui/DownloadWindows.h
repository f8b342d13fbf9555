#pragma once
#include <memory>
#include <optional>

#include "client/download/ProcessType.h"
#include "frmFormat.h"
#include "frmSaveAs.h"

struct SaveDialogFlags;
class Services;
struct WindowContext;

// A save-as dialog's fields: the name in its box and the folder its file
// dialog opens in.
struct SaveDialogFields {
    QString name, folder;
};

// The download layer's single default instances, created on first use.
class DownloadWindows {
public:
    DownloadWindows(Services& services, SaveDialogFlags& saveDialogs)
        : services_(services), saveDialogs_(saveDialogs) {}
    // frmSave, frmSaveHtml, frmSaveXml or frmPDF, loaded on first use.
    frmSaveAs& saveDialog(frmSaveAs::Kind kind);

    std::unique_ptr<frmSaveAs> save[4];
    std::unique_ptr<frmFormat> format;

private:
    Services& services_;
    SaveDialogFlags& saveDialogs_;
};

// frmSave, frmSaveHtml, frmSaveXml or frmPDF, loaded on first use.
frmSaveAs& SaveDialog(WindowContext& ctx, frmSaveAs::Kind kind);
// The extension of the files a save dialog names ("txt", "html", "xml", "pdf").
QString SaveDialogExtension(frmSaveAs::Kind kind);
// The dialog that names a destination's files (Text for one that has none).
frmSaveAs::Kind SaveDialogKindOf(SaveDialogKind dialog);
// frmFormat, loaded (Form_Load run) on first use and after a Cancel.
frmFormat& NamingOptionsWindow(WindowContext& ctx);

// The "&Naming Options" command of the main window and of the spooled-file
// screen: "FullName" (read by the caller, "None" when not set) into
// chkFullName, then the window, modally.
void ShowNamingOptions(WindowContext& ctx, std::optional<int> fullName);
void ShowNamingOptions(WindowContext& ctx);

// Installs what these windows answer for the code below them (RunWindows):
// the naming options.
void installDownloadWindows(WindowContext& ctx);

// A save-as dialog's fields as the stop sequence remembers them (empty for
// one not loaded).
SaveDialogFields LoadedSaveDialogFields(const WindowContext& ctx, frmSaveAs::Kind kind);
