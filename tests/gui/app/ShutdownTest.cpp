/*
 * Tests the stop sequence that Form_Unload runs and every way of closing the main window reaches.
 * It checks which settings are written, and in what order, depending on Remember Settings and on
 * which save and macro dialogs were used. It also checks the release of a held automation object,
 * disconnecting, minimising, the exit status, and cleaning of the work directory. The Stop fixture
 * installs a RecordingSettingsStore before the window exists, and tests clear its written list
 * after setup, so the list holds only the stop sequence's writes, in order.
 */
#include <gtest/gtest.h>

#include <QAction>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <map>

#include "MainWindowTesting.h"
#include "client/app/frmMain.h"
#include "client/connection/PlainSplfScreen.h"
#include "client/delivery/DeliveryState.h"
#include "client/delivery/OfficeDelivery.h"

namespace {

// Each test's context, with the recording store kept at hand.
struct Stop {
    TestContext t;
    RecordingSettingsStore* store = nullptr;
    // The store goes in before the main window is built, so every write, load-time ones included,
    // reaches the recorder.
    Stop() {
        auto s = std::make_unique<RecordingSettingsStore>();
        store = s.get();
        t.ctx.run.services.settings = std::move(s);
    }
    frmMain& main() { return t.ctx.mainWindow(); }
    QString value(const char* key) { return StoredSetting(t.ctx.run.services, QString::fromLatin1(key)); }
    // Runs the stop sequence and gives the status the program ended with.
    int run() {
        try {
            main().Form_Unload();
        } catch (const ProgramEnd& e) {
            return e.exitStatus;
        }
        ADD_FAILURE() << "the stop sequence returned";
        return -1;
    }
};

// Remember on: five keys in order, values trimmed ("  PRT01 " becomes "PRT01"), Auto connect
// "False". Remember off: only Defaults, "False", with the earlier stored values untouched.
TEST(StopSequence, RememberSettingsDecidesWhatIsWritten) {
    for (bool remember : {true, false}) {
        Stop s;
        StoreSetting(s.t.ctx.run.services, "Outq", "OLDQ");
        StoreSetting(s.t.ctx.run.services, "Auto connect", "True");
        // Drops the seeding writes so the comparison sees only the stop sequence's.
        s.store->written.clear();
        frmMain& m = s.main();
        m.itmSaveSettings->setChecked(remember);
        m.txtOutq->setText("  PRT01 ");
        m.cboLibrary->setEditText(" QGPL");
        m.txtWrkSplf->setText("  *ALL  ");
        m.itmAutoConnect->setChecked(false);
        EXPECT_EQ(s.run(), 0);
        if (remember) {
            EXPECT_EQ(s.store->written, QStringList({"Defaults", "Outq", "Library", "Wrksplf", "Auto connect"}));
            EXPECT_EQ(s.value("Defaults"), "True");
            EXPECT_EQ(s.value("Outq"), "PRT01");
            EXPECT_EQ(s.value("Library"), "QGPL");
            EXPECT_EQ(s.value("Wrksplf"), "*ALL");
            EXPECT_EQ(s.value("Auto connect"), "False");
        } else {
            EXPECT_EQ(s.store->written, QStringList({"Defaults"}));
            EXPECT_EQ(s.value("Defaults"), "False");
            EXPECT_EQ(s.value("Outq"), "OLDQ");
            EXPECT_EQ(s.value("Auto connect"), "True");
        }
    }
}

// The hooks give the fields for each kind. Text, html and xml dialogs were accepted, so their file
// and directory are written. Pdf was cancelled, so nothing is written for it and "PDF file" reads
// "None". Of the macros, only the program whose fields were loaded is written. File names are
// trimmed, but the html font size "10 " is written as entered.
TEST(StopSequence, DialogValuesAreRememberedOnlyWhenTheDialogWasUsed) {
    Stop s;
    AppContext& c = s.t.ctx;
    const std::map<SaveDialogKind, SaveDialogFields> fields{{SaveDialogKind::Text, {" /home/u/r.txt ", "/home/u/"}},
                                                            {SaveDialogKind::Html, {"/home/u/r.htm", "/home/u/web/"}},
                                                            {SaveDialogKind::Pdf, {"/home/u/r.pdf", "/home/u/pdf/"}},
                                                            {SaveDialogKind::Xml, {"/home/u/r.xml", "/home/u/xml/"}}};
    const std::map<MacroProgram, MacroFields> macros{{MacroProgram::Excel, {" book.xls ", "Tidy"}},
                                                     {MacroProgram::Word, {"doc.dot", "Fmt"}}};
    HookedUpperWindows& upper = installHookedUpperWindows(c);
    upper.onSaveDialogFields = [&](SaveDialogKind d) { return std::optional(fields.at(d)); };
    upper.onMacroFields = [&](MacroProgram p) { return std::optional(macros.at(p)); };
    c.frmSplf().setChosen(ScreenChoice::HtmlAddReplace, 0, true);
    c.frmSplf().setText(ScreenText::HtmlFontSize, "10 ");
    c.run.saveDialogs.text.accepted = true;
    c.run.saveDialogs.html.accepted = true;
    c.run.saveDialogs.pdf.accepted = false;  // shown and cancelled
    c.run.saveDialogs.xml.accepted = true;
    DeliveryOf(c.run).macroFieldsLoadedNow(MacroProgram::Excel);
    // Builds the window before clearing, so its load-time writes stay out of the list.
    s.main();
    s.store->written.clear();
    s.run();
    EXPECT_EQ(s.store->written, QStringList({"Defaults", "Outq", "Library", "Wrksplf", "Text file", "Save dir",
                                             "Html file", "Html add replace", "Save dir html", "Html font", "xml file",
                                             "Save dir xml", "Excel macro sheet", "Excel macro name", "Auto connect"}));
    EXPECT_EQ(s.value("Text file"), "/home/u/r.txt");
    EXPECT_EQ(s.value("Save dir"), "/home/u/");
    EXPECT_EQ(s.value("Html add replace"), "True");
    EXPECT_EQ(s.value("Html font"), "10 ");
    EXPECT_EQ(s.value("Save dir xml"), "/home/u/xml/");
    EXPECT_EQ(s.value("Excel macro sheet"), "book.xls");
    EXPECT_EQ(s.value("PDF file"), "None");
}

// Marked as accepted and loaded, but with no hooked windows installed, neither the dialog's nor
// the macro's values are written.
TEST(StopSequence, AWindowThatIsNotThereIsPassedOver) {
    Stop s;
    s.t.ctx.run.saveDialogs.text.accepted = true;  // but no save dialog in this program
    DeliveryOf(s.t.ctx.run).macroFieldsLoadedNow(MacroProgram::Word);
    s.main();
    s.store->written.clear();
    s.run();
    EXPECT_EQ(s.store->written, QStringList({"Defaults", "Outq", "Library", "Wrksplf", "Auto connect"}));
}

// A held automation object and a run status of 4: the sequence releases it once, drops the hold,
// shows "Bye...", minimises, disconnects, clears the override cursor and ends with 4.
TEST(StopSequence, ReleasesDisconnectsMinimisesAndEndsWithTheRunsStatus) {
    Stop s;
    frmMain& m = s.main();
    s.t.automation->install(QStringLiteral("WordPro.Application"));
    Office(s.t.ctx.run).gWordProApp = s.t.automation->createObject(QStringLiteral("WordPro.Application"));
    DeliveryOf(s.t.ctx.run).holdWordProApp();
    s.t.ctx.run.services.stopWith(4);
    m.show();
    EXPECT_EQ(s.run(), 4);
    EXPECT_EQ(s.t.automation->logged(QStringLiteral("Release")), QStringList({"Release WordPro.Application"}));
    EXPECT_FALSE(DeliveryOf(s.t.ctx.run).wordProAppHeld());
    EXPECT_EQ(m.statusPanel(), "Bye...");
    EXPECT_TRUE(m.isMinimized());
    EXPECT_EQ(m.lblStatus->text(), "Not connected.");
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

// The close box, Exit button and Exit item each reach the stop sequence: the end is recorded with
// status 0, Defaults is "False" because Remember Settings is unticked, and the status shows
// "Bye...".
TEST(StopSequence, CloseBoxAndExitCommandsRunTheSameSequence) {
    struct Case {
        const char* how;
        std::function<void(frmMain&)> close;
    };
    const Case cases[] = {
        {"close box", [](frmMain& m) { m.close(); }},
        {"Exit button", [](frmMain& m) { m.cmdExit->click(); }},
        {"Exit menu item", [](frmMain& m) { m.itmExit->trigger(); }},
    };
    for (const Case& c : cases) {
        Stop s;
        frmMain& m = s.main();
        m.show();
        m.picConnect->show();
        m.itmSaveSettings->setChecked(false);
        c.close(m);
        ASSERT_TRUE(s.t.ctx.run.services.programEnded().has_value()) << c.how;
        EXPECT_EQ(s.t.ctx.run.services.programEnded()->exitStatus, 0) << c.how;
        EXPECT_EQ(s.value("Defaults"), "False") << c.how;
        EXPECT_EQ(m.statusPanel(), "Bye...") << c.how;
    }
}

// The work directory holds what the client downloaded there, a file the user
// put there, and a link to a file elsewhere that the client's record names.
TEST(StopSequence, WorkDirectoryLosesOnlyTheClientsOwnFiles) {
    // Only files noted as created and lying inside the work directory are removed: the user's file
    // stays, and so do the noted link and the noted file outside. The directory stays because it
    // is not empty.
    Stop s;
    const QString root = s.t.dir.path();
    const QString work = root + "/work/JSMITH";
    ASSERT_TRUE(QDir().mkpath(work));
    auto write = [](const QString& p) {
        QFile f(p);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("x\r\n");
    };
    write(work + "/QSYSPRT.txt");
    write(work + "/mine.txt");
    write(root + "/elsewhere.txt");
    ASSERT_TRUE(QFile::link(root + "/elsewhere.txt", work + "/link.txt"));
    s.t.ctx.run.connection.gWorkDir = work;
    s.t.ctx.run.connection.noteCreatedFile(work + "/QSYSPRT.txt");
    s.t.ctx.run.connection.noteCreatedFile(work + "/link.txt");
    s.t.ctx.run.connection.noteCreatedFile(root + "/elsewhere.txt");  // a download the user named outside

    s.run();
    EXPECT_FALSE(QFile::exists(work + "/QSYSPRT.txt"));
    EXPECT_TRUE(QFile::exists(work + "/mine.txt"));
    EXPECT_TRUE(QFileInfo(work + "/link.txt").isSymLink());
    EXPECT_TRUE(QFile::exists(root + "/elsewhere.txt"));
    EXPECT_TRUE(QDir(work).exists());  // not empty: the user's file is still in it
}

// The work path ends in a separator; removing its one noted file empties it, so the directory is
// removed too.
TEST(StopSequence, EmptiedWorkDirectoryIsRemoved) {
    Stop s;
    const QString work = s.t.dir.path() + "/JSMITH/";  // the trailing separator form
    ASSERT_TRUE(QDir().mkpath(work));
    QFile f(work + "a.txt");
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.close();
    s.t.ctx.run.connection.gWorkDir = work;
    s.t.ctx.run.connection.noteCreatedFile(work + "a.txt");
    s.run();
    EXPECT_FALSE(QDir(work).exists());
}

}  // namespace
