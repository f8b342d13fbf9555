/*
 * Holds the installer's run state. The two windows are created on first use, message boxes and
 * settings go through the injected services, and ending the program is an exception that
 * runHandler hands to endInEvent or keeps in programEnded. useDesktopServices fills in every
 * service for a desktop run and works out where the older install's drive lives and where the save
 * file is looked for.
 */
#include "HostprepContext.h"

#include <QApplication>
#include <QDir>
#include <QStandardPaths>

#include "frmLogin.h"
#include "frmMain.h"
#include "platform/DesktopPaths.h"
#include "platform/FtpClientRunner.h"
#include "platform/IniSettingsStore.h"
#include "platform/ui/QtMessageBoxes.h"
#include "platform/ui/QtPresenter.h"

namespace hostprep {

HostprepContext::HostprepContext() = default;

HostprepContext::~HostprepContext() {
    // The login window goes first because it was given a pointer to the main window, which must
    // outlive it.
    login_.reset();
    main_.reset();
}

frmMain& HostprepContext::mainWindow() {
    if (!main_) main_ = std::make_unique<frmMain>(*this);
    return *main_;
}

frmLogin& HostprepContext::loginWindow() {
    // If the main window has not been created yet, the login window gets a null pointer for it.
    if (!login_) login_ = std::make_unique<frmLogin>(*this, main_.get());
    return *login_;
}

void HostprepContext::unloadLoginWindow() { login_.reset(); }

int HostprepContext::msgBox(const QString& text, MsgButtons buttons, MsgIcon icon, const QString& title) {
    return msg->show(text, buttons, icon, title);
}

void HostprepContext::saveSetting(const QString& key, const QString& value) {
    settings->save(QString::fromLatin1(kAppTitle), QString::fromLatin1(kSection), key, value);
}

QString HostprepContext::getSetting(const QString& key, const QString& def) {
    return settings->get(QString::fromLatin1(kAppTitle), QString::fromLatin1(kSection), key, def);
}

// Never returns: the HostprepEnd unwinds to runHandler, or to main or a test that catches it.
void HostprepContext::endProgram(int status, const QString& reason) { throw HostprepEnd{status, reason}; }

void HostprepContext::runHandler(const std::function<void()>& handler) {
    try {
        handler();
    } catch (const HostprepEnd& e) {
        if (endInEvent)
            endInEvent(e);
        else
            programEnded = e;
    }
}

void HostprepContext::useDesktopServices() {
    paths = std::make_unique<DesktopPaths>();
    clock = std::make_unique<RealClock>();
    msg = std::make_unique<QtMessageBoxes>(BoxTitle());
    settings = std::make_unique<IniSettingsStore>(paths->configPath(),
                                                  [this](const QString& problem) { settingsProblems << problem; });
    presenter = std::make_unique<QtPresenter>();
    // Which refusals the install script goes on after is the install's own
    // rule (RunHostInstall); every reply is read and judged.
    ftp = std::make_unique<FtpClientRunner>();
    beep = [] { QApplication::beep(); };

    // A non-empty HOSTPREP_DRIVE_C wins on every platform; otherwise drive C is C:/ on Windows, or
    // drive_c under WINEPREFIX, which defaults to ~/.wine.
    const QString overridden = qEnvironmentVariable("HOSTPREP_DRIVE_C");
    if (!overridden.isEmpty()) {
        oldDriveRoot = overridden;
    } else {
#ifdef Q_OS_WIN
        oldDriveRoot = QStringLiteral("C:/");
#else
        // An older Windows install on this machine lives in a Wine prefix.
        const QString prefix = qEnvironmentVariable("WINEPREFIX", QDir::homePath() + QStringLiteral("/.wine"));
        oldDriveRoot = prefix + QStringLiteral("/drive_c");
#endif
    }

    // The save file travels with the program: beside it, or in the data
    // folders of an install (".../share/Tolvane/iSeries Spoolwright").
    const QString app = paths->appPath();
    // Search order: the program's own folder, then the share folder relative to it, then each
    // generic data location in the order Qt returns them.
    saveFileFolders = {app, QDir(app).filePath(QStringLiteral("../share/Tolvane/iSeries Spoolwright"))};
    for (const QString& d : QStandardPaths::standardLocations(QStandardPaths::GenericDataLocation))
        saveFileFolders << d + QStringLiteral("/Tolvane/iSeries Spoolwright");
}

}  // namespace hostprep
