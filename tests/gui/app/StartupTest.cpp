/*
 * Tests for Main, the start-up routine, run against a TestContext whose settings store records
 * each key it writes and whose upper windows count auto-connect requests instead of reaching a
 * host. Each test builds a fresh Start, seeds settings through set before calling Main(s.t.ctx),
 * since Main reads them as it runs, and then checks the stored settings, the main window's fields
 * and ticks, the message boxes shown, the elapsed test-clock time, the splash and the cursor.
 */
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QTimer>
#include <stdexcept>

#include "MainWindowTesting.h"
#include "client/app/Startup.h"
#include "client/app/frmMain.h"
#include "platform/IniSettingsStore.h"
#include "tests/support/SwdeskRun.h"

namespace {

// Per-test fixture: members are initialised in declaration order, so upper must stay after t
// because installHookedUpperWindows needs t.ctx to exist already.
struct Start {
    TestContext t;
    // Non-owning pointer: the store itself is owned by t.ctx.run.services.settings once the
    // constructor moves it there.
    RecordingSettingsStore* store = nullptr;
    HookedUpperWindows& upper = installHookedUpperWindows(t.ctx);
    int connects = 0;
    Start() {
        // Take the raw pointer before the move, because the unique_ptr is empty afterward.
        auto s = std::make_unique<RecordingSettingsStore>();
        store = s.get();
        t.ctx.run.services.settings = std::move(s);
        // Counts each auto-connect request and answers Outcome::Told, so tests can check whether
        // start-up asked to connect without any host.
        upper.onAutoConnect = [this] {
            ++connects;
            return Outcome::Told();
        };
    }
    // Reads through StoredSetting, so it sees whichever store is installed in services, including
    // a replacement IniSettingsStore.
    QString value(const char* key) { return StoredSetting(t.ctx.run.services, QString::fromLatin1(key)); }
    void set(const char* key, const QString& v) {
        // The qualified call skips any RecordingSettingsStore override, so seeded values stay out
        // of written and only Main's own writes show there.
        store->MemorySettingsStore::save(QString::fromLatin1(Services::kAppTitle), QStringLiteral("Settings"),
                                         QString::fromLatin1(key), v);
    }
    frmMain& main() { return t.ctx.mainWindow(); }
};

// Empty store: Main seeds six defaults, ticks both menu items, asks once to connect, waits at
// least 3000 ms and leaves the sign-on fields blank-padded.
TEST(Startup, FirstStartSeedsTheSettingsAndConnects) {
    Start s;
    // Read before Main, so the difference below covers all of start-up.
    const qint64 before = s.t.clock->nowMs();
    Main(s.t.ctx);

    EXPECT_EQ(s.value("RemoveBlanks"), "0");
    EXPECT_EQ(s.value("MinusSign"), "1");
    EXPECT_EQ(s.value("FullName"), "1");
    // The user's own cache folder, not the temporary folder all users share.
    EXPECT_EQ(s.value("Save Path"), s.t.dir.path() + "/cache/");
    EXPECT_EQ(s.value("Email"), "0");
    EXPECT_EQ(s.value("Auto connect"), "True");
    // written keeps write order, so this also pins the order in which the defaults are seeded.
    EXPECT_EQ(s.store->written,
              QStringList({"RemoveBlanks", "MinusSign", "FullName", "Save Path", "Email", "Auto connect"}));

    frmMain& m = s.main();
    EXPECT_TRUE(m.itmSaveSettings->isChecked());
    EXPECT_TRUE(m.itmAutoConnect->isChecked());
    EXPECT_EQ(m.txtOutq->text(), "");
    EXPECT_EQ(m.cboLibrary->currentText(), "*LIBL");
    EXPECT_EQ(m.txtWrkSplf->text(), "*CURRENT");
    EXPECT_EQ(m.lblStatus->text(), "Not connected.");
    EXPECT_EQ(m.statusPanel(), "Please specify a user, an outq or both.  ");
    EXPECT_EQ(s.connects, 1);
    EXPECT_TRUE(m.isVisible());
    EXPECT_FALSE(m.isMinimized());
    EXPECT_GE(s.t.clock->nowMs() - before, 3000);
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    // The user ID is 10 blanks and the password 128 blanks, not empty strings.
    EXPECT_EQ(s.t.ctx.run.connection.gUserId(), std::string(10, ' '));
    EXPECT_EQ(s.t.ctx.run.connection.gPassword(), std::string(128, ' '));
    EXPECT_TRUE(s.t.boxes->shown().empty());
}

// Values already stored are kept; a value of only blanks counts as unset and gets the default "0".
TEST(Startup, ExistingValuesAreNeverReseeded) {
    Start s;
    s.set("RemoveBlanks", "1");
    s.set("Save Path", "/srv/reports/");
    s.set("Email", "   ");  // blank counts as not set
    Main(s.t.ctx);
    EXPECT_EQ(s.value("RemoveBlanks"), "1");
    EXPECT_EQ(s.value("Save Path"), "/srv/reports/");
    EXPECT_EQ(s.value("Email"), "0");
    // Checking written shows the kept value was not rewritten, not merely written back with the
    // same text.
    EXPECT_FALSE(s.store->written.contains("RemoveBlanks"));
}

// An unopenable file gives empty bytes, so the comparison fails instead of throwing.
QByteArray fileText(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// The file a first start with windows leaves: the values the program relies
// on. A first start from a command line uses the same values and writes no
// file: a batch run leaves the remembered settings as they were.
TEST(Startup, AFirstStartWithWindowsRemembersItsValuesAndABatchRunWritesNone) {
    {
        // Replacing the settings store destroys the recording one, so s.store must not be used in
        // this block; s.value still works through services.
        Start s;
        auto ini = std::make_unique<IniSettingsStore>(s.t.dir.filePath(QStringLiteral("config")));
        // Taken before the move, because ini is empty afterward.
        const QString file = ini->fileName(QString::fromLatin1(Services::kAppTitle));
        s.t.ctx.run.services.settings = std::move(ini);
        Main(s.t.ctx);
        // Every value is written quoted, in the same key order as the seeding check above.
        EXPECT_EQ(fileText(file),
                  "; Remembered settings of iSeries Spoolwright.\n[Settings]\nRemoveBlanks=\"0\"\nMinusSign=\"1\"\n"
                  "FullName=\"1\"\nSave Path=\"" +
                      (s.t.dir.path() + "/cache/").toUtf8() + "\"\nEmail=\"0\"\nAuto connect=\"True\"\n");
    }
    {
        // Runs the built program in its own home with a SETS: file and a FILE: argument; the run
        // must end with a non-zero exit and leave no remembered-settings file.
        SwdeskHome home;
        QFile sets(home.path(QStringLiteral("t.spw")));
        ASSERT_TRUE(sets.open(QIODevice::WriteOnly));
        sets.write("[Properties]\r\nID=Spwrter_10.0\r\nProcess=Nowhere\r\n");
        sets.close();
        const SwdeskRun r = home.run({QStringLiteral("SETS:") + sets.fileName(), QStringLiteral("FILE:QSYSPRT")});
        EXPECT_NE(r.exitCode, 0) << r.err.toStdString();
        EXPECT_FALSE(QFileInfo::exists(home.path(QStringLiteral("config/Tolvane/iSeries Spoolwright.ini"))));
    }
}

// Values edited in the first run come back trimmed in the second, e.g. " PRT01 " becomes "PRT01",
// and the unticked Auto connect means no connect request.
TEST(Startup, SecondStartReadsBackWhatTheFirstRemembered) {
    Start first;
    Main(first.t.ctx);
    frmMain& m = first.main();
    m.txtOutq->setText(" PRT01 ");
    m.cboLibrary->setEditText("QGPL");
    m.txtWrkSplf->setText("  *ALL ");
    m.itmAutoConnect->setChecked(false);
    // Exit throws ProgramEnd; the second run's values show the settings were saved on the way out.
    EXPECT_THROW(m.itmExit_Click(), ProgramEnd);

    Start second;
    // Assigning through the base reference copies only the MemorySettingsStore part, so second's
    // written list is untouched.
    static_cast<MemorySettingsStore&>(*second.store) = *first.store;
    Main(second.t.ctx);
    frmMain& n = second.main();
    EXPECT_EQ(n.txtOutq->text(), "PRT01");
    EXPECT_EQ(n.cboLibrary->currentText(), "QGPL");
    EXPECT_EQ(n.txtWrkSplf->text(), "*ALL");
    EXPECT_FALSE(n.itmAutoConnect->isChecked());
    EXPECT_TRUE(n.itmSaveSettings->isChecked());
    EXPECT_EQ(second.connects, 0);
}

// Defaults drives the Save Settings tick, where "False" and "0" untick while "-1" and "2.5" tick;
// Auto connect unticks for "true" and "False", not for "True" or blanks; Outq "None" or blanks
// leave the field as it was.
TEST(Startup, StoredValuesDecideTheTicksAndFields) {
    struct Case {
        const char* key;
        const char* stored;
        bool remember, autoConnect;
        const char* outq;
    };
    // "KEEP" is what the window held before start-up read the settings.
    const Case cases[] = {
        {"Defaults", "True", true, true, "KEEP"},      {"Defaults", "False", false, true, "KEEP"},
        {"Defaults", "0", false, true, "KEEP"},        {"Defaults", "-1", true, true, "KEEP"},
        {"Defaults", "2.5", true, true, "KEEP"},       {"Auto connect", "True", true, true, "KEEP"},
        {"Auto connect", "true", true, false, "KEEP"}, {"Auto connect", "False", true, false, "KEEP"},
        {"Auto connect", "  ", true, true, "KEEP"},    {"Outq", "None", true, true, "KEEP"},
        {"Outq", "   ", true, true, "KEEP"},           {"Outq", "QPRINT", true, true, "QPRINT"},
    };
    for (const Case& c : cases) {
        Start s;
        s.set(c.key, QString::fromLatin1(c.stored));
        // Set before Main, so "KEEP" survives unless start-up reads an Outq value into the field.
        s.main().txtOutq->setText("KEEP");
        Main(s.t.ctx);
        const std::string what = std::string(c.key) + "=" + c.stored;
        EXPECT_EQ(s.main().itmSaveSettings->isChecked(), c.remember) << what;
        EXPECT_EQ(s.main().itmAutoConnect->isChecked(), c.autoConnect) << what;
        EXPECT_EQ(s.connects, c.autoConnect ? 1 : 0) << what;
        EXPECT_EQ(s.main().txtOutq->text(), c.outq) << what;
        EXPECT_TRUE(s.t.boxes->shown().empty()) << what;
    }
}

// A Defaults value that cannot be read ("yes", empty, blanks) shows one error box and leaves Save
// Settings ticked, and start-up carries on through its later steps.
TEST(Startup, UnreadableDefaultsIsReportedAndTakenAsNotSet) {
    for (const char* stored : {"yes", "", "  "}) {
        Start s;
        s.set("Defaults", QString::fromLatin1(stored));
        s.set("Outq", "QPRINT");
        // Queues the text the next box must show; done() later confirms every queued box appeared.
        s.t.boxes->expect("Error 13 Type mismatch at step 3");
        Main(s.t.ctx);
        frmMain& m = s.main();
        EXPECT_TRUE(s.t.boxes->done()) << stored;
        EXPECT_EQ(s.t.boxes->shown().at(0).title, "Tolvane");
        EXPECT_TRUE(m.itmSaveSettings->isChecked()) << stored;
        // Start-up went on: the rest was read and the window is there.
        EXPECT_EQ(m.txtOutq->text(), "QPRINT") << stored;
        EXPECT_EQ(s.value("Email"), "0") << stored;
        EXPECT_TRUE(m.isVisible()) << stored;
        EXPECT_EQ(s.connects, 1) << stored;
    }
}

// An exception from the auto-connect step becomes an error box naming step 9, and start-up still
// shows the window, resets the cursor and hides the splash.
TEST(Startup, AnErrorInAStepShowsTheWindowAndRestoresThePointer) {
    Start s;
    s.upper.onAutoConnect = []() -> Outcome { throw std::runtime_error("no route"); };
    s.t.boxes->expect("Error 5 no route at step 9");
    Main(s.t.ctx);
    EXPECT_TRUE(s.t.boxes->done());
    EXPECT_TRUE(s.main().isVisible());
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    for (QWidget* w : QApplication::topLevelWidgets()) EXPECT_FALSE(w->objectName() == "frmSplash" && w->isVisible());
}

// Notes the visible top-level windows when start-up first lets events run.
void noteVisibleWindowsAtFirstWait(QStringList& seen) {
    // A zero-delay timer fires the first time Main lets events run; seen is captured by reference
    // and lives in the calling test until Main returns.
    QTimer::singleShot(0, [&seen] {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w->isVisible()) seen << w->objectName();
    });
}

// During the first wait the splash is visible and the main window not yet; after Main no top-level
// named frmSplash remains.
TEST(Startup, InteractiveStartShowsTheSplashDuringTheWait) {
    Start s;
    QStringList seen;
    noteVisibleWindowsAtFirstWait(seen);
    Main(s.t.ctx);
    EXPECT_TRUE(seen.contains("frmSplash")) << seen.join(',').toStdString();
    EXPECT_FALSE(seen.contains("frmMain"));
    for (QWidget* w : QApplication::topLevelWidgets()) EXPECT_NE(w->objectName(), "frmSplash");
}

}  // namespace
