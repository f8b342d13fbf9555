#pragma once
// What the tests of real batch runs side by side share: the invoice they
// download, an earlier file in their way, two runs into one folder, a long
// spooled file.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <csignal>
#include <functional>

#include "BatchHost.h"
#include "client/batch/BatchRun.h"
#include "platform/SafeOutputFile.h"
#include "tests/support/SmtpSink.h"
#include "tests/support/core/TransferTestSupport.h"

namespace {
const QString kInvoice = QStringLiteral("INVOICE BILLING SWUSER 104211 0001 2004-03-15 14-22-07");
const QByteArray kEarlier = "AN EARLIER REPORT\r\n";

inline QStringList invoiceOnly(const QString& sets) {
    return {QStringLiteral("SETS:") + sets,
            QStringLiteral("FILE:INVOICE"),
            QStringLiteral("JOB:BILLING"),
            QStringLiteral("USER:SWUSER"),
            QStringLiteral("NBR:104211"),
            QStringLiteral("SEQ:1"),
            QStringLiteral("DATE:2004/03/15 14:22:07")};
}

// Serves hostsim until cond() holds; false after the limit.
inline bool serveUntil(const std::function<bool()>& cond, int limitMs = 30000) {
    QElapsedTimer t;
    t.start();
    while (!cond()) {
        if (t.elapsed() > limitMs) return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    return true;
}

// A run holds the lock of some file in the folder.
inline bool aFileIsBeingWritten(const QString& dir) {
    return !QDir(dir).entryList({QStringLiteral(".swlk-*")}, QDir::Files | QDir::Hidden).isEmpty();
}

inline QByteArray readAll(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

inline void writeEarlier(const QString& path) { WriteFileBytes(path, kEarlier.toStdString()); }

// What a stopped run leaves: the earlier file byte for byte, and nothing else
// in its folder (no hidden file, no lock, no work folder).
inline void expectOnlyTheEarlierFile(const QString& folder, const QString& file) {
    EXPECT_EQ(readAll(file), kEarlier) << file.toStdString();
    EXPECT_EQ(QDir(folder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
              QStringList{QFileInfo(file).fileName()});
}

// Two runs, each against a host of its own, writing into one folder: the
// first on a slow host (so that it is still writing when the second comes),
// the second on a quick one. `extra`: lines of both settings files.
struct TwoRuns {
    // `firstSpool`: the first run's host serves this folder (empty: the samples).
    explicit TwoRuns(int firstReplyDelayMs, const QString& firstSpool = {})
        : first(slow(firstReplyDelayMs), firstSpool) {
        second.remember("Save Path", first.outDir);
    }
    static HostSimFaults slow(int ms) {
        HostSimFaults f;
        f.replyDelayMs = ms;
        return f;
    }
    QString in(const QString& name) const { return QDir(first.outDir).filePath(name); }
    QStringList args(BatchHost& b, const QStringList& extra) {
        return invoiceOnly(b.settingsFile("t.spw", QStringLiteral("Text file"), "QPRINT", extra));
    }
    // Starts the first, then the second once the first is writing its file.
    std::pair<RunResult, RunResult> run(const QStringList& extra) {
        QProcess a, b;
        first.start(a, args(first, extra));
        EXPECT_TRUE(serveUntil([&] { return aFileIsBeingWritten(first.outDir); })) << "the first run never wrote";
        second.start(b, args(second, extra));
        RunResult rb = second.finish(b);
        RunResult ra = first.finish(a);
        return {ra, rb};
    }
    BatchHost first;
    BatchHost second;
};

// The invoice as one undisturbed run writes it.
inline QByteArray wholeInvoice() {
    static const QByteArray whole = [] {
        BatchHost b;
        const RunResult r = b.run(invoiceOnly(b.settingsFile("t.spw", QStringLiteral("Text file"))));
        EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
        return b.file(kInvoice + QStringLiteral(".txt"));
    }();
    return whole;
}

// The invoice ten times over (40 pages), in a spool folder of its own: more
// than a run hands to the disk at a time, so that a run killed half-way has
// left part of it there.
inline std::string longInvoice() {
    QFile sample(HostSimFixture::samples() + QStringLiteral("/QGPL/QPRINT/01-invoice.splf"));
    EXPECT_TRUE(sample.open(QIODevice::ReadOnly));
    const QByteArray text = sample.readAll();
    const qsizetype records = text.indexOf("[records]\n") + 10;
    QByteArray head = text.left(records);
    head.replace("pages=4\n", "pages=40\n");
    std::string out = head.toStdString();
    for (int i = 0; i < 10; ++i) out += text.mid(records).toStdString();
    return out;
}

// A spool folder whose QGPL/QPRINT holds the long invoice, after the sample `first` when given.
struct LongSpool : QTemporaryDir {
    explicit LongSpool(const char* first = nullptr) {
        if (first)
            put(QStringLiteral("00-") + QLatin1String(first),
                readAll(HostSimFixture::samples() + QStringLiteral("/QGPL/QPRINT/") + QLatin1String(first))
                    .toStdString());
        put(QStringLiteral("01-invoice.splf"), longInvoice());
    }
    void put(const QString& name, const std::string& text) const {
        HostSimFixture::writeSpooledFile(path(), QStringLiteral("QGPL"), QStringLiteral("QPRINT"), name, text);
    }
};
}  // namespace
