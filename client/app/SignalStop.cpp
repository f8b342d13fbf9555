#include "SignalStop.h"

#include <unistd.h>
#include <QApplication>
#include <QDialog>

#include "AppContext.h"
#include "client/batch/BatchRun.h"
#include "client/connection/HostLink.h"
#include "frmMain.h"
#include "platform/StopSignals.h"

WindowsStopOnSignal::WindowsStopOnSignal(AppContext& ctx) : ctx_(ctx) {
    CatchStopSignals();
    if (StopSignalPipe() < 0) return;
    notifier_ = std::make_unique<QSocketNotifier>(StopSignalPipe(), QSocketNotifier::Read);
    QObject::connect(notifier_.get(), &QSocketNotifier::activated, notifier_.get(),
                     [this] { ctx_.run.services.runHandler([this] { stop(); }); });
}

WindowsStopOnSignal::~WindowsStopOnSignal() {
    notifier_.reset();
    ReleaseStopSignals();
}

void WindowsStopOnSignal::stop() {
    char drained;
    while (::read(StopSignalPipe(), &drained, 1) > 0) {
    }
    const int signal = StopSignal();
    if (!signal || stopping_) return;
    stopping_ = true;
    StopSignalActedOn();
    Services& services = ctx_.run.services;
    services.stopWith(128 + signal);
    // Nobody waits for the host's answer to the cancel: the session may be gone in a moment.
    ctx_.run.link.cancelGraceMs = 0;
    reporterBefore_ = std::move(services.reporter);
    askerBefore_ = std::move(services.asker);
    ReportOnStandardError(ctx_.run);
    if (ctx_.mainWindow().closeNowOrAfterTheDownload()) return;
    // A dialog or box that the download waits on (a save-as dialog, a report's message) is
    // answered as its Cancel would be: nobody is left to answer it, and the download must end.
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* dialog = qobject_cast<QDialog*>(w); dialog && dialog->isVisible() && dialog->isModal())
            dialog->reject();
}
