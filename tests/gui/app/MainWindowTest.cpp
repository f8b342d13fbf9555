/*
 * Tests the main window's design state, menus, keyboard handling, settings-file commands, help and
 * connection display. Most tests build a Window, whose TestContext supplies a recording presenter
 * and process starter. They then trigger menu actions or press keys, and read back widget state,
 * status texts and the recorded dialogs and processes. Connection tests take one of three routes:
 * they flip the state through showConnected and the Disconnect item, connect to a HostSimFixture
 * through a clock that samples the widgets at every wait, or use a scripted host that drops the
 * link. expectConnectMenu and the two ConnectMenu constants hold the one table of which Connect
 * items and connection sign belong to each state.
 */
#include <gtest/gtest.h>
#include <QDir>

#include <QSignalSpy>

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTest>
#include <map>

#include "MainWindowTesting.h"
#include "client/app/ConnectionWindows.h"
#include "client/app/frmAbout.h"
#include "client/app/frmMain.h"
#include "client/connection/ui/frmOptions.h"
#include "platform/ui/ElidingLabel.h"
#include "tests/support/HookPresenter.h"
#include "tests/support/core/HostSimFixture.h"
#include "tests/support/core/ScriptedHost.h"

namespace {

// Per-test fixture: a fresh TestContext, so each test starts from a newly built main window, with
// shortcuts to the context's presenter and process starter.
struct Window {
    TestContext t;
    TestPresenter* presenter = t.presenter;
    RecordingProcessStarter* processes = t.processes;
    // The window comes from the context, so it is the same one the program code under test reaches
    // through ctx.mainWindow().
    frmMain& m() { return t.ctx.mainWindow(); }
    // The file dialogs shown so far.
    std::vector<TestPresenter::Shown> dialogs() const {
        // Keeps only open and save entries from the presenter's record, so message boxes shown in
        // between don't shift the indexes tests read; after one Open, dialogs()[0] is that open
        // dialog.
        std::vector<TestPresenter::Shown> out;
        for (const TestPresenter::Shown& s : presenter->shown())
            if (s.kind == "open" || s.kind == "save") out.push_back(s);
        return out;
    }
    // Shows the window and makes it the active one, as shortcuts need.
    void activate() {
        // Shortcuts and Return's default button act only on the active window; this waits up to
        // 2000 ms on the context's clock for activation, and callers assert it where they rely on
        // it.
        m().show();
        m().activateWindow();
        t.ctx.run.services.clock->waitUntil([&] { return m().isActiveWindow(); }, 2000);
    }
};

// The Connect menu and the connection sign.
struct ConnectMenu {
    // Expected enabled or ticked state of each Connect item; picConnect is whether the connected
    // sign is shown.
    bool connect, connectTicked, disconnect, address, waitTime, picConnect;
};
// Not connected: Connect, address and wait time usable, Connect unticked, Disconnect off, sign
// hidden; kConnected is the exact mirror.
const ConnectMenu kNotConnected{true, false, false, true, true, false};
const ConnectMenu kConnected{false, true, true, false, false, true};

// Each mismatch is tagged with 'when' so a multi-step test shows the failing step; the sign is
// read through isHidden, which works whether or not the window has been shown.
void expectConnectMenu(frmMain& m, const ConnectMenu& e, const char* when) {
    EXPECT_EQ(m.itmConnect->isEnabled(), e.connect) << when;
    EXPECT_EQ(m.itmConnect->isChecked(), e.connectTicked) << when;
    EXPECT_EQ(m.itmDisconnect->isEnabled(), e.disconnect) << when;
    EXPECT_EQ(m.itmChangeAddress->isEnabled(), e.address) << when;
    EXPECT_EQ(m.itmWaitTime->isEnabled(), e.waitTime) << when;
    EXPECT_EQ(!m.picConnect->isHidden(), e.picConnect) << when;
}

// Checks the loaded but unshown window: title, size, version from the services, library list in
// order with *LIBL chosen, Save off, Remember Settings ticked, the prompt in the status panel, and
// that each child widget is found by its objectName.
TEST(MainWindow, LoadsWithItsDesignState) {
    Window w;
    frmMain& m = w.m();
    EXPECT_EQ(m.windowTitle(), "Tolvane");
    EXPECT_EQ(m.size(), QSize(467, 385));
    EXPECT_EQ(m.lblVersion->text(), w.t.ctx.run.services.version().text());
    QStringList items;
    for (int i = 0; i < m.cboLibrary->count(); ++i) items << m.cboLibrary->itemText(i);
    EXPECT_EQ(items, QStringList({"*LIBL", "*ALL", "QUSRLIBL", "QGPL", "QUSRSYS"}));
    EXPECT_EQ(m.cboLibrary->currentText(), "*LIBL");
    EXPECT_FALSE(m.itmSave->isEnabled());
    EXPECT_TRUE(m.itmSaveSettings->isChecked());
    EXPECT_EQ(m.statusPanel(), "Please specify a user, an outq or both.  ");
    for (const char* name : {"Label1", "Label2", "Label3", "Label4", "Label5", "lblWrkSplf", "txtOutq", "cboLibrary",
                             "txtWrkSplf", "cmdListOutqs", "cmdExit", "cmdOK", "sbMain", "lblStatus", "lblVersion",
                             "picConnect", "picDisConnect", "Image1"})
        EXPECT_NE(m.findChild<QWidget*>(name), nullptr) << name;
}

// Table of action objectName, caption with its & mnemonic, and shortcut in portable text form; an
// empty shortcut string means none is set.
TEST(MainWindow, MenusHaveTheirCaptionsAndShortcuts) {
    Window w;
    struct Item {
        const char* name;
        const char* caption;
        const char* shortcut;
    };
    const Item items[] = {
        {"itmOpen", "&Open...", "Ctrl+O"},
        {"itmSave", "&Save", "Ctrl+S"},
        {"itmSaveAs", "Sa&ve As...", "Ctrl+V"},
        {"itmListOutqs", "List Out&qs...", "Ctrl+Q"},
        {"itmSaveSettings", "&Remember Settings", "Ctrl+R"},
        {"itmExit", "E&xit", "Ctrl+X"},
        {"itmConnect", "&Connect to iSeries", "Ctrl+C"},
        {"itmDisconnect", "&Disconnect", "Ctrl+D"},
        {"itmAutoConnect", "&Auto connect at startup", "Ctrl+A"},
        {"itmChangePassword", "Change &Password", "Ctrl+P"},
        {"itmChangeAddress", "iSeries &IP Address or Host Name...", "Ctrl+I"},
        {"itmWaitTime", "Connect &wait Time...", "Ctrl+W"},
        {"mnuOptions", "&Naming Options", ""},
        {"itmGeneralHelp", "Contents", "Ctrl+H"},
        {"itmAbout", "About iSeries Spoolwright", ""},
    };
    for (const Item& i : items) {
        auto* a = w.m().findChild<QAction*>(i.name);
        // ASSERT stops this test at a missing action before it is dereferenced.
        ASSERT_NE(a, nullptr) << i.name;
        EXPECT_EQ(a->text(), i.caption) << i.name;
        EXPECT_EQ(a->shortcut().toString(), i.shortcut) << i.name;
    }
}

// No host here: showConnected alone switches the display to connected, and the Disconnect item
// returns it to not connected, restores the prompt and clears the job port to 0.
TEST(MainWindow, ConnectMenuFollowsTheConnectionState) {
    Window w;
    frmMain& m = w.m();
    expectConnectMenu(m, kNotConnected, "after load");
    EXPECT_TRUE(m.isNotConnected());

    m.showConnected("Connected to 127.0.0.9, Job:SWR17851");
    expectConnectMenu(m, kConnected, "connected");
    EXPECT_FALSE(m.isNotConnected());
    EXPECT_TRUE(m.picDisConnect->isHidden());

    m.itmDisconnect->trigger();
    expectConnectMenu(m, kNotConnected, "after Disconnect");
    EXPECT_TRUE(m.isNotConnected());
    EXPECT_FALSE(m.picDisConnect->isHidden());
    EXPECT_EQ(m.statusPanel(), "Please specify a user, an outq or both.  ");
    EXPECT_EQ(w.t.ctx.run.connection.gJobPort(), 0);
}

// A clock that looks at the window at every wait of the work it serves.
class WatchingClock : public VirtualClock {
public:
    // Optional hook run before every wait.
    std::function<void()> onWait;
    // Calls the hook and then delegates unchanged, so the caller sees the widgets at each point
    // where the work waits, without altering what the wait returns.
    bool waitUntil(const std::function<bool()>& cond, qint64 limitMs) override {
        if (onWait) onWait();
        return VirtualClock::waitUntil(cond, limitMs);
    }
};

// Connected for real, to hostsim: the menus and fields while the connection
// is made, once it stands, and after Disconnect.
TEST(MainWindow, MenusWhileConnectingConnectedAndDisconnected) {
    // The context's clock is replaced by a WatchingClock before anything uses it; services,
    // t.clock and the host fixture all share it, so the connection's waits are the ones observed.
    TestContext t;
    auto c = std::make_unique<WatchingClock>();
    WatchingClock* clock = c.get();
    t.ctx.run.services.clock = std::move(c);
    t.clock = clock;
    HostSimFixture host({.clock = clock});
    // What the connect needs: the host's URL, a save path whose directory exists, and a remembered
    // sign-on so no sign-on dialog comes up.
    StoreSetting(t.ctx.run.services, "URL", host.address());
    QDir().mkpath(t.dir.path() + "/save");
    StoreSetting(t.ctx.run.services, "Save Path", t.dir.path() + "/save/");
    rememberSignOn(t.ctx.run.services, "SWUSER", "SWPASS");
    frmMain& m = t.ctx.mainWindow();
    m.show();

    struct Working {
        const char* name;
        std::function<bool()> enabled;
    };
    // Each control that must be off while connecting and on afterwards, read through a lambda so
    // it is sampled at call time; mnuOptions is an action (it is triggered elsewhere) and is read
    // directly, the menus through their menuAction.
    const Working working[] = {
        {"mnuFile", [&] { return m.mnuFile->menuAction()->isEnabled(); }},
        {"mnuConnect", [&] { return m.mnuConnect->menuAction()->isEnabled(); }},
        {"mnuOptions", [&] { return m.mnuOptions->isEnabled(); }},
        {"mnuHelp", [&] { return m.mnuHelp->menuAction()->isEnabled(); }},
        {"cmdExit", [&] { return m.cmdExit->isEnabled(); }},
        {"cmdListOutqs", [&] { return m.cmdListOutqs->isEnabled(); }},
        {"cmdOK", [&] { return m.cmdOK->isEnabled(); }},
        {"txtOutq", [&] { return m.txtOutq->isEnabled(); }},
        {"cboLibrary", [&] { return m.cboLibrary->isEnabled(); }},
        {"txtWrkSplf", [&] { return m.txtWrkSplf->isEnabled(); }},
    };
    int waits = 0;
    QStringList enabledWhileWaiting;
    // Adds each control seen enabled at any wait, once, in the order first seen.
    clock->onWait = [&] {
        ++waits;
        for (const Working& w : working)
            if (w.enabled() && !enabledWhileWaiting.contains(w.name)) enabledWhileWaiting << w.name;
    };
    // The hook is cleared before checking; more than three waits show it ran during the connect,
    // so an empty list is meaningful.
    ASSERT_TRUE(ConnectToHost(t.ctx));
    clock->onWait = {};
    EXPECT_GT(waits, 3);
    EXPECT_TRUE(enabledWhileWaiting.isEmpty()) << enabledWhileWaiting.join(' ').toStdString();

    // Beyond the table: the disconnected sign is the opposite of the connected one, and every
    // working control is enabled in both states.
    auto expect = [&](const ConnectMenu& e, const char* when) {
        expectConnectMenu(m, e, when);
        EXPECT_EQ(m.picDisConnect->isHidden(), e.picConnect) << when;
        for (const Working& w : working) EXPECT_TRUE(w.enabled()) << w.name << " " << when;
    };
    expect(kConnected, "connected");
    // The status names the host address and the job as SWR followed by the job port number.
    EXPECT_EQ(m.lblStatus->text(),
              QStringLiteral("Connected to %1, Job:SWR%2").arg(host.address()).arg(t.ctx.run.connection.gJobPort()));
    // The options window's first address frame hides while connected and shows again after
    // Disconnect.
    EXPECT_TRUE(t.ctx.optionsWindow().fraIPAddress[0]->isHidden());

    m.itmDisconnect->trigger();
    expect(kNotConnected, "after Disconnect");
    EXPECT_EQ(m.lblStatus->text(), "Not connected.");
    EXPECT_FALSE(t.ctx.optionsWindow().fraIPAddress[0]->isHidden());
    m.hide();
}

// Triggering a checkable action toggles it once; two triggers bring the default tick back.
TEST(MainWindow, RememberSettingsItemReversesItsTickOncePerClick) {
    Window w;
    w.m().itmSaveSettings->trigger();
    EXPECT_FALSE(w.m().itmSaveSettings->isChecked());
    w.m().itmSaveSettings->trigger();
    EXPECT_TRUE(w.m().itmSaveSettings->isChecked());
}

// The manual's keys are the menus' wherever the focus is, as a menu's
// accelerator is on the desktop they were chosen for: in the Outq field they
// run their items and leave the field's text as it was.
TEST(MainWindow, TheMenusShortcutsWorkWithTheFocusInTheOutqField) {
    // Boxes take their default answer so none blocks; Auto connect starts ticked so that Ctrl+A is
    // seen to untick it.
    Window w;
    frmMain& m = w.m();
    w.t.boxes->answerAllWithDefault = true;
    // Connect reaches a host for real; Auto connect, ticked, only unticks.
    HostSimFixture host({.clock = w.t.clock});
    StoreSetting(w.t.ctx.run.services, "URL", host.address());
    rememberSignOn(w.t.ctx.run.services, "SWUSER", "SWPASS");
    m.itmAutoConnect->setChecked(true);
    w.activate();
    ASSERT_TRUE(m.isActiveWindow());
    // Ctrl with each key, Exit last; after it the test only reads the recorded end.
    const struct {
        Qt::Key key;
        QAction* item;
    } cases[] = {{Qt::Key_V, m.itmSaveAs},
                 {Qt::Key_A, m.itmAutoConnect},
                 {Qt::Key_C, m.itmConnect},
                 {Qt::Key_R, m.itmSaveSettings},
                 {Qt::Key_X, m.itmExit}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.item->objectName().toStdString());
        // Refilling and selecting the field each round means a key the field took as its own
        // (Ctrl+V paste, Ctrl+X cut) would change the text and fail the check.
        m.txtOutq->setText("QPRINT");
        m.txtOutq->setFocus();
        m.txtOutq->selectAll();
        // Counts triggered per key; exactly one is expected.
        QSignalSpy triggered(c.item, &QAction::triggered);
        pressKey(m.txtOutq, c.key, Qt::ControlModifier);
        EXPECT_EQ(triggered.count(), 1);
        EXPECT_EQ(m.txtOutq->text(), "QPRINT") << "the field took the key";
        if (c.item == m.itmConnect) {
            EXPECT_FALSE(m.isNotConnected()) << "Ctrl+C connected";
        }
    }
    // Only Save As of these items opens a file dialog, so one in total.
    EXPECT_EQ(w.dialogs().size(), 1u) << "Ctrl+V opened Save As";
    EXPECT_FALSE(m.itmAutoConnect->isChecked()) << "Ctrl+A unticked Auto connect";
    EXPECT_TRUE(w.t.ctx.run.services.programEnded().has_value()) << "Ctrl+X ended the program";
}

// Enter in a field presses the default button "&Open"; on a focused button it
// presses that button; with "&Open" disabled it presses nothing.
TEST(MainWindow, EnterPressesOpenUnlessAnotherButtonHasTheFocus) {
    Window w;
    frmMain& m = w.m();
    w.activate();
    std::map<std::string, int> pressed;
    // The real handlers are removed and replaced by counters keyed by objectName, so pressing runs
    // nothing but the count.
    for (QPushButton* b : {m.cmdOK, m.cmdListOutqs, m.cmdExit}) {
        QObject::disconnect(b, &QPushButton::clicked, nullptr, nullptr);  // count instead of running the handlers
        QObject::connect(b, &QPushButton::clicked, [&pressed, b] { ++pressed[b->objectName().toStdString()]; });
    }
    struct Case {
        QWidget* focus;
        Qt::Key key;
        const char* pressed;
    };
    const Case cases[] = {
        {m.txtOutq, Qt::Key_Return, "cmdOK"},   {m.cboLibrary->lineEdit(), Qt::Key_Return, "cmdOK"},
        {m.txtWrkSplf, Qt::Key_Enter, "cmdOK"}, {m.cmdListOutqs, Qt::Key_Return, "cmdListOutqs"},
        {m.cmdExit, Qt::Key_Return, "cmdExit"},
    };
    for (const Case& c : cases) {
        pressed.clear();
        c.focus->setFocus();
        // Key_Enter is sent with KeypadModifier, as a keypad Enter arrives; Return comes without
        // modifiers.
        pressKey(c.focus, c.key, c.key == Qt::Key_Enter ? Qt::KeypadModifier : Qt::NoModifier);
        // The map must hold exactly the one expected button, pressed once: no double press and no
        // other button.
        EXPECT_EQ(pressed, (std::map<std::string, int>{{c.pressed, 1}})) << c.focus->metaObject()->className();
    }
    pressed.clear();
    // With Open disabled, Return in a field presses nothing; no other button takes the default
    // role.
    m.cmdOK->setEnabled(false);
    m.txtOutq->setFocus();
    pressKey(m.txtOutq, Qt::Key_Return, Qt::NoModifier);
    EXPECT_TRUE(pressed.empty());
}

// Focus is moved away and back with the mouse reason, and pumpOnce runs pending events before
// reading, so a selection made after the focus event is seen.
TEST(MainWindow, SelectionFieldsSelectTheirWholeTextOnFocus) {
    Window w;
    frmMain& m = w.m();
    w.activate();
    m.txtOutq->setText("QPRINT");
    m.txtWrkSplf->setText("*CURRENT");
    m.txtWrkSplf->setFocus(Qt::MouseFocusReason);
    m.txtOutq->setFocus(Qt::MouseFocusReason);
    w.t.ctx.run.services.clock->pumpOnce();
    EXPECT_EQ(m.txtOutq->selectedText(), "QPRINT");
    m.txtWrkSplf->setFocus(Qt::MouseFocusReason);
    w.t.ctx.run.services.clock->pumpOnce();
    EXPECT_EQ(m.txtWrkSplf->selectedText(), "*CURRENT");
}

// Per case: the path the file dialog returns (empty for cancel) and the loader's outcome; the
// settings file is recorded and Save enabled only when the loader returns Done.
TEST(MainWindow, OpenSettingsFile) {
    struct Case {
        const char* what;
        QString chosen;
        bool loaderDone;
        bool saveEnabled;
        QString status, current;
    };
    const Case cases[] = {
        {"loaded", "/home/u/a.spw", true, true, "Settings loaded from /home/u/a.spw", "/home/u/a.spw"},
        {"loader refused", "/home/u/b.spw", false, false, "Please specify a user, an outq or both.  ", ""},
        {"cancelled", "", true, false, "Open file operation canceled.", ""},
    };
    for (const Case& c : cases) {
        // A new Window per case, so one case's current file can't carry into the next.
        Window w;
        frmMain& m = w.m();
        QStringList loaded;
        // Stands in for the loader: records the path and returns Done or Told as the case says.
        installHookedUpperWindows(w.t.ctx).onOpenSettingsFile = [&](const QString& p) {
            loaded << p;
            return c.loaderDone ? Outcome::Done() : Outcome::Told();
        };
        w.presenter->fileAnswers.push_back(c.chosen);
        m.itmOpen->trigger();
        ASSERT_EQ(w.dialogs().size(), 1u) << c.what;
        EXPECT_EQ(w.dialogs()[0].name, "Load settings from a file...") << c.what;
        EXPECT_EQ(w.dialogs()[0].filter, "Spoolwright settings (*.spw);;All files (*)") << c.what;
        // A cancelled dialog never reaches the loader.
        EXPECT_EQ(loaded, c.chosen.isEmpty() ? QStringList() : QStringList{c.chosen}) << c.what;
        EXPECT_EQ(m.itmSave->isEnabled(), c.saveEnabled) << c.what;
        EXPECT_EQ(m.statusPanel(), c.status) << c.what;
        EXPECT_EQ(w.t.ctx.run.connection.gSettingsFile, c.current) << c.what;
    }
}

// Only a Done save records the file and enables Save; Told leaves both as they were, and only
// cancel changes the status text.
TEST(MainWindow, SaveAsRecordsTheFileOnlyWhenItWasWritten) {
    struct Case {
        const char* what;
        QString chosen;
        bool saverDone;
        QString current, status;
        bool saveOn;
    };
    const Case cases[] = {
        {"written", "/home/u/new.spw", true, "/home/u/new.spw", "Please specify a user, an outq or both.  ", true},
        {"replace declined", "/home/u/old.spw", false, "", "Please specify a user, an outq or both.  ", false},
        {"cancelled", "", true, "", "Save operation canceled.", false},
    };
    for (const Case& c : cases) {
        Window w;
        frmMain& m = w.m();
        std::vector<std::pair<QString, bool>> saves;
        installHookedUpperWindows(w.t.ctx).onSaveSettingsFile = [&](const QString& p, bool replace) {
            saves.emplace_back(p, replace);
            return c.saverDone ? Outcome::Done() : Outcome::Told();
        };
        w.presenter->fileAnswers.push_back(c.chosen);
        m.itmSaveAs->trigger();
        ASSERT_EQ(w.dialogs().size(), 1u) << c.what;
        EXPECT_EQ(w.dialogs()[0].kind, "save") << c.what;
        EXPECT_EQ(w.dialogs()[0].name, "Save settings file as...") << c.what;
        if (!c.chosen.isEmpty()) {
            ASSERT_EQ(saves.size(), 1u) << c.what;
            EXPECT_EQ(saves[0].first, c.chosen) << c.what;
            // Save As writes with replace false, leaving the saver to ask before overwriting.
            EXPECT_FALSE(saves[0].second) << c.what;  // asks before replacing
        }
        EXPECT_EQ(w.t.ctx.run.connection.gSettingsFile, c.current) << c.what;
        EXPECT_EQ(m.statusPanel(), c.status) << c.what;
        EXPECT_EQ(m.itmSave->isEnabled(), c.saveOn) << c.what;
    }
}

TEST(MainWindow, SaveWritesTheCurrentFileOrAsksForOne) {
    Window w;
    frmMain& m = w.m();
    std::vector<std::pair<QString, bool>> saves;
    installHookedUpperWindows(w.t.ctx).onSaveSettingsFile = [&](const QString& p, bool replace) {
        saves.emplace_back(p, replace);
        return Outcome::Done();
    };
    // No current file: exactly Save As.
    w.presenter->fileAnswers.push_back("/home/u/x.spw");
    // With no current file, Save behaves exactly like Save As, dialog included.
    m.itmSave_Click();
    ASSERT_EQ(w.dialogs().size(), 1u);
    EXPECT_EQ(w.dialogs()[0].name, "Save settings file as...");
    ASSERT_EQ(saves.size(), 1u);
    EXPECT_FALSE(saves[0].second);

    // Now there is one: replaced without asking, and said so.
    m.itmSave_Click();
    EXPECT_EQ(w.dialogs().size(), 1u);
    ASSERT_EQ(saves.size(), 2u);
    EXPECT_EQ(saves[1], std::make_pair(QString("/home/u/x.spw"), true));
    EXPECT_EQ(m.statusPanel(), "Settings saved to file /home/u/x.spw.");
}

// Three cases in turn: help file missing gives a box with its full path and starts nothing;
// present gives xdg-open with the path as its only argument; xdg-open unstartable gives a box
// containing "cannot be shown".
TEST(MainWindow, HelpOpensTheFileBesideTheProgram) {
    Window w;
    const QString help = w.t.dir.path() + "/app/spoolwright.html";
    w.t.boxes->expect("The help file " + help + " is not found.");
    w.m().itmGeneralHelp->trigger();
    EXPECT_TRUE(w.t.boxes->done());
    EXPECT_TRUE(w.processes->started().empty());

    QDir().mkpath(w.t.dir.path() + "/app");
    QFile f(help);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.close();
    w.m().itmGeneralHelp->trigger();
    ASSERT_EQ(w.processes->started().size(), 1u);
    EXPECT_EQ(w.processes->started()[0].program, "xdg-open");
    EXPECT_EQ(w.processes->started()[0].args, QStringList{help});

    // Programs in this list are ones the recording starter refuses to start.
    w.processes->unstartable << "xdg-open";
    w.t.boxes->expect("cannot be shown");
    w.m().itmGeneralHelp->trigger();
    EXPECT_TRUE(w.t.boxes->done());
}

TEST(MainWindow, NamingOptionsAndAboutOpenTheirWindows) {
    Window w;
    struct CountedNamingOptions : RunWindows {
        int& shown;
        explicit CountedNamingOptions(int& n) : shown(n) {}
        void showNamingOptions(std::optional<int>) override { ++shown; }
    };
    int naming = 0;
    w.t.ctx.run.installRunWindows(std::make_unique<CountedNamingOptions>(naming));
    w.m().mnuOptions->trigger();
    EXPECT_EQ(naming, 1);

    // About is shown modeless.
    w.m().itmAbout->trigger();
    ASSERT_TRUE(w.t.ctx.aboutWindowLoaded());
    EXPECT_TRUE(w.t.ctx.aboutWindow().isVisible());
    EXPECT_FALSE(w.t.ctx.aboutWindow().isModal());
}

// Connected, to a host that closes the link at the next request.
std::shared_ptr<ScriptedHost> connectedToAHostThatDrops(Window& w) {
    // Marks job 17851 started and shows connected, then puts a scripted host on the link and tells
    // it to drop; the returned pointer keeps that host for the caller.
    w.t.ctx.run.connection.jobStarted(17851);
    w.m().showConnected(QStringLiteral("Connected to host, Job:SWR17851"));
    std::shared_ptr<ScriptedHost> host = UseScriptedHost(w.t.ctx.run);
    host->drop();
    return host;
}
}  // namespace

// A link that breaks under an exchange: the main window learns of it and
// shows the program as not connected, ready to connect again.
TEST(MainWindowLink, ALostLinkShowsNotConnected) {
    Window w;
    frmMain& m = w.m();
    const std::shared_ptr<ScriptedHost> host = connectedToAHostThatDrops(w);
    w.t.boxes->expect(QStringLiteral("Error in SendReceive procedure."));
    std::string reply;
    // The dropped link makes SendReceive report LinkLost after its error box; the window then
    // returns fully to not connected, with the job port at 0.
    EXPECT_EQ(SendReceive(w.t.ctx.run.link, "QPRINT    Q*LIBL", reply), LinkResult::LinkLost);
    EXPECT_EQ(m.lblStatus->text(), QStringLiteral("Not connected."));
    EXPECT_EQ(m.statusPanel(), QStringLiteral("Please specify a user, an outq or both.  "));
    EXPECT_TRUE(m.itmConnect->isEnabled());
    EXPECT_FALSE(m.itmConnect->isChecked());
    EXPECT_FALSE(m.itmDisconnect->isEnabled());
    EXPECT_TRUE(m.itmChangeAddress->isEnabled());
    // isVisibleTo the unshown window checks which sign would show, without showing the window.
    EXPECT_TRUE(m.picDisConnect->isVisibleTo(&m));
    EXPECT_FALSE(m.picConnect->isVisibleTo(&m));
    EXPECT_EQ(w.t.ctx.run.connection.gJobPort(), 0);
    EXPECT_TRUE(w.t.boxes->done());
}

// The window keeps its designed size when it is shown and while it is used:
// a long status or host name loses its middle instead of widening it, and the
// usual connection's text is whole.
TEST(MainWindow, KeepsItsSizeWhateverItShows) {
    Window w;
    frmMain& m = w.m();
    const QSize designed = m.size();
    m.show();
    // qWait lets layout and resize events run, so a size change would show before the size is
    // compared.
    QTest::qWait(20);
    EXPECT_EQ(m.size(), designed) << "shown";
    // The widest address and a five-digit job: the longest usual status must still be shown whole.
    m.lblStatus->setText(QStringLiteral("Connected to 255.255.255.255, Job:SWR65535"));
    QTest::qWait(20);
    EXPECT_EQ(m.size(), designed);
    EXPECT_EQ(static_cast<ElidingLabel*>(m.lblStatus)->shownText(), m.lblStatus->text()) << "the usual status is whole";
    // Texts wider than the window; only the unchanged size is checked.
    for (const QString& text :
         {QStringLiteral("Connected to a-host-name-longer-than-the-window.example.com, Job:SWR17851"),
          QStringLiteral("Settings loaded from /home/someone/a/folder/deep/down/the/tree/nightly.spw")}) {
        m.lblStatus->setText(text);
        m.setStatusPanel(text);
        QTest::qWait(20);
        EXPECT_EQ(m.size(), designed) << text.toStdString();
    }
    m.hide();
}

// A list whose link breaks: the box tells it while the list still holds the
// link, so the host commands behind it stay off until the user has read it;
// after it the window shows the program as not connected.
TEST(MainWindowLink, TheHostCommandsStayOffWhileALostListIsTold) {
    Window w;
    frmMain& m = w.m();
    const std::shared_ptr<ScriptedHost> host = connectedToAHostThatDrops(w);
    QList<bool> onAtTheBox;
    // Samples OK, List Outqs and Disconnect when the box comes up; all three must be off then.
    w.t.boxes->onShow = [&](const QString&) {
        onAtTheBox << m.cmdOK->isEnabled() << m.cmdListOutqs->isEnabled() << m.itmDisconnect->isEnabled();
    };
    w.t.boxes->expect(QStringLiteral("Error in SendReceive procedure."));
    EXPECT_FALSE(ListOutputQueues(w.t.ctx));
    EXPECT_TRUE(w.t.boxes->done());
    EXPECT_EQ(onAtTheBox, (QList<bool>{false, false, false}));
    // After the box the window is not connected and OK and Connect are usable again.
    EXPECT_EQ(m.lblStatus->text(), QStringLiteral("Not connected."));
    EXPECT_TRUE(m.cmdOK->isEnabled());
    EXPECT_TRUE(m.itmConnect->isEnabled());
    EXPECT_FALSE(m.itmDisconnect->isEnabled());
}
