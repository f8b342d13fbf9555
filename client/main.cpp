#include <QApplication>
#include <QGuiApplication>
#include <csignal>
#include <cstdio>
#include <cstdlib>

#include "client/app/AppContext.h"
#include "client/app/ControlWindows.h"
#include "client/app/SignalStop.h"
#include "client/app/Startup.h"
#include "client/batch/BatchRun.h"
#include "client/control/ui/frmSplf.h"
#include "client/delivery/MailSetup.h"
#include "client/download/ui/DownloadWindows.h"
#include "platform/RuntimeDirectory.h"
#include "platform/StopSignals.h"
#include "platform/ui/QtPrinter.h"

namespace {
#ifdef SIGPIPE
// A write to a pipe nobody reads any more fails instead of ending the program.
// A handler rather than SIG_IGN: the programs it starts get the default back.
void onBrokenPipe(int) {}
#endif

// An unattended run shows nothing: the offscreen platform, unless the caller chose one.
void chooseOffscreen() {
#if defined(Q_OS_UNIX) && !defined(Q_OS_MACOS)
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
#endif
}

// Each shell argument as it was given, empty ones included.
QStringList argumentsOf(int argc, char** argv) {
    QStringList arguments;
    for (int i = 1; i < argc; ++i) arguments << QString::fromLocal8Bit(argv[i]);
    return arguments;
}

// The offscreen platform says for every window it shows that it cannot pass
// size hints on. An unattended run's standard error is for what went wrong.
// The toolkit's notes go as the program's own lines do, so that a log
// nobody reads never holds back a stop.
void withoutSizeHintNotes(QtMsgType type, const QMessageLogContext& where, const QString& text) {
    if (text == QLatin1String("This plugin does not support propagateSizeHints()")) return;
    WriteStandardStream(2, (qFormatLogMessage(type, where, text) + QLatin1Char('\n')).toLocal8Bit());
}

// "End the program" inside a window event: the stop sequence has done its
// steps; the remembered values are put down and the process ends at once,
// as nothing that was waiting underneath may run on.
class EndAtOnce : public EndOfProcess {
public:
    explicit EndAtOnce(AppContext& ctx) : ctx_(ctx) {}
    void endProcess(const ProgramEnd& e) override {
        // An end that came before the stop sequence leaves no work folder behind either.
        ctx_.run.connection.clearWorkDirectory();
        ctx_.run.services.settings.reset();
        std::fflush(nullptr);
        std::_Exit(e.exitStatus);
    }

private:
    AppContext& ctx_;
};
}  // namespace

int main(int argc, char** argv) {
    // A file that reaches the size limit fails its write (reported as a full
    // disk) instead of ending the program with the other reports undone.
#ifdef SIGXFSZ
    std::signal(SIGXFSZ, SIG_IGN);
#endif
    // A cron job's log read through a pipe whose reader has gone (`| head`) loses
    // the lines, never the reports still to come or the clearing of the work folder.
#ifdef SIGPIPE
    std::signal(SIGPIPE, onBrokenPipe);
#endif
    EnsureRuntimeDirectory();
    qInstallMessageHandler(withoutSizeHintNotes);
    const QStringList given = argumentsOf(argc, argv);
    if (!given.isEmpty()) {
        // Each batch line reaches the log when its report ends, whatever standard output is
        // (a file, a pipe): a run killed later keeps the lines of the reports it did.
        std::setvbuf(stdout, nullptr, _IOLBF, BUFSIZ);
        std::setvbuf(stderr, nullptr, _IONBF, 0);
        CatchStopSignals();
        // A batch run has no window: Qt Gui for the fonts of the list and the printer, no widgets.
        chooseOffscreen();
        QGuiApplication app(argc, argv);
        RunContext run;
        UseUnattendedServices(run);
        run.services.printer = std::make_unique<QtPrinter>();
        // The arguments as given: an option of the window toolkit ("-reverse") is no parameter either.
        const int status = RunUnattended(run, given);
        run.services.settings.reset();
        std::fflush(nullptr);
        return status;
    }
    QApplication app(argc, argv);
    AppContext ctx;
    installWindows(ctx);
    installDownloadWindows(ctx.windows);
    InstallMailStandIns(ctx.run);
    ctx.run.services.installEndOfProcess(std::make_unique<EndAtOnce>(ctx));
    // A session that logs out ends the program as its close box does during a download.
    const WindowsStopOnSignal stopOnSignal(ctx);
    try {
        Main(ctx);
        return QApplication::exec();
    } catch (const ProgramEnd& e) {
        ctx.run.connection.clearWorkDirectory();
        return e.exitStatus;
    }
}
