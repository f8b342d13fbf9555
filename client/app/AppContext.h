#pragma once
#include <QString>
#include <QStringList>
#include <memory>
#include <optional>
#include <string>

#include "UpperWindows.h"
#include "client/connection/ui/ProgramWindows.h"
#include "client/download/RunContext.h"
#include "client/download/ui/WindowContext.h"

class QWidget;
class frmAbout;
class frmMain;
class frmOptions;
class frmOutq;
class frmLogin;
class SplfScreenApi;

// A window of a higher layer that a lower one reaches, created on first use
// (by the upper windows' maker), as default instances are.
template <class T>
struct LazyWindow {
    std::unique_ptr<T> obj;
    bool loaded() const { return obj != nullptr; }
    void unload() { obj.reset(); }
};

// The run with its windows: the run below the windows and the window
// registry (single default instances, created on first use; those of the
// layers above made by their UpperWindows). Tests make a fresh one; nothing
// is file-static.
class AppContext {
public:
    AppContext();
    ~AppContext();
    AppContext(const AppContext&) = delete;
    AppContext& operator=(const AppContext&) = delete;

    // The services, the link and the subsystems' state; the windows hand it
    // to the code below them. Declared first, so it outlives every window.
    RunContext run;

private:
    // The program's windows as the windows of the layers below see them.
    class AppProgramWindows : public ProgramWindows {
    public:
        explicit AppProgramWindows(AppContext& ctx) : ctx_(ctx) {}
        bool mainWindowLoaded() const override;
        bool isNotConnected() override;
        QString outq() override;
        QString library() override;
        QString user() override;
        void setOutq(const QString& text) override;
        void setLibrary(const QString& text) override;
        void setUser(const QString& text) override;
        void refreshMainWindow() override;
        void setStatusPanel(const QString& text) override;
        bool saveSettingsChecked() override;
        void generalHelp() override;
        void about() override;
        bool isOptionsWindow(const frmOptions* w) const override;
        void unloadOptionsWindow() override;
        void unloadAboutWindow() override;
        SplfScreenApi& splfScreen() override;
        bool forgetSplfScreen(const SplfScreenApi* screen) override;
        Outcome getSpoolFiles(const QString& outq, const QString& library, const QString& user) override;

    private:
        AppContext& ctx_;
    } programWindows_{*this};

public:
    // An unattended run: message boxes go to standard error and are answered
    // with their default button.
    void useBatchMessageBoxes();

    // What the windows of the layers below reach: the run, the program's
    // windows as they see them, and their own windows made on first use.
    WindowContext windows{run, programWindows_};
    // The windows of the layers above, and what this layer asks of them.
    UpperWindows& upperWindows() { return *upper_; }
    void installUpperWindows(std::unique_ptr<UpperWindows> windows);

    // --- windows ---
    frmMain& mainWindow();
    bool mainWindowLoaded() const;
    frmOptions& optionsWindow();
    bool optionsWindowLoaded() const { return options_ != nullptr; }
    frmAbout& aboutWindow();
    bool aboutWindowLoaded() const { return about_ != nullptr; }
    void unloadAboutWindow();    // safe from inside the window's own handler
    void unloadOptionsWindow();  // safe from inside the window's own handlers
    frmLogin& loginWindow();
    bool loginWindowLoaded() const { return login_ != nullptr; }
    void unloadLoginWindow();
    // The output-queue chooser: loaded by the queue list, unloaded after its show.
    frmOutq& outqWindow();
    bool outqWindowLoaded() const { return outq_ != nullptr; }
    void unloadOutqWindow();
    // The spooled-file screen, built by the download control.
    LazyWindow<SplfScreenApi> splfScreen;
    SplfScreenApi& frmSplf();

private:
    // Hands the link's news to the spooled-file screen.
    class ScreenLinkObserver : public LinkObserver {
    public:
        explicit ScreenLinkObserver(AppContext& ctx) : ctx_(ctx) {}
        void linkStatus(const QString& text) override;
        void linkBusy(bool busy) override;

    private:
        AppContext& ctx_;
    } screenObserver_{*this};
    std::unique_ptr<frmMain> main_;
    std::unique_ptr<frmOptions> options_;
    std::unique_ptr<frmAbout> about_;
    std::unique_ptr<frmOutq> outq_;
    std::unique_ptr<frmLogin> login_;
    std::unique_ptr<UpperWindows> upper_;
};
