#pragma once
#include <QSocketNotifier>
#include <memory>

#include "client/connection/Reporting.h"

class AppContext;

// While it lives, SIGTERM, SIGINT and SIGHUP (a desktop session that logs
// out, a service manager, Ctrl+C in the terminal that started the program)
// end the program with windows as its close box does during a download: the
// report in hand ends as a cancel does (an earlier file byte for byte as it
// was, the host's answer to the cancel not waited for), the stop sequence
// clears the work folder, and the program ends with 128 and the signal's
// number. No box waits for the person who has gone: what the run would show
// goes to standard error. A signal that comes again never skips that end.
class WindowsStopOnSignal {
public:
    explicit WindowsStopOnSignal(AppContext& ctx);
    ~WindowsStopOnSignal();  // the signals' handlers as they were
    WindowsStopOnSignal(const WindowsStopOnSignal&) = delete;
    WindowsStopOnSignal& operator=(const WindowsStopOnSignal&) = delete;

private:
    void stop();
    AppContext& ctx_;
    std::unique_ptr<QSocketNotifier> notifier_;
    bool stopping_ = false;
    // What was told and asked before, kept alive: a box of theirs may still be on the stack.
    std::unique_ptr<Reporter> reporterBefore_;
    std::unique_ptr<Asker> askerBefore_;
};
