// The manual: installed beside the program, opened in the desktop's browser
// by every Help item, and naming what the README promises.
#include <gtest/gtest.h>

#include <QAction>
#include <QFile>
#include <QRegularExpression>

#include "client/app/ControlWindows.h"
#include "client/app/frmMain.h"
#include "client/control/ui/frmSplf.h"
#include "client/download/ProcessTypes.h"
#include "client/download/ui/Viewers.h"
#include "client/download/ui/frmView.h"
#include "tests/doubles/TempPaths.h"
#include "tests/support/TestSupport.h"

namespace {
// The program as the build installs it: the manual beside it.
struct InstalledPaths : TempPaths {
    using TempPaths::TempPaths;
    // Only the program's directory is overridden, so the Help items look for the manual in the
    // build directory, where kManual places it; every other path stays in the test's temporary
    // directory.
    QString appPath() override { return QStringLiteral(SW_BINARY_DIR); }
};

// This is the one path every Help item must hand to the browser, and the file the text tests read.
const QString kManual = QStringLiteral(SW_BINARY_DIR "/spoolwright.html");

// A missing or unreadable file gives an empty string, and the callers then fail on that emptiness
// or on a phrase they cannot find.
QString fileText(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

// What a reader of the page sees of a piece of HTML: entities as characters.
QString asShown(QString html) {
    // Tags are removed before entities are decoded, so text written as "&lt;b&gt;" survives as
    // "<b>" instead of being stripped as a tag.
    html.remove(QRegularExpression(QStringLiteral("<[^>]*>")));
    // "&amp;" is replaced last, so "&amp;lt;" becomes "&lt;" as the page shows it, not "<".
    return html.replace(QStringLiteral("&lt;"), QStringLiteral("<"))
        .replace(QStringLiteral("&gt;"), QStringLiteral(">"))
        .replace(QStringLiteral("&quot;"), QStringLiteral("\""))
        .replace(QStringLiteral("&amp;"), QStringLiteral("&"));
}
}  // namespace

TEST(Help, EveryHelpItemOpensTheInstalledManualInTheDesktopsBrowser) {
    // This is checked first because the items could launch xdg-open with this path even if no file
    // were there.
    ASSERT_TRUE(QFile::exists(kManual)) << "the build installs the manual beside the program";
    TestContext t;
    // The paths service is replaced before any window is installed, so the Help items resolve the
    // manual through InstalledPaths.
    t.ctx.run.services.paths = std::make_unique<InstalledPaths>(t.dir.path());
    installWindows(t.ctx);
    frmMain& main = t.ctx.mainWindow();
    // frmSplf() gives a base reference; the cast reaches itmContents, and a null result stops the
    // test before the table uses it.
    auto* splf = dynamic_cast<frmSplf*>(&t.ctx.frmSplf());
    ASSERT_NE(splf, nullptr);
    frmView& preview = PreviewWindow(t.ctx.windows);
    // Each row holds the window's name for the trace, its Help item and the caption that item must
    // show; only the preview's caption ends in "...".
    const struct {
        const char* window;
        QAction* item;
        const char* caption;
    } items[] = {{"main window", main.itmGeneralHelp, "Contents"},
                 {"spooled-file screen", splf->itmContents, "Contents"},
                 {"preview", preview.itmContents, "Contents..."}};
    for (const auto& i : items) {
        SCOPED_TRACE(i.window);
        EXPECT_EQ(i.item->text(), QString::fromLatin1(i.caption));
        // Counting before and after isolates this item's launch: exactly one new process, and it
        // is the last one started.
        const size_t before = t.processes->started().size();
        i.item->trigger();
        ASSERT_EQ(t.processes->started().size(), before + 1);
        // xdg-open hands the manual to the desktop's chosen browser; the absolute manual path is
        // its only argument.
        EXPECT_EQ(t.processes->started().back().program, "xdg-open");
        EXPECT_EQ(t.processes->started().back().args, QStringList{kManual});
    }
    // Only the main window's item is checked for Ctrl+H.
    EXPECT_EQ(main.itmGeneralHelp->shortcut(), QKeySequence(QStringLiteral("Ctrl+H")));
    // None of the three triggers may show a message box along with the launch.
    EXPECT_TRUE(t.boxes->shown().empty());
}

TEST(Help, TheManualNamesEveryDestination) {
    // Names are compared as the page shows them, so tags and entities in the HTML don't hide a
    // destination.
    const QString manual = asShown(fileText(kManual));
    // This reports a missing manual once, instead of one failure per destination.
    ASSERT_FALSE(manual.isEmpty());
    for (const QString& destination : ProcessTypes::all())
        EXPECT_TRUE(manual.contains(destination)) << destination.toStdString();
}

// The screen remembers its options however it is closed (the close box,
// "&Close", Escape: RememberedSettings tests each way); the manual and the
// README say so where they speak of the screen, each in one sentence.
TEST(Help, TheManualAndTheReadmeSayWhenTheScreenRemembersItsOptions) {
    // simplified() folds line breaks and runs of spaces into single spaces, so a sentence wrapped
    // across lines in the HTML or the markdown still matches as one string.
    const QString manual = asShown(fileText(kManual)).simplified();
    const QString readme = fileText(QStringLiteral(SW_SOURCE_DIR "/README.md")).simplified();
    for (const auto& [name, text] : {std::pair{"manual", manual}, std::pair{"README", readme}}) {
        SCOPED_TRACE(name);
        // The sentence is taken from the phrase onward; words before the phrase are covered by the
        // 80-character lookback below.
        const qsizetype at = text.indexOf(QStringLiteral("remembers its options"));
        ASSERT_GE(at, 0);
        // The sentence ends at the next ". ". If none follows, end is -1, the length is negative,
        // and mid takes the rest of the text.
        const qsizetype end = text.indexOf(QStringLiteral(". "), at);
        const QString sentence = text.mid(at, end - at);
        // Each way of closing, and the option's name, must be in the sentence or in the 80
        // characters before the phrase. qMax clamps that window at 0: with the phrase at 50 the
        // lookback is characters 0 to 79, which also includes the phrase's start.
        for (const char* way : {"close box", "\"&Close\"", "Escape", "Remember Settings"})
            EXPECT_TRUE(sentence.contains(QLatin1String(way)) ||
                        text.mid(qMax<qsizetype>(0, at - 80), 80).contains(QLatin1String(way)))
                << way << " in: " << sentence.toStdString();
    }
}

// Each "Exit status of ...:" paragraph of the README has its table in the
// manual, with the same statuses.
TEST(Help, TheManualListsEveryExitStatusTheReadmeLists) {
    // The README is read raw, because its paragraphs end at blank lines that simplified() would
    // erase.
    const QString readme = fileText(QStringLiteral(SW_SOURCE_DIR "/README.md"));
    // The manual stays raw as well, since its table rows are matched with their tags.
    const QString manual = fileText(kManual);
    ASSERT_FALSE(readme.isEmpty());
    // This maps each README subject to the id of its table in the manual; a subject missing here
    // fails the assertion in the loop.
    const QMap<QString, QString> tables = {{QStringLiteral("Swdesk"), QStringLiteral("exit-swdesk")},
                                           {QStringLiteral("a batch run"), QStringLiteral("exit-batch")},
                                           {QStringLiteral("Hostprep"), QStringLiteral("exit-hostprep")}};
    // A paragraph runs from "Exit status of X:" to the first blank line. The option lets the lazy
    // ".*?" cross single line breaks, so it stops at the first "\n\n". Capture 1 is the subject
    // and capture 2 the list.
    static const QRegularExpression paragraph(QStringLiteral("Exit status of ([^:]+): (.*?)\\n\\n"),
                                              QRegularExpression::DotMatchesEverythingOption);
    // A status is a number at the very start of the list or right after "; ", followed by a space.
    // In "0 done; 2 failed" it takes 0 and 2.
    static const QRegularExpression status(QStringLiteral("(?:^|; )(\\d+) "));
    // A row's status is the number in its first cell, and the second cell must begin with text.
    static const QRegularExpression row(QStringLiteral("<tr><td>(\\d+)</td><td>[^<]+"));
    int paragraphs = 0;
    for (const QRegularExpressionMatch& p : paragraph.globalMatch(readme)) {
        ++paragraphs;
        const QString subject = p.captured(1);
        SCOPED_TRACE(subject.toStdString());
        ASSERT_TRUE(tables.contains(subject)) << "the README lists statuses of something the manual does not know";
        QStringList listed;
        // Line breaks become spaces, so a status wrapped as ";\n2 failed" reads "; 2 failed" and
        // is found.
        for (const QRegularExpressionMatch& s : status.globalMatch(QString(p.captured(2)).replace('\n', ' ')))
            listed << s.captured(1);
        // The table is found by its id attribute and runs from there to the next "</table>".
        const qsizetype at = manual.indexOf(QStringLiteral("id=\"") + tables[subject] + QLatin1Char('"'));
        ASSERT_GE(at, 0) << "no table " << tables[subject].toStdString();
        const QString table = manual.mid(at, manual.indexOf(QStringLiteral("</table>"), at) - at);
        QStringList inManual;
        for (const QRegularExpressionMatch& r : row.globalMatch(table)) inManual << r.captured(1);
        EXPECT_FALSE(listed.isEmpty());
        // Both lists must hold the same statuses in the same order.
        EXPECT_EQ(inManual, listed);
    }
    // Exactly one paragraph per entry in tables is required, so a README that drops a paragraph or
    // renames its subject also fails.
    EXPECT_EQ(paragraphs, 3);
}
