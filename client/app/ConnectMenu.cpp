#include <QAction>
#include <QCheckBox>
#include <QLabel>

#include "AppContext.h"
#include "ConnectionWindows.h"
#include "client/connection/HostLink.h"
#include "client/connection/ui/frmLogin.h"
#include "client/connection/ui/frmOptions.h"
#include "frmMain.h"
#include "platform/MousePointer.h"

// The Connect menu of the main window.

void frmMain::itmConnect_Click() {
    if (isNotConnected())
        ConnectToHost(ctx_);
    else
        ctx_.run.services.msgBox(QStringLiteral("Already connected."), MsgButtons::OK, MsgIcon::None, BoxTitle());
}

void frmMain::itmAutoConnect_Click() {
    itmAutoConnect->setChecked(!itmAutoConnect->isChecked());
    // A running download or list holds the link; the tick then counts from the next start.
    if (itmAutoConnect->isChecked() && !ctx_.run.link.busy()) ConnectToHost(ctx_);
}

void frmMain::itmChangePassword_Click() {
    ctx_.run.services.saveNotKept(Setting::Password);
    // The held credentials go too, or the next connection of this run would
    // send the old password again instead of asking.
    ctx_.run.connection.forgetCredentials();
    ctx_.run.services.msgBox(
        QStringLiteral("Any saved password has been removed.  You'll be prompted for a password the next time "
                       "you connect."),
        MsgButtons::OK, MsgIcon::Information, BoxTitle());
    ctx_.loginWindow().chkSavePassword->setChecked(false);
}

void frmMain::itmChangeAddress_Click() { openOptions(frmOptions::kAddressTab); }

// Each menu item opens the options on its own tab.
void frmMain::openOptions(int tab) {
    PointerGuard pointer(MousePointer::Normal);
    const QString before = ctx_.run.services.getSetting(Setting::URL);
    setMousePointer(MousePointer::Normal);
    ctx_.optionsWindow().showTab(tab);
    ctx_.optionsWindow().showModal();
    setMousePointer(MousePointer::Hourglass);
    const QString after = ctx_.run.services.getSetting(Setting::URL);
    if (after != before && !isNotConnected()) {
        ctx_.run.services.msgBox(
            QStringLiteral("The selected iSeries host name or IP address has been changed while connected.  "
                           "This utility will deallocate any conversations and end.  You may then restart."),
            MsgButtons::OK, MsgIcon::None, BoxTitle());
        ctx_.run.connection.gHostAddress = after;
        // Through the stop sequence: the link goes, and what the user set in
        // this run is remembered as at any other end.
        if (ctx_.run.services.stopExitStatus() == 0) ctx_.run.services.stopWith(kExitHostChanged);
        Form_Unload();
    }
    setMousePointer(MousePointer::Normal);
}

void frmMain::itmWaitTime_Click() { openOptions(frmOptions::kWaitTimeTab); }
