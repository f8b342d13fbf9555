/*
 * Builds the run's desktop services and keeps one lazily made instance of each program window,
 * handing them out by reference. The constructor fills the service slots, makes the upper-window
 * maker and registers the screen observer with the link; the destructor removes that observer
 * before any window goes. Getters create their window on first call, and unloads either delete at
 * once or hide and defer deletion to the event loop. AppProgramWindows answers the lower layers'
 * questions mostly through mainWindow(), so those calls load the main window if it is not loaded
 * yet.
 */
#include "AppContext.h"

#include <QAction>
#include <QComboBox>
#include <QLineEdit>

#include "ConnectionWindows.h"
#include "client/connection/HostLink.h"
#include "client/connection/SplfScreenApi.h"
#include "client/connection/ui/frmLogin.h"
#include "client/connection/ui/frmOptions.h"
#include "client/connection/ui/frmOutq.h"
#include "client/delivery/OfficeSetup.h"
#include "frmAbout.h"
#include "frmMain.h"
#include "platform/DesktopPaths.h"
#include "platform/FileMachineRegistry.h"
#include "platform/FtpClientRunner.h"
#include "platform/IniSettingsStore.h"
#include "platform/QProcessStarter.h"
#include "platform/ui/QtMessageBoxes.h"
#include "platform/ui/QtPresenter.h"
#include "platform/ui/QtPrinter.h"
#include "platform/ui/WidgetKeyboard.h"

AppContext::AppContext() {
    // The desktop services; nothing here touches a file or a device until it is used.
    run.services.paths = std::make_unique<DesktopPaths>();
    run.services.msg = std::make_unique<QtMessageBoxes>(QString::fromLatin1(Services::kAppTitle));
    // The callback reads run.services when a problem is reported, not now, so a problem met after
    // useBatchMessageBoxes goes to the batch boxes.
    run.services.settings =
        std::make_unique<IniSettingsStore>(run.services.paths->configPath(), [this](const QString& problem) {
            run.services.msgBox(problem, MsgButtons::OK, MsgIcon::Exclamation,
                                QString::fromLatin1(Services::kAppTitle));
        });
    run.services.machineRegistry =
        std::make_unique<FileMachineRegistry>(FileMachineRegistry::defaultPath(run.services.paths->appPath()));
    run.services.presenter = std::make_unique<QtPresenter>();
    // The clock is fetched on each call rather than captured here, so a clock slot replaced later
    // is still the one used.
    run.services.processes = std::make_unique<QProcessStarter>([this] { return run.services.clock.get(); });
    run.services.keyboard = std::make_unique<WidgetKeyboard>();
    InstallOfficeStandIns(run);
    run.services.printer = std::make_unique<QtPrinter>();
    run.services.ftp = std::make_unique<FtpClientRunner>();
    // frmSplf() dereferences upper_, so this must exist before the observer below can ask for the
    // screen.
    upper_ = std::make_unique<UpperWindows>(*this);
    run.link.addObserver(&screenObserver_);
}

AppContext::~AppContext() {
    // Removed first, so the link can no longer call into the spooled-file screen while the windows
    // are torn down.
    run.link.removeObserver(&screenObserver_);
    about_.reset();
    outq_.reset();
    login_.reset();
    options_.reset();
    main_.reset();
    splfScreen.unload();
}

// Replaces only the message box service; everything that reaches boxes through run.services,
// including the settings callback, follows the change.
void AppContext::useBatchMessageBoxes() { run.services.msg = std::make_unique<BatchMessageBoxes>(); }

namespace {
// Unloads a window that may be running one of its own handlers right now:
// hidden at once, deleted when the event loop is back.
template <class T>
void unloadLater(std::unique_ptr<T>& window) {
    if (!window) return;
    // Hidden at once so it leaves the screen now; release() drops ownership so the reset pointer
    // reports the window unloaded while Qt still holds the object until deleteLater runs.
    window->hide();
    window.release()->deleteLater();
}
}  // namespace

frmMain& AppContext::mainWindow() {
    if (!main_) {
        main_ = std::make_unique<frmMain>(*this);
        // Form_Load runs only once, when the window is first made; later calls return the same
        // window untouched.
        main_->Form_Load();
    }
    return *main_;
}

bool AppContext::mainWindowLoaded() const { return main_ != nullptr; }

frmOptions& AppContext::optionsWindow() {
    if (!options_) options_ = std::make_unique<frmOptions>(run.services, run.connection, programWindows_);
    return *options_;
}

frmAbout& AppContext::aboutWindow() {
    if (!about_) {
        about_ = std::make_unique<frmAbout>(run.services, programWindows_);
        about_->Form_Load();
    }
    return *about_;
}

void AppContext::unloadAboutWindow() { unloadLater(about_); }

frmOutq& AppContext::outqWindow() {
    if (!outq_) outq_ = std::make_unique<frmOutq>(run.services, run.connection, programWindows_);
    return *outq_;
}

// Deleted immediately, unlike the deferred unloads, so this must not run from inside one of the
// chooser's own handlers.
void AppContext::unloadOutqWindow() { outq_.reset(); }

void AppContext::unloadOptionsWindow() { unloadLater(options_); }

frmLogin& AppContext::loginWindow() {
    if (!login_) login_ = std::make_unique<frmLogin>(run.services, run.connection, run.link);
    return *login_;
}

void AppContext::unloadLoginWindow() { unloadLater(login_); }

SplfScreenApi& AppContext::frmSplf() {
    // Made by the upper layer's maker, so installUpperWindows before the first call decides which
    // screen type is built.
    if (!splfScreen.obj) splfScreen.obj = upper_->makeSplfScreen();
    return *splfScreen.obj;
}

void AppContext::installUpperWindows(std::unique_ptr<UpperWindows> windows) { upper_ = std::move(windows); }

// Unlike linkBusy, a status text creates the screen if it is not loaded, so status news is never
// dropped.
void AppContext::ScreenLinkObserver::linkStatus(const QString& text) { ctx_.frmSplf().setStatus(text); }

void AppContext::ScreenLinkObserver::linkBusy(bool busy) {
    if (ctx_.splfScreen.loaded()) ctx_.splfScreen.obj->linkBusy(busy);
}

bool AppContext::AppProgramWindows::mainWindowLoaded() const { return ctx_.mainWindowLoaded(); }
bool AppContext::AppProgramWindows::isNotConnected() { return ctx_.mainWindow().isNotConnected(); }
QString AppContext::AppProgramWindows::outq() { return ctx_.mainWindow().txtOutq->text(); }
QString AppContext::AppProgramWindows::library() { return ctx_.mainWindow().cboLibrary->currentText(); }
QString AppContext::AppProgramWindows::user() { return ctx_.mainWindow().txtWrkSplf->text(); }
void AppContext::AppProgramWindows::setOutq(const QString& text) { ctx_.mainWindow().txtOutq->setText(text); }
void AppContext::AppProgramWindows::setLibrary(const QString& text) { ctx_.mainWindow().cboLibrary->setEditText(text); }
void AppContext::AppProgramWindows::setUser(const QString& text) { ctx_.mainWindow().txtWrkSplf->setText(text); }
void AppContext::AppProgramWindows::refreshMainWindow() { ctx_.mainWindow().Refresh(); }
void AppContext::AppProgramWindows::setStatusPanel(const QString& text) { ctx_.mainWindow().setStatusPanel(text); }
bool AppContext::AppProgramWindows::saveSettingsChecked() { return ctx_.mainWindow().itmSaveSettings->isChecked(); }
void AppContext::AppProgramWindows::generalHelp() { ctx_.mainWindow().itmGeneralHelp_Click(); }
void AppContext::AppProgramWindows::about() { ctx_.mainWindow().itmAbout_Click(); }

bool AppContext::AppProgramWindows::isOptionsWindow(const frmOptions* w) const {
    // The null check keeps a null w from matching when no options window is loaded.
    return ctx_.options_ && ctx_.options_.get() == w;
}

void AppContext::AppProgramWindows::unloadOptionsWindow() { ctx_.unloadOptionsWindow(); }
void AppContext::AppProgramWindows::unloadAboutWindow() { ctx_.unloadAboutWindow(); }

SplfScreenApi& AppContext::AppProgramWindows::splfScreen() { return ctx_.frmSplf(); }

bool AppContext::AppProgramWindows::forgetSplfScreen(const SplfScreenApi* screen) {
    // Only the screen currently held is forgotten; any other pointer leaves the slot alone and
    // returns false.
    if (ctx_.splfScreen.obj.get() != screen) return false;
    (void)ctx_.splfScreen.obj.release();
    return true;
}

Outcome AppContext::AppProgramWindows::getSpoolFiles(const QString& outq, const QString& library, const QString& user) {
    return GetSpoolFiles(ctx_, outq, library, user);
}
