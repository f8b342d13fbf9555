// Listing a queue of 10,000 spooled files into the spooled-file screen's grid
// (GetSpoolFiles: 1,000 "F" blocks, decoded slot by slot, nine cells a row),
// next to the bare exchange of the same blocks through SendReceive. The grid
// must not be the bottleneck: the listing should cost a small multiple of the
// exchange. hostsim runs in a thread of its own; client CPU is the thread's.
//
//   bench_lists [--files N] [--rounds N]
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLineEdit>
#include <QTemporaryDir>
#include <cstdio>

#include "BenchHost.h"
#include "client/app/AppContext.h"
#include "client/app/ConnectionWindows.h"
#include "client/app/ControlWindows.h"
#include "client/app/frmMain.h"
#include "client/connection/HostLink.h"
#include "client/connection/ListRecords.h"
#include "client/connection/OpenSelection.h"
#include "client/connection/SplfGrid.h"
#include "client/control/ui/frmSplf.h"
#include "hostsim/HostSimThread.h"

namespace {
// One timed pass. rows is filled only by a listing and blocks only by a bare exchange. A default
// Run, with everything zero, is how either pass reports failure to main.
struct Run {
    long rows = 0;
    long blocks = 0;
    double seconds = 0;
    double cpuSeconds = 0;
};

// Writes one .splf per file under root/BENCHLIB/BIGQ, named by its index padded to five digits.
// For i = 12345 the file is 12345.splf with name RPT345, job JOB1234, jobnumber 112345, number
// 2347, pages 346 and userdata DATA45. It stops at the first folder or file that cannot be
// written.
bool writeSpool(const QString& root, int files) {
    const QString dir = root + QStringLiteral("/BENCHLIB/BIGQ");
    if (!QDir().mkpath(dir)) return false;
    for (int i = 0; i < files; ++i) {
        QFile f(dir + QStringLiteral("/%1.splf").arg(i, 5, 10, QLatin1Char('0')));
        if (!f.open(QIODevice::WriteOnly)) return false;
        const QByteArray text = QStringLiteral(
                                    "name=RPT%1\njob=JOB%2\nuser=SWUSER\njobnumber=%3\nnumber=%4\npages=%5\n"
                                    "formtype=*STD\ndate=2009-03-14\ntime=08:05:09\nuserdata=DATA%6\nwidth=80\n"
                                    "[records]\n001 line\n")
                                    .arg(i % 1000)
                                    .arg(i / 10)
                                    .arg(100000 + i)
                                    .arg(1 + i % 9999)
                                    .arg(1 + i % 500)
                                    .arg(i % 100)
                                    .toLatin1();
        f.write(text);
    }
    return true;
}

// Aims the link's socket at host:port and records the address and job port on the connection. It
// then polls the service clock until the socket reports Connected, with a limit of 5000, and
// returns false if that limit runs out.
bool connect(AppContext& ctx, const QString& host, quint16 port) {
    HostSocket* s = ctx.run.link.socket();
    s->remoteHost = host;
    s->remotePort = port;
    s->connectToHost();
    ctx.run.connection.gHostAddress = host;
    ctx.run.connection.jobStarted(port);
    return ctx.run.services.clock->waitUntil([&] { return s->state() == HostSocket::Connected; }, 5000);
}

// The same blocks, exchanged and dropped.
Run bareExchange(AppContext& ctx, const std::string& request) {
    Run r;
    QElapsedTimer t;
    t.start();
    const double cpu0 = bench::threadCpuSeconds();
    std::string reply;
    // The first request is always sent. The loop repeats while the reply's block end is More, so
    // blocks counts every reply, the last one included. Any result other than Reply returns an
    // empty Run, whose zero blocks main treats as a failed round.
    do {
        if (ctx.run.link.sendReceive(request, reply) != LinkResult::Reply) return {};
        ++r.blocks;
    } while (listBlockEnd(reply) == ListBlockEnd::More);
    r.seconds = t.nsecsElapsed() / 1e9;
    r.cpuSeconds = bench::threadCpuSeconds() - cpu0;
    return r;
}

Run listIntoGrid(AppContext& ctx) {
    frmMain& m = ctx.mainWindow();
    SplfGrid& grid = ctx.frmSplf().grdSplf();
    // Columns are defined before the clock starts, so their setup stays outside the timed span.
    defineSplfGridColumns(grid);
    Run r;
    QElapsedTimer t;
    t.start();
    const double cpu0 = bench::threadCpuSeconds();
    // GetSpoolFiles takes the queue, library and user filter from the main window's fields, which
    // main fills in. If it returns false, the Run is empty and has zero rows.
    if (!GetSpoolFiles(ctx, m.txtOutq->text(), m.cboLibrary->currentText(), m.txtWrkSplf->text())) return {};
    r.seconds = t.nsecsElapsed() / 1e9;
    r.cpuSeconds = bench::threadCpuSeconds() - cpu0;
    // The rows are counted after the clock stops, and main checks them against --files.
    r.rows = grid.rowCount();
    return r;
}

// Returns the argument after the flag, or def when the flag is absent or is the last argument.
QString argValue(const QStringList& args, const QString& name, const QString& def) {
    const qsizetype i = args.indexOf(name);
    return i >= 0 && i + 1 < args.size() ? args.at(i + 1) : def;
}
}  // namespace

int main(int argc, char** argv) {
    bench::prepareApplication();
    QApplication app(argc, argv);
    const QStringList args = QCoreApplication::arguments();
    const int files = argValue(args, QStringLiteral("--files"), QStringLiteral("10000")).toInt();
    const int rounds = argValue(args, QStringLiteral("--rounds"), QStringLiteral("3")).toInt();
    QTemporaryDir spool;
    if (!writeSpool(spool.path(), files)) {
        std::fprintf(stderr, "bench_lists: cannot write the spool folder\n");
        return 1;
    }

    HostSimOptions o;
    o.address = QStringLiteral("127.0.0.1");
    o.listen = false;
    o.spoolRoot = spool.path();
    HostSimThread host(o);
    QString error;
    if (!host.start(&error)) {
        std::fprintf(stderr, "bench_lists: %s\n", qPrintable(error));
        return 1;
    }
    // A port of 0 means no job port, which the check below rejects.
    const quint16 port = host.openJobPort();
    AppContext ctx;
    installWindows(ctx);
    // connect is not attempted when the port is 0, because the || short-circuits.
    if (!port || !connect(ctx, o.address, port)) {
        std::fprintf(stderr, "bench_lists: no job port\n");
        return 1;
    }
    frmMain& m = ctx.mainWindow();
    m.txtOutq->setText(QStringLiteral("BIGQ"));
    m.cboLibrary->setEditText(QStringLiteral("BENCHLIB"));
    m.txtWrkSplf->setText(QStringLiteral("*ALL"));
    // The request uses the same queue, library and user as the fields above, so both passes ask
    // for the same list.
    const std::string request = SpoolListRequest("BIGQ", "BENCHLIB", "*ALL");

    Run bare, listed;
    // The fastest round is kept separately for each pass, judged by wall time, so each pass's CPU
    // figure comes from its own fastest round. A kept Run with zero blocks or zero rows means none
    // has been stored yet.
    for (int i = 0; i < rounds; ++i) {
        const Run b = bareExchange(ctx, request);
        const Run l = listIntoGrid(ctx);
        // A round counts only if the grid ends with exactly as many rows as files were written.
        if (b.blocks == 0 || l.rows != files) {
            std::fprintf(stderr, "bench_lists: exchange failed (%ld blocks, %ld rows)\n", b.blocks, l.rows);
            return 1;
        }
        if (bare.blocks == 0 || b.seconds < bare.seconds) bare = b;
        if (listed.rows == 0 || l.seconds < listed.seconds) listed = l;
    }
    std::printf("lists: %d spooled files in %ld blocks, best of %d rounds\n", files, bare.blocks, rounds);
    std::printf("  bare exchange      %8.1f ms  (client CPU %7.1f ms)\n", bare.seconds * 1e3, bare.cpuSeconds * 1e3);
    // The per-row cost is the CPU the grid adds over the bare exchange. For example, 400 ms listed
    // minus 100 ms bare, spread over 10,000 files, gives 30 us a row.
    std::printf("  listed into grid   %8.1f ms  (client CPU %7.1f ms, %.1f us a row)\n", listed.seconds * 1e3,
                listed.cpuSeconds * 1e3, (listed.cpuSeconds - bare.cpuSeconds) * 1e6 / files);
    std::printf("  ratio              %8.2f  (listing / exchange, wall time)\n", listed.seconds / bare.seconds);

    // A host whose list never ends: cut at the limit, with its message, in
    // the memory that the rows it sent need and no more.
    HostSimFaults endless;
    endless.endlessMore = true;
    host.setFaults(endless);
    ctx.useBatchMessageBoxes();
    // Resident memory is sampled just before and just after the cut listing, so the two figures
    // bracket only that run.
    const long before = bench::residentKiB();
    // This Run's rows are not checked against files; the rows kept are printed as they are.
    const Run cut = listIntoGrid(ctx);
    const long after = bench::residentKiB();
    std::printf("  endless list       %8.1f s  for %d blocks, %ld rows kept; memory %ld KiB -> %ld KiB\n", cut.seconds,
                ctx.run.connection.maxListBlocks, cut.rows, before, after);
    return 0;
}
