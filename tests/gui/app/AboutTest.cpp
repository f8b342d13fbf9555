/*
 * Tests the About box: its fixed texts under a pinned version, whether the System Info button
 * starts the system information program or shows an "unavailable" box, and that OK and Escape both
 * unload the window. Each case builds a fresh TestContext, whose registry, process starter and
 * message boxes are test doubles the case fills and then inspects.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>

#include "client/app/frmAbout.h"
#include "tests/support/TestSupport.h"

namespace {

// The System Info button looks up the program through these two keys: the PATH value names the
// program file, and the MSINFO value names a folder that should hold MSINFO32.EXE.
const QString kPathKey = "HKEY_LOCAL_MACHINE\\SOFTWARE\\Microsoft\\Shared Tools\\MSINFO";
const QString kFolderKey = "HKEY_LOCAL_MACHINE\\SOFTWARE\\Microsoft\\Shared Tools Location";

TEST(AboutBox, ShowsTitleVersionAndDescription) {
    TestContext t;
    // Pinning 10.0.3 fixes the version label at "Version 10.0.3", whatever the build's own version
    // is.
    t.ctx.run.services.pinVersion(ProgramVersion{10, 0, 3});
    frmAbout& a = t.ctx.aboutWindow();
    EXPECT_EQ(a.windowTitle(), "About The iSeries Spool File Spoolwright");
    EXPECT_EQ(a.lblVersion->text(), "Version 10.0.3");
    EXPECT_EQ(a.lblTitle->text(), "iSeries Spoolwright");
    EXPECT_EQ(a.lblDescription->text(), "Tolvane");
    // No report goes to the clipboard whole, no macro runs and no parsing
    // wizard shows: the text offers only what the program does.
    EXPECT_EQ(a.lblWhatItDoes->text(),
              "Move iSeries spool files to PC text files to PDF files, to your PC printer, to MS Word, to MS Excel, "
              "Lotus 1-2-3, WordPro, Email or HTML files!   Optionally you may have the columns of the downloaded "
              "spool file data parsed into spreadsheet cells.");
    EXPECT_TRUE(a.lblDisclaimer->text().startsWith("Tolvane"));
    EXPECT_EQ(a.cmdOK->text(), "&OK");
    EXPECT_TRUE(a.cmdOK->isDefault());
    EXPECT_EQ(a.cmdSysInfo->text(), "&System Info...");
}

TEST(AboutBox, SystemInformationProgramIsFoundOrReportedUnavailable) {
    struct Case {
        const char* what;
        bool pathValue, pathFileExists, folderValue, folderFileExists;
        bool started;
    };
    // Each row sets the registry values and creates the files it names. It expects a program start
    // only when an existing file is named, and the PATH file is preferred whenever that value is
    // set.
    const Case cases[] = {
        {"nothing registered (Linux)", false, false, false, false, false},
        {"PATH names a missing program", true, false, false, false, false},
        {"PATH names the program", true, true, false, false, true},
        {"only the folder, program in it", false, false, true, true, true},
        {"only the folder, program missing", false, false, true, false, false},
    };
    for (const Case& c : cases) {
        TestContext t;
        const QString folder = t.dir.path() + "/msinfo";
        QDir().mkpath(folder);
        const QString byPath = t.dir.path() + "/msinfo32-path.exe";
        const QString inFolder = folder + "/MSINFO32.EXE";
        if (c.pathValue) t.registry->setString(kPathKey, "PATH", byPath);
        if (c.folderValue) t.registry->setString(kFolderKey, "MSINFO", folder);
        // An ASSERT inside this lambda only returns from the lambda, so a failed create reports a
        // failure and the case goes on.
        auto touch = [](const QString& p) {
            QFile f(p);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        };
        if (c.pathFileExists) touch(byPath);
        if (c.folderFileExists) touch(inFolder);
        // The box is scripted before the click, and done() afterwards checks that every expected
        // box was shown.
        if (!c.started) t.boxes->expect("System Information Is Unavailable At This Time");

        t.ctx.aboutWindow().cmdSysInfo->click();
        EXPECT_TRUE(t.boxes->done()) << c.what;
        if (c.started) {
            ASSERT_EQ(t.processes->started().size(), 1u) << c.what;
            EXPECT_TRUE(t.processes->started()[0].started) << c.what;
            EXPECT_EQ(t.processes->started()[0].program, c.pathValue ? byPath : inFolder) << c.what;
        } else {
            ASSERT_EQ(t.boxes->shown().size(), 1u) << c.what;
            EXPECT_EQ(t.boxes->shown()[0].title, "iSeries Spoolwright") << c.what;
            EXPECT_EQ(t.boxes->shown()[0].icon, MsgIcon::None) << c.what;
        }
    }
}

TEST(AboutBox, OkAndEscapeUnloadTheWindow) {
    for (bool escape : {false, true}) {
        TestContext t;
        frmAbout& a = t.ctx.aboutWindow();
        a.show();
        if (escape) {
            // The Escape press goes straight to the window. Both ways must leave the window
            // unloaded, not merely hidden.
            QKeyEvent esc(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
            QApplication::sendEvent(&a, &esc);
        } else {
            a.cmdOK->click();
        }
        EXPECT_FALSE(t.ctx.aboutWindowLoaded()) << (escape ? "Esc" : "OK");
    }
}

}  // namespace
