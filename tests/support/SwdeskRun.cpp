/*
 * Gives runs of the built programs a private home folder. Settings are written into the program's
 * INI store under that home. Each run points HOME and the XDG folders into it, removes the display
 * variables, feeds and closes standard input, and keeps this thread's events running until the
 * program ends or the limit passes.
 */
#include "SwdeskRun.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QProcess>
#include <QProcessEnvironment>

#include "TestSupport.h"
#include "client/connection/HostLink.h"
#include "client/connection/SignOn.h"
#include "platform/Codec.h"
#include "platform/IniSettingsStore.h"

SwdeskHome::SwdeskHome() { ensureApplication(); }

QString SwdeskHome::path(const QString& name) const { return name.isEmpty() ? home_.path() : home_.filePath(name); }

void SwdeskHome::setting(const char* key, const QString& value) {
    IniSettingsStore(path(QStringLiteral("config/Tolvane")))
        .save(QStringLiteral("iSeries Spoolwright"), QStringLiteral("Settings"), QString::fromLatin1(key), value);
}

void SwdeskHome::savePassword(const QString& password) {
    // The password is padded or cut to SignOnScrambling::kPasswordLength by HostWire::field,
    // scrambled, and then stored as text under the key "century".
    setting("century", Codec::toUnicode(SignOnScrambling::scrambleField(
                           HostWire::field(password.toStdString(), SignOnScrambling::kPasswordLength))));
}

SwdeskRun SwdeskHome::run(const QStringList& args, int limitMs) {
    return runProgram(QStringLiteral("Swdesk"), args, {}, limitMs);
}

SwdeskRun SwdeskHome::runProgram(const QString& program, const QStringList& args, const QByteArray& input,
                                 int limitMs) {
    QProcess swdesk;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("HOME"), path());
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), path(QStringLiteral("config")));
    env.insert(QStringLiteral("XDG_CACHE_HOME"), path(QStringLiteral("cache")));
    env.insert(QStringLiteral("XDG_DATA_HOME"), path(QStringLiteral("data")));
    // Without these variables the program has no display to open.
    for (const char* v : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"}) env.remove(QString::fromLatin1(v));
    swdesk.setProcessEnvironment(env);
    swdesk.start(QStringLiteral(SW_BINARY_DIR "/") + program, args);
    SwdeskRun r;
    if (!swdesk.waitForStarted(10000)) {
        ADD_FAILURE() << qPrintable(program) << " did not start";
        return r;
    }
    swdesk.write(input);
    swdesk.closeWriteChannel();
    QElapsedTimer limit;
    limit.start();
    // Events run in slices of 20 ms, so a host running in this process can answer while the child
    // runs.
    while (swdesk.state() != QProcess::NotRunning && limit.elapsed() < limitMs)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    // When the limit passes, the program is killed and exitCode stays -1; the output written so
    // far is still collected.
    if (swdesk.state() != QProcess::NotRunning) {
        swdesk.kill();
        swdesk.waitForFinished(5000);
        ADD_FAILURE() << qPrintable(program) << " did not end by itself";
    } else {
        r.exitCode = swdesk.exitCode();
    }
    r.out = QString::fromLocal8Bit(swdesk.readAllStandardOutput());
    r.err = QString::fromLocal8Bit(swdesk.readAllStandardError());
    return r;
}
