#pragma once
// The windows a settings file fills, with the settings files installed, and
// small file helpers in the test's own folder.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

#include "client/app/ControlWindows.h"
#include "client/app/frmMain.h"
#include "client/control/ui/SettingsFile.h"
#include "client/control/ui/frmSplf.h"
#include "client/download/ui/DownloadWindows.h"
#include "client/download/ui/Viewers.h"
#include "tests/support/TestSupport.h"

struct SettingsWindows {
    SettingsWindows() {
        installWindows(t.ctx);
        installDownloadWindows(t.ctx.windows);
    }
    frmSplf& splf() { return *dynamic_cast<frmSplf*>(&t.ctx.frmSplf()); }
    frmMain& main() { return t.ctx.mainWindow(); }
    frmFormat& naming() { return NamingOptionsWindow(t.ctx.windows); }
    QString path(const char* name) { return QDir(t.dir.path()).filePath(QString::fromLatin1(name)); }
    QByteArray file(const QString& p) {
        QFile f(p);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
    }
    void write(const QString& p, const QByteArray& bytes) {
        QFile f(p);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }
    // The file's text as File > Open takes it.
    void applyText(const QByteArray& bytes) {
        SettingsFile::apply(t.ctx.windows, SettingsFile::lines(bytes, SettingsFile::Reader::Window));
    }
    TestContext t;
};
