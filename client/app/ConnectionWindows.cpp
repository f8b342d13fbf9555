/*
 * Connects the connection procedures to the program's own windows, all reached through the
 * AppContext. MainWindowConnectView answers ConnectView's calls with the main window, the options
 * window and the sign-on dialog, and OutqChooserList fills the output-queue chooser. Each free
 * function builds one such view on the stack, runs the procedure of the same name on the run's
 * link, services and connection, then passes the returned telling to TellAll and hands back the
 * outcome. The views hold only a reference to the context, so each lives only as long as one call.
 */
#include "ConnectionWindows.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>

#include "AppContext.h"
#include "client/connection/SplfGrid.h"
#include "client/connection/SplfScreenApi.h"
#include "client/connection/Telling.h"
#include "client/connection/ui/frmLogin.h"
#include "client/connection/ui/frmOptions.h"
#include "client/connection/ui/frmOutq.h"
#include "frmMain.h"
#include "platform/MousePointer.h"
#include "platform/ui/WindowTitle.h"

void MainWindowConnectView::connecting() { ctx_.mainWindow().lblStatus->setText(QStringLiteral("Connecting...")); }

void MainWindowConnectView::status(const QString& text) {
    frmMain& m = ctx_.mainWindow();
    m.setStatusPanel(text);
    m.Refresh();
}

void MainWindowConnectView::workingControlsEnabled(bool on) {
    frmMain& m = ctx_.mainWindow();
    // Every control in this list, and the Options menu after it, takes the same state, so a false
    // here locks the main window's working controls while a connection step runs.
    for (QWidget* w : std::initializer_list<QWidget*>{m.cmdExit, m.cmdListOutqs, m.cmdOK, m.mnuConnect, m.mnuFile,
                                                      m.mnuHelp, m.txtOutq, m.cboLibrary, m.txtWrkSplf})
        w->setEnabled(on);
    m.mnuOptions->setEnabled(on);
}

void MainWindowConnectView::connected(const QString& text) {
    frmMain& m = ctx_.mainWindow();
    m.showConnected(text);
    m.Refresh();
}

void MainWindowConnectView::focusOpen() { ctx_.mainWindow().cmdOK->setFocus(); }
void MainWindowConnectView::showConnectionOptions() { ctx_.optionsWindow().showModal(); }
void MainWindowConnectView::showNamingOptions() { ctx_.mainWindow().mnuOptions_Click(); }

// Shows the dialog without waiting, so this returns at once. The caller later polls
// signOnCancelled and signOnAnswer, then calls discardSignOn. Resetting cancelled first keeps an
// earlier cancel from being read as this one.
void MainWindowConnectView::showSignOn(const QString& userId) {
    frmLogin& login = ctx_.loginWindow();
    login.txtUserID->setText(userId);
    login.cancelled = false;
    if (ctx_.run.services.presenter)
        ctx_.run.services.presenter->showModeless(&login);
    else
        login.show();
}

// Answers false when the sign-on dialog is not loaded, for example after discardSignOn, rather
// than reading a flag from a dialog that is not there.
bool MainWindowConnectView::signOnCancelled() const { return ctx_.loginWindowLoaded() && ctx_.loginWindow().cancelled; }

SignOnAnswer MainWindowConnectView::signOnAnswer() const {
    frmLogin& login = ctx_.loginWindow();
    return {login.txtUserID->text(), login.txtPassword->text()};
}

void MainWindowConnectView::discardSignOn() { ctx_.unloadLoginWindow(); }

bool MainWindowConnectView::savePasswordChecked() const {
    return ctx_.loginWindowLoaded() && ctx_.loginWindow().chkSavePassword->isChecked();
}

// The modal form of the sign-on, used to start the server. Saving the password is switched off
// here, and the retitled window is refitted to its new title.
std::optional<SignOnAnswer> MainWindowConnectView::askServerStartSignOn(const QString& userId) {
    frmLogin& login = ctx_.loginWindow();
    login.txtUserID->setText(userId);
    login.chkSavePassword->setEnabled(false);
    login.setWindowTitle(QStringLiteral("Starting the iSeries Spoolwright server..."));
    WindowTitle::fit(&login);
    login.cancelled = false;
    if (ctx_.run.services.presenter)
        ctx_.run.services.presenter->showModal(&login);
    else
        login.exec();
    // Both the flag and the typed fields are read before unloadLoginWindow, because they belong to
    // the window that goes. A cancel gives nullopt even when a user and password were typed.
    const bool cancelled = login.cancelled;
    const SignOnAnswer typed{login.txtUserID->text(), login.txtPassword->text()};
    ctx_.unloadLoginWindow();
    if (cancelled) return std::nullopt;
    return typed;
}

void OutqChooserList::status(const QString& text) {
    frmMain& m = ctx_.mainWindow();
    m.setStatusPanel(text);
    m.Refresh();
}

void OutqChooserList::clearOutqs() { ctx_.outqWindow().lstOutq->clear(); }
void OutqChooserList::addOutqs(const QStringList& rows) { ctx_.outqWindow().lstOutq->addItems(rows); }

Outcome ConnectToHost(AppContext& ctx) {
    // Whichever way the connect ends, also once its message is told, the pointer found comes back.
    PointerGuard pointer;
    // The view outlives the procedure so that TellAll can also show its messages through the main
    // window.
    MainWindowConnectView view(ctx);
    ConnectResult connected = ConnectToHost(ctx.run.link, ctx.run.services, ctx.run.connection, view);
    TellAll(connected.telling, ctx.run.services, ctx.run.link, &view);
    return connected.outcome;
}

SignOnResult SignOn(AppContext& ctx) {
    MainWindowConnectView view(ctx);
    SignOnResult signedOn = SignOn(ctx.run.services, ctx.run.connection, ctx.run.link, view);
    TellAll(signedOn.telling, ctx.run.services, ctx.run.link, &view);
    return signedOn;
}

Outcome StartHostServerViaFtp(AppContext& ctx) {
    MainWindowConnectView view(ctx);
    const Outcome started = StartHostServerViaFtp(ctx.run.services, ctx.run.connection, view);
    // This procedure has no telling. A failure is reported here and returned as Told, so callers
    // know the user has already seen it.
    if (!started.failure) return started;
    ctx.run.services.report(*started.failure);
    return Outcome::Told(started.failure);
}

Outcome ListOutputQueues(AppContext& ctx) {
    OutqChooserList view(ctx);
    // The library is whatever the main window's library box currently shows, typed or chosen.
    StepResult listed = ListOutputQueues(ctx.run.link, ctx.run.services, ctx.run.connection,
                                         ctx.mainWindow().cboLibrary->currentText(), view);
    TellAll(listed.telling, ctx.run.services, ctx.run.link);
    return listed.outcome;
}

Outcome GetSpoolFiles(AppContext& ctx, const QString& outq, const QString& library, const QString& user) {
    // The spooled files go into the grid of the spooled-file screen. The main window's outq text
    // goes along with the outq that was passed in.
    StepResult listed = GetSpoolFiles(ctx.run.link, ctx.run.services, ctx.run.connection, ctx.frmSplf().grdSplf(), outq,
                                      library, user, ctx.mainWindow().txtOutq->text());
    TellAll(listed.telling, ctx.run.services, ctx.run.link);
    return listed.outcome;
}
