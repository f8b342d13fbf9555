#pragma once
// The office deliveries of a report that hostsim serves: the fixtures the
// tests of each share (not in an anonymous namespace: a test suite has one
// fixture class across its files).
#include <gtest/gtest.h>

#include <QDir>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLineEdit>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTimer>
#include <csignal>
#include <functional>

#include "client/control/ScreenOptions.h"
#include "client/control/ui/DownloadDriver.h"
#include "client/delivery/OfficeDelivery.h"
#include "client/delivery/ui/OfficeWindows.h"
#include "client/download/ProcTxt.h"
#include "client/download/ui/DownloadWindows.h"
#include "platform/Clock.h"
#include "platform/DesktopAutomation.h"
#include "platform/QProcessStarter.h"
#include "standins/OfficeStandIns.h"
#include "tests/support/OfficeFiles.h"
#include "tests/support/TestSupport.h"
#include "tests/support/core/HostSimFixture.h"
#include "tests/support/core/TransferTestSupport.h"

// Three pages of a month-end report (each page starts with a skip to line 1), 80 columns.
inline std::string threePages() {
    std::string s =
        "name=MONTHEND\njob=MONTHEND\nuser=SWUSER\njobnumber=100001\nnumber=1\nwidth=80\nformtype=*STD\n"
        "date=2024-06-30\ntime=23:59:01\nuserdata=JUNE\n[records]\n";
    for (int p = 1; p <= 3; ++p) {
        s += "001 MONTH-END SALES               PAGE " + std::to_string(p) + "\n";
        s += "   1  NORTH REGION  " + std::to_string(1000 * p) + ".00\n";
    }
    return s;
}

class OfficeFromHostsim : public ::testing::Test {
protected:
    void SetUp() override {
        HostSimFixture::writeSpooledFile(spool.path(), "SALES", "PRT01", QStringLiteral("MONTHEND.splf"), threePages());
        AddGridRow(screen, QStringLiteral("MONTHEND"), QStringLiteral("MONTHEND/0001"));
        SplfGrid& g = screen.grdSplf();
        g.setCellValue(1, QStringLiteral("User"), QStringLiteral("SWUSER"));
        g.setCellValue(1, QStringLiteral("JobNumber"), QStringLiteral("100001"));
        g.setCellValue(1, QStringLiteral("Date"), QStringLiteral("2024/06/30 23:59:01"));
        g.setCellValue(1, QStringLiteral("UserData"), QStringLiteral("JUNE      "));
        screen.setText(ScreenText::PageLength, QStringLiteral("Variable"));
        StoreSetting(t.ctx.run.services, QStringLiteral("Save Path"), out.path());
        t.ctx.run.connection.gWorkDir = work.path();
        t.ctx.run.targets.found({.excelVersion = QStringLiteral("16"), .wordVersion = QStringLiteral("16")});
        // The office programs of this platform, showing what they open through the recorded starter.
        auto desktop = std::make_unique<DesktopAutomation>();
        standIns = std::make_unique<OfficeStandIns>(
            StandInDesk{[this] { return t.processes; }, [this] { return work.filePath(QStringLiteral("shown")); }});
        standIns->registerWith(*desktop);
        t.ctx.run.services.automation = std::move(desktop);
        host = std::make_unique<HostSimFixture>(HostSimFixtureOptions{.spool = spool.path(), .clock = t.clock});
        ASSERT_TRUE(host->connectJobPort(t.ctx.run));
    }
    ReportOutcome::Status deliver(const char* type) {
        screen.grdSplf().setCellSelected(1, 1, true);
        screen.setText(ScreenText::ProcessType, QString::fromLatin1(type));
        const auto outcomes = RunSelectedDownloads(t.ctx.windows);
        return outcomes.size() == 1 ? outcomes.front().status : ReportOutcome::Failed;
    }
    QStringList opened() const { return t.processes->commandLines(); }
    // The ways a report does not arrive, each with the box that says so.
    struct Interruption {
        const char* name;
        std::function<void()> interrupt;
        const char* box;
    };
    std::vector<Interruption> interruptions() {
        return {
            // The user presses Cancel while the report is on its way.
            {"cancel",
             [this] {
                 host->faults().replyDelayMs = 200000;
                 QTimer::singleShot(0, [this] { t.ctx.run.link.requestCancel(); });
             },
             "Operation has been canceled by request of the user."},
            {"host stops answering",
             [this] {
                 host->faults().replyDelayMs = 0;
                 host->faults().silentAfter = 0;
                 ASSERT_TRUE(host->connectJobPort(t.ctx.run));
             },
             "Error in SendReceive procedure."},
        };
    }

    TestContext t;
    QTemporaryDir spool, out, work;
    PlainSplfScreen& screen = TextFileScreen(t.ctx);
    std::unique_ptr<OfficeStandIns> standIns;
    std::unique_ptr<HostSimFixture> host;
};

inline QStringList columnA(const QJsonObject& facts) {
    QStringList out;
    for (const QJsonValue& row : facts.value(QStringLiteral("rows")).toArray()) out << row.toArray().at(0).toString();
    return out;
}

// Starts programs for real, and ends at the close of the test those it started that still run.
struct EndingStarter : QProcessStarter {
    ~EndingStarter() override {
        for (qint64 pid : pids) ::kill(static_cast<pid_t>(pid), SIGTERM);
    }
    qint64 startTask(const QString& program, const QStringList& args, WindowStyle style) override {
        const qint64 pid = QProcessStarter::startTask(program, args, style);
        if (pid > 1) pids.push_back(pid);
        return pid;
    }
    std::vector<qint64> pids;
};

// Word 6/95 on this platform: the word-processor program that the machine
// registry's open command starts, serving "Winword|System" on a socket of its own.
class Word6FromHostsim : public OfficeFromHostsim {
protected:
    void SetUp() override {
        OfficeFromHostsim::SetUp();
        auto starter = std::make_unique<EndingStarter>();
        started = starter.get();
        t.ctx.run.services.processes = std::move(starter);
        // The open command names a short script of this test (the registry
        // reader takes values under 100 characters) that runs the program with
        // this test's opener and folder, and its own idle end should the test
        // not get to end it.
        const QString word6 = opener.dir.filePath(QStringLiteral("w6"));
        QFile script(word6);
        ASSERT_TRUE(script.open(QIODevice::WriteOnly));
        script.write(QStringLiteral("#!/bin/sh\nexec '%1' --opener '%2' --documents '%3' --idle-exit 20 \"$@\"\n")
                         .arg(QStringLiteral(SW_BINARY_DIR "/swoffice"), opener.program(), shownFolder())
                         .toUtf8());
        script.close();
        script.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        t.registry->setString(QStringLiteral("HKLM\\SOFTWARE\\Classes\\Word.Document.6\\Shell\\open\\command"),
                              QString(), QLatin1Char('"') + word6 + QStringLiteral("\" %1"));
    }
    QString shownFolder() const { return work.filePath(QStringLiteral("word6")); }
    // The program takes real time to start: the link attempts wait in real time
    // (hostsim keeps the virtual clock for its fault delays).
    void useRealTime() {
        virtualTime = std::move(t.ctx.run.services.clock);
        t.ctx.run.services.clock = std::make_unique<RealClock>();
    }

    PrivateRuntimeDir runtime;
    RecordingOpener opener;
    EndingStarter* started = nullptr;
    std::unique_ptr<Clock> virtualTime;
};
