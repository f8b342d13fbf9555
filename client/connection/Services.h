#pragma once
#include <QDateTime>
#include <QString>
#include <functional>
#include <memory>
#include <optional>

#include "ProgramVersion.h"
#include "Reporting.h"
#include "SettingKeys.h"
#include "SettingValues.h"
#include "platform/Automation.h"
#include "platform/Clock.h"
#include "platform/FtpScriptRunner.h"
#include "platform/HostSocket.h"
#include "platform/Keyboard.h"
#include "platform/MachineRegistry.h"
#include "platform/MessageBoxes.h"
#include "platform/Paths.h"
#include "platform/Presenter.h"
#include "platform/Printer.h"
#include "platform/ProcessStarter.h"
#include "platform/SafeOutputFile.h"
#include "platform/SettingsStore.h"

// "End the program": thrown after the steps the program names; the executable
// turns it into its exit status, tests catch it.
struct ProgramEnd {
    int exitStatus;
    QString reason;
};

// What ends the process when a window's handler ends the program: the
// executable installs one.
class EndOfProcess {
public:
    virtual ~EndOfProcess() = default;
    virtual void endProcess(const ProgramEnd& end) = 0;
};

// The platform services of one run and the helpers every layer uses on them
// (settings, message boxes, the end of the program). The desktop program puts
// the real ones in; tests put doubles. Replaceable before first use.
class Services {
public:
    // Failures and questions go to the message boxes in use until a run puts
    // others in. With the run's mode, a run over a whole queue keeps its
    // refusals quiet, and nobody answers a batch run.
    explicit Services(const RunMode* mode = nullptr);
    virtual ~Services() = default;
    Services(const Services&) = delete;
    Services& operator=(const Services&) = delete;

    static constexpr const char* kAppTitle = "iSeries Spoolwright";
    static constexpr const char* kSection = "Settings";

    // Waits, time-outs, and the date and time of day a run puts on what it
    // writes (the documents, a settings file's save time, the batch run's
    // start): the system's until a run or a test puts another.
    std::unique_ptr<Clock> clock = std::make_unique<RealClock>();
    std::unique_ptr<MessageBoxes> msg;
    std::unique_ptr<SettingsStore> settings;
    std::unique_ptr<MachineRegistry> machineRegistry;
    std::unique_ptr<Presenter> presenter;
    std::unique_ptr<ProcessStarter> processes;
    std::unique_ptr<Paths> paths;
    // The sockets of the link to the host.
    std::unique_ptr<HostSocketFactory> sockets;
    std::unique_ptr<HostSocket> makeSocket() { return sockets->makeSocket(); }
    std::unique_ptr<Keyboard> keyboard;
    std::unique_ptr<Automation> automation;
    std::unique_ptr<Printer> printer;
    // Runs FTP command scripts (the server start) in place of ftp.exe.
    std::unique_ptr<FtpScriptRunner> ftp;
    // The version the windows show; a test pins one, so that its pictures stay
    // the same from one version to the next.
    const ProgramVersion& version() const { return version_; }
    void pinVersion(const ProgramVersion& version) { version_ = version; }
    // The date and time of day, as the clock tells them.
    QDateTime now() const { return clock->wallTime(); }
    // The folders this run's downloads write in, tidied by `now()`.
    SafeOutputFile::Folders outputFolders;
    // Where failures and questions go: the windows show them, an unattended
    // run writes them on standard error, tests record them.
    std::unique_ptr<Reporter> reporter;
    std::unique_ptr<Asker> asker;

    // Remembered values of this program, section "Settings", each read as its
    // entry's kind says (SettingKeys.h): a text as stored, a truth or number
    // as its value; what the entry gives while not set otherwise.
    QString getSetting(const TextKey& key);
    std::optional<bool> getSetting(const TruthKey& key);
    std::optional<int> getSetting(const NumberKey& key);
    void saveSetting(const TextKey& key, const QString& value);
    // A truth as "True" or "False", a number in digits.
    void saveSetting(const TruthKey& key, bool value);
    // A check box's state as a number (a loose truth reads it back: 0 is false).
    void saveSetting(const TruthKey& key, Qt::CheckState state);
    void saveSetting(const NumberKey& key, int value);
    template <class T>
    void saveSetting(const TruthKey&, T) = delete;
    void saveSetting(const NumberKey&, bool) = delete;
    // Whether anything is stored for the entry (a text "None" counts as nothing).
    template <SettingKind Kind>
    bool isStored(const SettingKey<Kind>& key) const {
        return IsStored(stored(key.name));
    }
    // The sign-on's user and password: kNotKept when never stored; saveNotKept
    // stores the password so when it is not to be kept.
    QString getKept(const TextKey& key);
    void saveNotKept(const TextKey& key);
    void removeSetting(const TextKey& key);
    // Fills in a value not set or blank: the entry's first-start value, or the one given.
    template <SettingKind Kind>
    void seedSetting(const SettingKey<Kind>& key) {
        seed(key.name, key.firstStartValue());
    }
    void seedSetting(const TextKey& key, const QString& value) { seed(key.name, value); }
    // The file of this program's remembered values ("" when they are in none).
    QString settingsFileName() const;
    // Why the last value saved did not reach that file ("" when it did).
    QString settingsSaveProblem() const;
    void report(const Failure& failure);
    // Reports the failure and gives it back, for the stop that carries it.
    Failure tell(Failure failure);
    int ask(const Question& question);
    bool nobodyAnswers() const { return asker && asker->nobodyAnswers(); }
    // MsgBox with the described argument order (the windows' own boxes).
    int msgBox(const QString& text, MsgButtons buttons = MsgButtons::OK, MsgIcon icon = MsgIcon::None,
               const QString& title = BoxTitle(), int defaultButton = 1);
    // Ends the program (throws ProgramEnd).
    [[noreturn]] void endProgram(int status, const QString& reason = {});
    // Runs a window's event handler: nothing it throws crosses the event loop.
    // A ProgramEnd goes to the end of process installed (the executable ends
    // the process there) or, when there is none (tests), is kept as
    // programEnded; anything else is reported and the program goes on.
    void runHandler(const std::function<void()>& handler);
    void installEndOfProcess(std::unique_ptr<EndOfProcess> end) { endInEvent_ = std::move(end); }
    const std::optional<ProgramEnd>& programEnded() const { return programEnded_; }
    // Exit status of the stop sequence's end: 0 until something that happened
    // (a stop signal, a changed host) names another.
    int stopExitStatus() const { return stopExitStatus_; }
    void stopWith(int status) { stopExitStatus_ = status; }

private:
    ProgramVersion version_;
    std::unique_ptr<EndOfProcess> endInEvent_;
    std::optional<ProgramEnd> programEnded_;
    int stopExitStatus_ = 0;

    QString stored(const char* name, const QString& whenNotStored = QString::fromLatin1(kNotStored)) const;
    void store(const char* name, const QString& value);
    void seed(const char* name, const QString& value);
};
