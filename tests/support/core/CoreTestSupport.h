#pragma once
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <memory>

#include "client/connection/Connect.h"
#include "client/connection/HostLink.h"
#include "client/connection/Telling.h"
#include "client/download/DownloadOptions.h"
#include "client/download/RunContext.h"
#include "platform/Clock.h"
#include "platform/MemoryMachineRegistry.h"
#include "tests/doubles/MemorySettingsStore.h"
#include "tests/doubles/RecordingAutomation.h"
#include "tests/doubles/RecordingKeyboard.h"
#include "tests/doubles/RecordingPrinter.h"
#include "tests/doubles/RecordingProcessStarter.h"
#include "tests/doubles/ScriptedMessageBoxes.h"
#include "tests/doubles/TempPaths.h"
#include "tests/doubles/TestSocketFactory.h"
#include "tests/doubles/VirtualClock.h"

// A test program runs as on a machine without a desktop, whichever machine
// runs it: a test that needs one gives it to the code it drives.
void leaveTheDesktop();
// The QCoreApplication of a test program of the libraries below the windows.
void ensureCoreApplication();

// Where a test's pictures (of windows, of documents' pages) go:
// SW_SCREENSHOT_DIR when set (the screenshots target sets <build>/screenshots),
// else a temporary folder of this test process.
QString screenshotDir();

// A remembered value as the store holds it, by the name it is stored under
// ("None" when nothing is), and a value stored so: what an earlier run or the
// user's own copy left there.
QString StoredSetting(Services& services, const QString& name);
void StoreSetting(Services& services, const QString& name, const QString& value);

// A fresh context for one test: virtual clock, scripted message boxes,
// remembered values in memory, a private temporary folder with every path of
// the program under it, and doubles for everything else (an empty machine
// registry, no automation program, recorded starts, keys and printing).
// Ctx is RunContext below the windows, AppContext above them (which holds
// its RunContext as `run`).
inline RunContext& RunOf(RunContext& ctx) { return ctx; }
template <class Ctx>
RunContext& RunOf(Ctx& ctx) {
    return ctx.run;
}

template <class Ctx>
struct BasicTestContext {
    explicit BasicTestContext(void (*makeApplication)() = ensureCoreApplication) {
        makeApplication();
        Services& services = RunOf(ctx).services;
        clock = install(services.clock, std::make_unique<VirtualClock>());
        boxes = install(services.msg, std::make_unique<ScriptedMessageBoxes>());
        store = install(services.settings, std::make_unique<MemorySettingsStore>());
        paths = install(services.paths, std::make_unique<TempPaths>(dir.path()));
        processes = install(services.processes, std::make_unique<RecordingProcessStarter>());
        registry = install(services.machineRegistry, std::make_unique<MemoryMachineRegistry>());
        keyboard = install(services.keyboard, std::make_unique<RecordingKeyboard>());
        automation = install(services.automation, std::make_unique<RecordingAutomation>());
        printer = install(services.printer, std::make_unique<RecordingPrinter>());
    }
    Ctx ctx;
    VirtualClock* clock = nullptr;
    ScriptedMessageBoxes* boxes = nullptr;
    MemorySettingsStore* store = nullptr;
    TempPaths* paths = nullptr;
    RecordingProcessStarter* processes = nullptr;
    MemoryMachineRegistry* registry = nullptr;
    RecordingKeyboard* keyboard = nullptr;
    RecordingAutomation* automation = nullptr;
    RecordingPrinter* printer = nullptr;
    QTemporaryDir dir;
    QString setting(const QString& key) { return StoredSetting(RunOf(ctx).services, key); }

protected:
    // Puts the double in place of the context's service; returns it for the test.
    template <class Service, class Double>
    static Double* install(std::unique_ptr<Service>& slot, std::unique_ptr<Double> d) {
        Double* raw = d.get();
        slot = std::move(d);
        return raw;
    }
};
using CoreTestContext = BasicTestContext<RunContext>;

// What a download and its link tell the user on the way, in order: the
// download's progress texts and the link's status texts, and the link's ends.
class StatusRecorder : public DownloadProgress, public LinkObserver {
public:
    explicit StatusRecorder(HostLink& link) : link_(link) { link_.addObserver(this); }
    ~StatusRecorder() override { link_.removeObserver(this); }
    void status(const QString& text) override { history << text; }
    void linkStatus(const QString& text) override { history << text; }
    void linkLost() override { ++lost; }
    void linkClosed() override { ++closed; }
    QString last() const { return history.isEmpty() ? QString() : history.last(); }
    QStringList history;
    int lost = 0;
    int closed = 0;

private:
    HostLink& link_;
};

// Remembers a user and the scrambled form of a password, as a sign-on with
// "Save password" ticked leaves them, so that a connection asks nothing.
void rememberSignOn(Services& services, const QString& user, const QString& password);

// A text as an editor saves it as "Unicode": UTF-16 with its byte-order
// mark, little- or big-endian.
QByteArray Utf16WithMark(const QString& text, bool littleEndian);

// A loopback address of this test process's own (127.x.y.z), so that tests
// using the real port numbers run in parallel. Checks that `port` is free there.
QString uniqueLoopbackAddress(quint16 port = 17850);

// Tells the failure a procedure handed back, as the run does after it (the
// boxes the user sees); the result as it came.
inline Outcome TellingFailure(RunContext& ctx, Outcome outcome) {
    TellAll(outcome.telling, ctx.services, ctx.link);
    if (outcome.failure) ctx.services.report(*outcome.failure);
    return outcome;
}
template <class Result>
Result TellingFailure(RunContext& ctx, Result result) {
    TellAll(result.outcome.telling, ctx.services, ctx.link);
    if (result.outcome.failure) ctx.services.report(*result.outcome.failure);
    return result;
}

// Tells what a connection step handed back, as its caller does (with the
// connect's view for what follows); the result as it came.
template <class Result>
Result Told(RunContext& ctx, Result result, ConnectView* view = nullptr) {
    TellAll(result.telling, ctx.services, ctx.link, view);
    return result;
}

// The connect as the program runs it: the step, then its telling, the
// pointer found put back however it ends.
Outcome ConnectAndTell(HostLink& link, Services& services, ConnectionState& state, ConnectView& view);

// One request and its reply over the link, what failed told as the
// program's callers tell it.
LinkAnswer SendReceive(HostLink& link, const std::string& request, std::string& reply);
