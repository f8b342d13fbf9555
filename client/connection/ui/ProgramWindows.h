#pragma once
#include <QString>

#include "client/connection/Reporting.h"

class frmOptions;
class SplfScreenApi;

// The program's own windows as the windows of each layer reach them: the main
// window (loaded on first use, as a default instance is), the spooled-file
// screen, and the registry that unloads a layer's window. The program's
// windows (client/app) answer; nothing below the windows sees this.
class ProgramWindows {
public:
    virtual ~ProgramWindows() = default;

    // --- the main window; each call but the first loads it ---
    virtual bool mainWindowLoaded() const = 0;
    virtual bool isNotConnected() = 0;
    virtual QString outq() = 0;
    virtual QString library() = 0;
    virtual QString user() = 0;
    virtual void setOutq(const QString& text) = 0;
    virtual void setLibrary(const QString& text) = 0;
    virtual void setUser(const QString& text) = 0;
    virtual void refreshMainWindow() = 0;
    virtual void setStatusPanel(const QString& text) = 0;
    // File > Save settings (on exit) is checked.
    virtual bool saveSettingsChecked() = 0;
    virtual void generalHelp() = 0;
    virtual void about() = 0;

    // --- the registry ---
    // Whether w is the program's options window; unloading it is safe from
    // inside its own handlers.
    virtual bool isOptionsWindow(const frmOptions* w) const = 0;
    virtual void unloadOptionsWindow() = 0;
    // Safe from inside the about box's own handler.
    virtual void unloadAboutWindow() = 0;
    // The spooled-file screen, made on first use; a screen that deletes itself
    // is forgotten first.
    virtual SplfScreenApi& splfScreen() = 0;
    virtual bool forgetSplfScreen(const SplfScreenApi* screen) = 0;
    // The spooled files of a queue into the screen, as View > Refresh lists them.
    virtual Outcome getSpoolFiles(const QString& outq, const QString& library, const QString& user) = 0;
};
