// Time from ConnectToHost to connected against hostsim on loopback, on the
// real clock with the default "Wait time" (6). Every wait ends as soon as what
// it waits for holds, so a connection to a host that answers at once should
// take well under a second, not the sum of the procedure's timed waits.
#include <QApplication>
#include <QElapsedTimer>
#include <QHostAddress>
#include <QLabel>
#include <QRandomGenerator>
#include <QTcpServer>
#include <QTemporaryDir>
#include <cstdio>

#include "BenchHost.h"
#include "client/connection/HostLink.h"
#include "client/connection/SignOn.h"
#include "client/connection/ui/AppContext.h"
#include "client/connection/ui/ConnectionWindows.h"
#include "client/connection/ui/frmMain.h"
#include "hostsim/HostSimThread.h"
#include "platform/Codec.h"
#include "tests/doubles/MemorySettingsStore.h"
#include "tests/doubles/ScriptedMessageBoxes.h"

namespace {
constexpr int kRuns = 3;
// The wait for the host's job and the pause before the test message, which
// used to be spent in full.
constexpr double kHostJobWaits = kDefaultWaitTime + 3.0;
// Steps 8, 10 and 12 (5 + 15 + 8 seconds) plus the two host-job waits.
constexpr double kAllTimedWaits = 5 + 15 + 8 + kHostJobWaits;
constexpr double kTargetSeconds = 1.0;

QString freeLoopbackAddress() {
    for (int attempt = 0; attempt < 200; ++attempt) {
        const quint32 r = QRandomGenerator::global()->bounded(1u, 250u * 250u);
        const QString addr = QStringLiteral("127.%1.%2.%3").arg(200).arg(1 + r % 250).arg(1 + (r / 250) % 250);
        QTcpServer probe;
        if (probe.listen(QHostAddress(addr), 17850)) return addr;
    }
    return QStringLiteral("127.0.0.1");
}
}  // namespace

int main(int argc, char** argv) {
    bench::prepareApplication();
    QApplication app(argc, argv);
    QTemporaryDir dir;

    HostSimOptions options;
    options.address = freeLoopbackAddress();
    options.user = QStringLiteral("BENCH");
    options.password = QStringLiteral("BENCHPW");
    HostSimThread host(options);
    QString error;
    if (!host.start(&error)) {
        std::fprintf(stderr, "hostsim: %s\n", qPrintable(error));
        return 2;
    }

    AppContext ctx;  // RealClock, real socket
    ctx.services.settings = std::make_unique<MemorySettingsStore>();
    ctx.services.msg = std::make_unique<ScriptedMessageBoxes>();  // any message box is a failure
    ctx.services.saveSetting(Setting::URL, options.address);
    ctx.services.saveSetting(Setting::SavePath, dir.path() + QLatin1Char('/'));
    ctx.services.saveSetting(Setting::User, options.user);
    const std::string password =
        HostWire::field(Codec::fromUnicode(options.password), SignOnScrambling::kPasswordLength);
    ctx.services.saveSetting(Setting::Password, Codec::toUnicode(SignOnScrambling::scrambleField(password)));

    std::printf("connect: ConnectToHost to connected, hostsim on %s, default Wait time (%d), real clock\n",
                qPrintable(options.address), kDefaultWaitTime);
    double total = 0;
    for (int run = 1; run <= kRuns; ++run) {
        QElapsedTimer timer;
        timer.start();
        Outcome result = Outcome::Told();
        try {
            result = ConnectToHost(ctx);
        } catch (const ProgramEnd& e) {
            std::fprintf(stderr, "run %d: the program ended: %s\n", run, qPrintable(e.reason));
            return 1;
        } catch (const std::exception& e) {
            std::fprintf(stderr, "run %d: %s\n", run, e.what());
            return 1;
        }
        const double seconds = static_cast<double>(timer.nsecsElapsed()) / 1e9;
        if (!result) {
            std::fprintf(stderr, "run %d: not connected\n", run);
            return 1;
        }
        std::printf("  run %d: %.1f ms  (%s)\n", run, seconds * 1000, qPrintable(ctx.mainWindow().lblStatus->text()));
        total += seconds;
        ctx.mainWindow().itmDisconnect_Click();
    }
    const double mean = total / kRuns;
    std::printf(
        "  mean %.1f ms (target under %.1f s: %s); fixed host-job waits %.1f s (ratio %.3f); "
        "all timed waits %.1f s (ratio %.3f)\n",
        mean * 1000, kTargetSeconds, mean < kTargetSeconds ? "met" : "MISSED", kHostJobWaits, mean / kHostJobWaits,
        kAllTimedWaits, mean / kAllTimedWaits);
    host.stop();
    return 0;
}
