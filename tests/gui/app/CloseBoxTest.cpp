// The main window's close box while a download runs, as the window system
// delivers it (a window blocked by a modal one never hears of it), with the
// spooled-file screen up as "&Open" shows it and hostsim serving the report.
#include <gtest/gtest.h>

#include <csignal>

#include <qpa/qwindowsysteminterface.h>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QDir>
#include <QEventLoop>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>

#include "client/app/ControlWindows.h"
#include "client/app/SignalStop.h"
#include "client/app/frmMain.h"
#include "client/connection/SplfGrid.h"
#include "client/control/ui/frmSplf.h"
#include "client/download/ui/DownloadWindows.h"
#include "platform/ui/QtPresenter.h"
#include "tests/doubles/ScriptedMessageBoxes.h"
#include "tests/support/TestSupport.h"
#include "tests/support/core/HostSimFixture.h"
#include "tests/support/core/TransferTestSupport.h"

namespace {
// Real modal windows; a window's hook runs once its modal loop is going.
class ModalPresenter : public QtPresenter {
public:
    QMap<QString, std::function<void(QWidget*)>> hooks;
    void showModal(QWidget* window) override {
        if (window && hooks.contains(window->objectName()))
            QTimer::singleShot(0, window, [this, window] {
                // Nothing may leave an event handler: a failure is the test's.
                try {
                    hooks.value(window->objectName())(window);
                } catch (const std::exception& e) {
                    ADD_FAILURE() << "in " << window->objectName().toStdString() << ": " << e.what();
                    window->hide();
                }
            });
        QtPresenter::showModal(window);
    }
};

// A box stays up while the user reads it; the window system's events (a queued
// close among them) go on meanwhile, as under a real modal box.
class ReadBoxes : public ScriptedMessageBoxes {
public:
    std::function<void()> whileUp;
    int show(const QString& text, MsgButtons buttons, MsgIcon icon, const QString& title, int defaultButton) override {
        QEventLoop reading;
        QTimer::singleShot(50, &reading, &QEventLoop::quit);
        reading.exec();
        if (whileUp) whileUp();
        return ScriptedMessageBoxes::show(text, buttons, icon, title, defaultButton);
    }
};

// Every text a label shows on the screen, in order.
class PaintedTexts : public QObject {
public:
    explicit PaintedTexts(QLabel* label) : label_(label) { label->installEventFilter(this); }
    QStringList seen;
    bool eventFilter(QObject* o, QEvent* e) override {
        if (o == label_ && e->type() == QEvent::Paint && (seen.isEmpty() || seen.last() != label_->text()))
            seen << label_->text();
        return false;
    }

private:
    QLabel* label_;
};

std::string longReport() {
    std::string s =
        "name=LEDGER\njob=MONTHEND\nuser=SWUSER\njobnumber=100001\nnumber=1\nwidth=80\n"
        "formtype=*STD\ndate=2024-06-30\ntime=23:59:01\nuserdata=JUNE\n[records]\n";
    // 40 pages of 50 lines.
    for (int i = 1; i <= 2000; ++i)
        s += (i % 50 == 1 ? "001 " : "   1") + std::string("LEDGER LINE ") + std::to_string(i) + "\n";
    return s;
}

// The main window connected to hostsim, whose queue SALES/PRT01 holds the
// long ledger, real modal windows, and the ledger's file as an earlier run
// left it.
struct LedgerOnTheScreen {
    explicit LedgerOnTheScreen(TestContext& context) : t(context) {
        HostSimFixture::writeSpooledFile(spool.path(), QStringLiteral("SALES"), QStringLiteral("PRT01"),
                                         QStringLiteral("LEDGER.splf"), longReport());
        host = std::make_unique<HostSimFixture>(
            HostSimFixtureOptions{.spool = spool.path(), .clock = t.clock, .listener = false});
        installWindows(t.ctx);
        installDownloadWindows(t.ctx.windows);
        auto presenter = std::make_unique<ModalPresenter>();
        modal = presenter.get();
        t.ctx.run.services.presenter = std::move(presenter);
        StoreSetting(t.ctx.run.services, QStringLiteral("FullName"), QStringLiteral("1"));
        StoreSetting(t.ctx.run.services, QStringLiteral("Save Path"), out.path());
        t.boxes->answerAllWithDefault = true;
        EXPECT_TRUE(host->connectJobPort(t.ctx.run));
        main = &t.ctx.mainWindow();
        main->lblStatus->setText(QStringLiteral("Connected to ") + host->address());
        main->show();
        WriteFileBytes(file, "EARLIER LEDGER\r\n");
    }
    // "&Open" on the main window: the queue's list on the spooled-file screen, whose hook goes on.
    void openQueue() {
        main->txtOutq->setText(QStringLiteral("PRT01"));
        main->cboLibrary->setEditText(QStringLiteral("SALES"));
        main->txtWrkSplf->setText(QStringLiteral("*ALL"));
        main->cmdOK_Click();
    }
    TestContext& t;
    QTemporaryDir spool, out;
    std::unique_ptr<HostSimFixture> host;
    ModalPresenter* modal = nullptr;
    frmMain* main = nullptr;
    const QString file = out.path() + QStringLiteral("/LEDGER MONTHEND SWUSER 100001 0001 2024-06-30 23-59-01.txt");
};
}  // namespace

// The close box during the download cancels it as the screen's Cancel does,
// keeps the file that was there, and then ends the program through the stop
// sequence with no box waiting for anybody (the cancel's word goes to the
// status line); also when the host has stopped answering.
TEST(CloseBox, DuringADownloadItCancelsTheDownloadThenClosesTheProgram) {
    for (const bool hostAnswers : {true, false}) {
        SCOPED_TRACE(hostAnswers ? "the host answers" : "the host has stopped answering");
        TestContext t;
        bool endedWhileBoxUp = false;
        auto reading = std::make_unique<ReadBoxes>();
        reading->whileUp = [&] { endedWhileBoxUp = endedWhileBoxUp || t.ctx.run.services.programEnded().has_value(); };
        t.boxes = reading.get();
        t.ctx.run.services.msg = std::move(reading);
        LedgerOnTheScreen s(t);
        HostSimFixture& host = *s.host;
        host.faults().replyDelayMs = 1000;  // the report takes long enough to close the window during it
        ModalPresenter& modal = *s.modal;
        frmMain& main = *s.main;
        const QString& file = s.file;
        const QTemporaryDir& out = s.out;
        PaintedTexts status(main.sbMainPanel1);

        bool closed = false, endedAtClose = true;
        QTimer watch;
        watch.setInterval(2);
        QObject::connect(&watch, &QTimer::timeout, &watch, [&] {
            // Once the report is on its way and no dialog is in front.
            bool asked = false;
            for (const std::string& f : host.jobFrames()) asked = asked || f.substr(10, 1) == "W";
            auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
            if (closed || !asked || (dialog && dialog->objectName() != QLatin1String("frmSplf"))) return;
            closed = true;
            endedAtClose = t.ctx.run.services.programEnded().has_value();
            if (!hostAnswers) host.faults().silentAfter = static_cast<int>(host.jobFrames().size());
            QWindowSystemInterface::handleCloseEvent<QWindowSystemInterface::SynchronousDelivery>(main.windowHandle());
        });
        modal.hooks[QStringLiteral("frmSave")] = [](QWidget* w) { static_cast<frmSaveAs*>(w)->OKButton->click(); };
        modal.hooks[QStringLiteral("frmSplf")] = [&](QWidget* w) {
            auto* splf = static_cast<frmSplf*>(w);
            EXPECT_FALSE(main.isEnabled()) << "the main window is out of reach while the screen is up";
            splf->grdSplf().setCellSelected(1, 1, true);
            splf->cboProcessType->setCurrentText(QStringLiteral("Text file"));
            splf->cboProcessType_Click();
            splf->setChosen(ScreenChoice::TextAddReplace, 0, true);
            watch.start();
            splf->cmdOK->click();
            watch.stop();
            // The stop sequence runs once the run has let go of the link.
            QTimer::singleShot(0, splf, [splf] { splf->hide(); });
        };
        s.openQueue();

        EXPECT_TRUE(closed) << "the download was over before the close box could be tried";
        EXPECT_FALSE(endedAtClose) << "the program did not end in the middle of the download";
        ASSERT_TRUE(t.ctx.run.services.programEnded().has_value()) << "the program went on after the close box";
        EXPECT_EQ(t.ctx.run.services.programEnded()->exitStatus, t.ctx.run.services.stopExitStatus());
        EXPECT_EQ(StoredSetting(t.ctx.run.services, QStringLiteral("Defaults")), QStringLiteral("True"));
        EXPECT_EQ(ReadFileBytes(file), "EARLIER LEDGER\r\n");
        EXPECT_FALSE(endedWhileBoxUp) << "the program ended while its message was still up";
        EXPECT_EQ(QDir(out.path()).entryList(QDir::Files | QDir::Hidden), QStringList{QFileInfo(file).fileName()})
            << "the cancelled run left its hidden files in the folder";
        EXPECT_TRUE(t.boxes->shown().empty())
            << "a box kept the closing program waiting: " << t.boxes->texts().join(QLatin1Char('|')).toStdString();
        const QString shown = status.seen.join(QLatin1Char('|'));
        EXPECT_TRUE(shown.contains(QStringLiteral("Operation has been canceled by request of the user.")))
            << "the status line says the download was cancelled: " << shown.toStdString();
        if (!hostAnswers) {
            EXPECT_TRUE(shown.contains(QStringLiteral("had not answered yet")))
                << "the status line says the host did not answer: " << shown.toStdString();
        }
    }
}

// SIGTERM while the save-as dialog of a report waits for an answer (a session
// that logs out while nobody is at the screen): the dialog is answered as its
// Cancel would be, the run ends as a cancel, and the program ends through its
// stop sequence with 128 and the signal; the earlier file stays as it was.
TEST(CloseBox, AStopSignalWhileADialogOfTheDownloadIsUpEndsTheProgram) {
    TestContext t;
    LedgerOnTheScreen s(t);
    const WindowsStopOnSignal stop(t.ctx);
    bool asked = false;
    s.modal->hooks[QStringLiteral("frmSave")] = [&](QWidget*) {
        asked = true;
        ::raise(SIGTERM);
    };
    s.modal->hooks[QStringLiteral("frmSplf")] = [&](QWidget* w) {
        auto* splf = static_cast<frmSplf*>(w);
        splf->grdSplf().setCellSelected(1, 1, true);
        splf->cboProcessType->setCurrentText(QStringLiteral("Text file"));
        splf->cboProcessType_Click();
        splf->cmdOK->click();
        QTimer::singleShot(0, splf, [splf] { splf->hide(); });
    };
    s.openQueue();
    QCoreApplication::processEvents();

    EXPECT_TRUE(asked) << "the save-as dialog was never shown";
    ASSERT_TRUE(t.ctx.run.services.programEnded().has_value()) << "the program went on after the signal";
    EXPECT_EQ(t.ctx.run.services.programEnded()->exitStatus, 128 + SIGTERM);
    EXPECT_EQ(ReadFileBytes(s.file), "EARLIER LEDGER\r\n");
    EXPECT_EQ(QDir(s.out.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
              QStringList{QFileInfo(s.file).fileName()});
}
