// Automatic e-mail of a large report: Swdesk itself in batch mode mails a
// report to the address on its MAILTO: line ("Outlook e-mail", "Auto send"),
// sent to a loopback SMTP server, and kept as a draft when no server is set;
// beside it the same report written as a plain text file. For each size the
// peak memory (the process's maximum resident set) and the time of the run;
// the memory a larger report adds over the smallest is the figure to watch:
// the message is streamed from its part files, so it should not grow with
// the report (target: at most 32 MB more at 4,000 pages than at 100).
//
//   bench_mail [--pages 100,1000,4000] [--runs N]
#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTextStream>
#include <algorithm>
#include <cstdio>
#include <map>
#include <vector>

#include "BenchHost.h"
#include "platform/IniSettingsStore.h"
#include "platform/RuntimeDirectory.h"

extern char** environ;

namespace {
constexpr int kLinesPerPage = 60;

// One report of `pages` pages of 80 columns under a MAILTO: line.
bool writeMailReport(const QString& root, int pages) {
    const QString dir = root + QStringLiteral("/BENCHLIB/BIGQ");
    QFile f(dir + QStringLiteral("/MAILED.splf"));
    if (!QDir().mkpath(dir) || !f.open(QIODevice::WriteOnly)) return false;
    QTextStream s(&f);
    s << "name=MAILED\njob=BENCH\nuser=SWUSER\njobnumber=100001\nnumber=1\nwidth=80\n"
      << "formtype=*STD\ndate=2024-06-30\ntime=23:59:01\n[records]\n"
      << "001 MAILTO:ann@example.org REPORT:ACCOUNTS\n";
    for (int i = 1; i <= pages * kLinesPerPage; ++i) {
        s << (i % kLinesPerPage == 1 ? "001 " : "   1");
        s << "ACCOUNT " << qSetFieldWidth(8) << i << qSetFieldWidth(0)
          << "  OPENING BALANCE        1,234.56   DEBITS   98.70   CREDITS   12.00\n";
    }
    return true;
}

// The loopback SMTP server of the tests, as a process of its own.
struct Sink {
    QTemporaryDir dir;
    QProcess process;
    quint16 port = 0;
    bool start() {
        process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        process.start(QStringLiteral("/usr/bin/python3"), {QStringLiteral(SW_SOURCE_DIR "/tests/support/smtp_sink.py"),
                                                           QStringLiteral("--dir"), dir.path()});
        QByteArray out;
        while (!out.contains('\n') && process.waitForReadyRead(10000)) out += process.readAllStandardOutput();
        if (out.startsWith("PORT ")) port = static_cast<quint16>(out.mid(5).trimmed().toUInt());
        return port != 0;
    }
    // The messages taken so far are dropped: the next run starts empty.
    qint64 takeBytes() {
        qint64 n = 0;
        for (const QFileInfo& f : QDir(dir.path()).entryInfoList(QDir::Files)) {
            if (f.suffix() == QLatin1String("eml")) n += f.size();
            QFile::remove(f.absoluteFilePath());
        }
        return n;
    }
    ~Sink() {
        process.closeWriteChannel();
        if (!process.waitForFinished(5000)) process.kill();
        process.waitForFinished(2000);
    }
};

enum class Mode { Plain, Sent, Kept };
const char* modeName(Mode m) {
    switch (m) {
        case Mode::Plain: return "text file";
        case Mode::Sent: return "mail sent";
        case Mode::Kept: return "mail kept";
    }
    return "";
}

struct Measure {
    double seconds = -1;  // negative: the run failed
    long peakKiB = 0;
    qint64 bytes = 0;  // what it wrote: the file, the message taken or the draft
};

qint64 folderBytes(const QString& path) {
    qint64 n = 0;
    for (const QFileInfo& f : QDir(path).entryInfoList(QDir::Files)) n += f.size();
    return n;
}

// One batch run of Swdesk in a home of its own; its peak memory from wait4.
Measure run(const QString& address, Mode mode, Sink& sink) {
    QTemporaryDir home;
    const QString out = bench::rememberBatchUser(home.path(), address);
    const QString drafts = home.filePath(QStringLiteral("drafts"));
    QDir().mkpath(drafts);
    IniSettingsStore store(home.filePath(QStringLiteral("config/Tolvane")));
    auto save = [&store](const char* key, const QString& value) {
        store.save(QStringLiteral("iSeries Spoolwright"), QStringLiteral("Settings"), QString::fromLatin1(key), value);
    };
    save("Mail server", mode == Mode::Sent ? QStringLiteral("smtp://127.0.0.1:%1").arg(sink.port) : QString());
    save("Mail TLS", QStringLiteral("No"));
    save("Mail sender", QStringLiteral("reports@example.org"));
    save("Drafts folder", drafts);
    const QString sets = home.filePath(QStringLiteral("bench.spw"));
    QFile f(sets);
    if (!f.open(QIODevice::WriteOnly)) return {};
    f.write(
        "[Properties]\r\nID=Spwrter_10.0\r\nUser=*ALL\r\nOutq=BIGQ\r\nLibrary=BENCHLIB\r\nFrom=*Start\r\n"
        "To=*End\r\nAdd replace=True\r\n");
    f.write(mode == Mode::Plain ? "Process=Text file\r\n" : "Process=Outlook e-mail\r\nEmail=False\r\nAuto send=1\r\n");
    f.close();

    QStringList env = QProcess::systemEnvironment();
    env.removeIf([](const QString& v) {
        return v.startsWith(QLatin1String("HOME=")) || v.startsWith(QLatin1String("XDG_CONFIG_HOME=")) ||
               v.startsWith(QLatin1String("XDG_CACHE_HOME="));
    });
    env << QStringLiteral("HOME=") + home.path()
        << QStringLiteral("XDG_CONFIG_HOME=") + home.filePath(QStringLiteral("config"))
        << QStringLiteral("XDG_CACHE_HOME=") + home.filePath(QStringLiteral("cache"))
        << QStringLiteral("QT_QPA_PLATFORM=offscreen");
    std::vector<QByteArray> envBytes, argBytes;
    for (const QString& v : env) envBytes.push_back(v.toLocal8Bit());
    argBytes = {(QCoreApplication::applicationDirPath() + QStringLiteral("/../Swdesk")).toLocal8Bit(),
                (QStringLiteral("SETS:") + sets).toLocal8Bit(), QByteArray("FILE:*ALL")};
    std::vector<char*> envp, argv;
    for (QByteArray& b : envBytes) envp.push_back(b.data());
    for (QByteArray& b : argBytes) argv.push_back(b.data());
    envp.push_back(nullptr);
    argv.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    // A kept message's lines on standard error are what the run is to say: not the figures.
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    QElapsedTimer timer;
    timer.start();
    pid_t pid = 0;
    const int spawned = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0) return {};
    int status = 0;
    rusage usage{};
    if (::wait4(pid, &status, 0, &usage) != pid) return {};
    Measure m;
    m.seconds = static_cast<double>(timer.nsecsElapsed()) / 1e9;
    m.peakKiB = usage.ru_maxrss;
    m.bytes = mode == Mode::Plain ? folderBytes(out) : mode == Mode::Sent ? sink.takeBytes() : folderBytes(drafts);
    // A message kept as a draft ends the run with 7: it was not mailed.
    const int expected = mode == Mode::Kept ? 7 : 0;
    if (!WIFEXITED(status) || WEXITSTATUS(status) != expected || m.bytes == 0) {
        std::fprintf(stderr, "bench_mail: %s ended with %d, %lld bytes written\n", modeName(mode),
                     WIFEXITED(status) ? WEXITSTATUS(status) : -1, static_cast<long long>(m.bytes));
        m.seconds = -1;
    }
    return m;
}
}  // namespace

int main(int argc, char** argv) {
    bench::prepareApplication();
    QCoreApplication app(argc, argv);
    const QStringList args = QCoreApplication::arguments();
    std::vector<int> pages;
    const qsizetype at = args.indexOf(QStringLiteral("--pages"));
    for (const QString& p :
         (at >= 0 && at + 1 < args.size() ? args.at(at + 1) : QStringLiteral("100,1000,4000")).split(u','))
        if (p.toInt() > 0) pages.push_back(p.toInt());
    const int runs = std::max(1, bench::argValue(args, QStringLiteral("--runs"), 1));
    if (pages.empty()) return 2;

    Sink sink;
    if (!sink.start()) {
        std::fprintf(stderr, "bench_mail: no SMTP server (python3-aiosmtpd)\n");
        return 1;
    }
    std::printf(
        "automatic e-mail of one report (a MAILTO: line, 80 columns, %d lines a page), Swdesk in batch mode;\n"
        "peak memory (maximum resident set) and time, least of %d run(s)\n",
        kLinesPerPage, runs);
    std::map<Mode, std::vector<Measure>> results;
    for (int n : pages) {
        QTemporaryDir spool;
        bench::HostProcess host;
        if (!writeMailReport(spool.path(), n) || !host.start(spool.path(), {}, true)) {
            std::fprintf(stderr, "bench_mail: no host for %d pages\n", n);
            return 1;
        }
        for (Mode mode : {Mode::Plain, Mode::Sent, Mode::Kept}) {
            Measure best;
            for (int i = 0; i < runs; ++i) {
                const Measure m = run(host.address, mode, sink);
                if (m.seconds < 0) return 1;
                if (best.seconds < 0 || m.seconds < best.seconds) {
                    best.seconds = m.seconds;
                    best.bytes = m.bytes;
                }
                if (best.peakKiB == 0 || m.peakKiB < best.peakKiB) best.peakKiB = m.peakKiB;
            }
            results[mode].push_back(best);
            std::printf("%6d pages  %-9s  %7.2f s  peak %7.1f MB  wrote %7.1f MB\n", n, modeName(mode), best.seconds,
                        best.peakKiB / 1024.0, static_cast<double>(best.bytes) / (1024.0 * 1024.0));
            std::fflush(stdout);
        }
    }
    // What the largest report adds over the smallest, by mode.
    for (Mode mode : {Mode::Plain, Mode::Sent, Mode::Kept}) {
        const auto& r = results[mode];
        const double added = (r.back().peakKiB - r.front().peakKiB) / 1024.0;
        std::printf("%-9s  %d pages hold %6.1f MB more than %d pages", modeName(mode), pages.back(), added,
                    pages.front());
        if (mode != Mode::Plain) std::printf(" (target at most 32 MB: %s)", added <= 32 ? "met" : "MISSED");
        std::printf("\n");
    }
    return 0;
}
