/*
 * Lists every window of the client and installer programs, each with a name, for the screenshot
 * test that saves one picture per entry. installWindows and installDownloadWindows run first, so
 * the context's window accessors have windows to return. Windows the context already holds are
 * only listed. Windows made here are also put in owned_, which the fixture keeps for its lifetime.
 * The destructor hides every listed window, owned or not.
 */
#include "EveryWindow.h"

#include "client/app/ControlWindows.h"
#include "client/app/frmAbout.h"
#include "client/app/frmMain.h"
#include "client/app/frmSplash.h"
#include "client/connection/ui/frmLogin.h"
#include "client/connection/ui/frmOptions.h"
#include "client/connection/ui/frmOutq.h"
#include "client/control/ui/frmSplf.h"
#include "client/delivery/EmailCommon.h"
#include "client/delivery/ui/frmEdit.h"
#include "client/delivery/ui/frmMacro.h"
#include "client/download/ui/DownloadWindows.h"
#include "client/download/ui/Viewers.h"
#include "client/download/ui/frmFormat.h"
#include "client/download/ui/frmFullView.h"
#include "client/download/ui/frmPrint.h"
#include "client/download/ui/frmSaveAs.h"
#include "client/download/ui/frmView.h"
#include "installer/frmLogin.h"
#include "installer/frmMain.h"

EveryWindow::EveryWindow() {
    installWindows(t.ctx);
    installDownloadWindows(t.ctx.windows);
    t.ctx.run.services.pinVersion(ProgramVersion{10, 0, 3});
    // add only lists a window; own first stores it in owned_ and then lists it.
    auto add = [this](const char* name, QWidget* w) { windows.push_back({QString::fromLatin1(name), w}); };
    auto own = [this, &add](const char* name, QWidget* w) {
        owned_.emplace_back(w);
        add(name, w);
    };
    auto* splash = new frmSplash(t.ctx.run.services);
    // Form_Load runs before the window is listed, so the splash is pictured with its loaded texts.
    splash->Form_Load();
    own("frmSplash", splash);
    add("frmMain", &t.ctx.mainWindow());
    add("frmSplf", dynamic_cast<QWidget*>(&t.ctx.frmSplf()));
    add("frmOptions", &t.ctx.optionsWindow());
    add("frmLogin", &t.ctx.loginWindow());
    add("frmOutq", &t.ctx.outqWindow());
    add("frmAbout", &t.ctx.aboutWindow());
    // Each of the four save-dialog kinds is listed under the object name its own texts give, so
    // the four entries get different names.
    for (const auto kind : {frmSaveAs::Kind::Text, frmSaveAs::Kind::Html, frmSaveAs::Kind::Xml, frmSaveAs::Kind::Pdf})
        add(frmSaveAs::textsOf(kind).objectName, &SaveDialog(t.ctx.windows, kind));
    add("frmFormat", &NamingOptionsWindow(t.ctx.windows));
    add("frmPrint", &PrinterFormatWindow(t.ctx.windows));
    add("frmView", &PreviewWindow(t.ctx.windows));
    own("frmFullView", new frmFullView(t.ctx.run.services, t.ctx.windows.program, t.ctx.run.download,
                                       Viewers(t.ctx.windows).fullViewPlace));
    own("frmEdit", new frmEdit(t.ctx.run.services, Email(t.ctx.run)));
    add("frmExcel", &ExcelMacroWindow(t.ctx.windows));
    add("frmWord", &WordMacroWindow(t.ctx.windows));
    // The installer's two windows are built on the installer's context, hostprep.ctx, not on
    // t.ctx.
    own("Hostprep frmMain", new hostprep::frmMain(hostprep.ctx));
    own("Hostprep frmLogin", new hostprep::frmLogin(hostprep.ctx));
}

EveryWindow::~EveryWindow() {
    for (const Window& w : windows) w.widget->hide();
}
