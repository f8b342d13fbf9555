// The manual: installed beside the program, opened in the desktop's browser
// by every Help item, the reference the README links into.
#include <gtest/gtest.h>

#include <QAction>
#include <QFile>
#include <QRegularExpression>
#include <QSet>

#include "client/app/ControlWindows.h"
#include "client/app/frmMain.h"
#include "client/connection/Connect.h"
#include "client/control/ui/frmSplf.h"
#include "client/download/BatchParameters.h"
#include "client/download/ProcessTypes.h"
#include "client/download/ui/Viewers.h"
#include "client/download/ui/frmView.h"
#include "tests/doubles/TempPaths.h"
#include "tests/support/TestSupport.h"

namespace {
// The program as the build installs it: the manual beside it.
struct InstalledPaths : TempPaths {
    using TempPaths::TempPaths;
    QString appPath() override { return QStringLiteral(SW_BINARY_DIR); }
};

const QString kManual = QStringLiteral(SW_BINARY_DIR "/spoolwright.html");

QString fileText(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

// What a reader of the page sees of a piece of HTML: entities as characters.
QString asShown(QString html) {
    html.remove(QRegularExpression(QStringLiteral("<[^>]*>")));
    return html.replace(QStringLiteral("&lt;"), QStringLiteral("<"))
        .replace(QStringLiteral("&gt;"), QStringLiteral(">"))
        .replace(QStringLiteral("&quot;"), QStringLiteral("\""))
        .replace(QStringLiteral("&amp;"), QStringLiteral("&"));
}
}  // namespace

TEST(Help, EveryHelpItemOpensTheInstalledManualInTheDesktopsBrowser) {
    ASSERT_TRUE(QFile::exists(kManual)) << "the build installs the manual beside the program";
    TestContext t;
    t.ctx.run.services.paths = std::make_unique<InstalledPaths>(t.dir.path());
    installWindows(t.ctx);
    frmMain& main = t.ctx.mainWindow();
    auto* splf = dynamic_cast<frmSplf*>(&t.ctx.frmSplf());
    ASSERT_NE(splf, nullptr);
    frmView& preview = PreviewWindow(t.ctx.windows);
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
        const size_t before = t.processes->started().size();
        i.item->trigger();
        ASSERT_EQ(t.processes->started().size(), before + 1);
        EXPECT_EQ(t.processes->started().back().program, "xdg-open");
        EXPECT_EQ(t.processes->started().back().args, QStringList{kManual});
    }
    EXPECT_EQ(main.itmGeneralHelp->shortcut(), QKeySequence(QStringLiteral("Ctrl+H")));
    EXPECT_TRUE(t.boxes->shown().empty());
}

TEST(Help, TheManualNamesEveryDestination) {
    const QString manual = asShown(fileText(kManual));
    ASSERT_FALSE(manual.isEmpty());
    for (const QString& destination : ProcessTypes::all())
        EXPECT_TRUE(manual.contains(destination)) << destination.toStdString();
}

// The screen remembers its options however it is closed (the close box,
// "&Close", Escape: RememberedSettings tests each way); the manual says so
// where it speaks of the screen, in one sentence.
TEST(Help, TheManualSaysWhenTheScreenRemembersItsOptions) {
    const QString manual = asShown(fileText(kManual)).simplified();
    const qsizetype at = manual.indexOf(QStringLiteral("remembers its options"));
    ASSERT_GE(at, 0);
    const qsizetype end = manual.indexOf(QStringLiteral(". "), at);
    const QString sentence = manual.mid(at, end - at);
    for (const char* way : {"close box", "\"&Close\"", "Escape", "Remember Settings"})
        EXPECT_TRUE(sentence.contains(QLatin1String(way)) ||
                    manual.mid(qMax<qsizetype>(0, at - 80), 80).contains(QLatin1String(way)))
            << way << " in: " << sentence.toStdString();
}

// The README is short and points into the manual: every section it links to,
// and every section the manual's own links name, is there. The mail messages
// send the reader to the README's "E-mail on Linux", so that section stays.
TEST(Help, EverySectionTheReadmeAndTheManualLinkToIsThere) {
    const QString readme = fileText(QStringLiteral(SW_SOURCE_DIR "/README.md"));
    const QString manual = fileText(kManual);
    ASSERT_FALSE(readme.isEmpty());
    ASSERT_FALSE(manual.isEmpty());
    static const QRegularExpression id(QStringLiteral("id=\"([^\"]+)\""));
    QSet<QString> ids;
    for (const QRegularExpressionMatch& m : id.globalMatch(manual)) ids.insert(m.captured(1));
    static const QRegularExpression readmeLink(QStringLiteral("docs/manual/spoolwright\\.html#([A-Za-z0-9-]+)"));
    static const QRegularExpression manualLink(QStringLiteral("href=\"#([^\"]+)\""));
    int links = 0;
    for (const auto& [text, link] : {std::pair{&readme, &readmeLink}, std::pair{&manual, &manualLink}})
        for (const QRegularExpressionMatch& m : link->globalMatch(*text)) {
            ++links;
            EXPECT_TRUE(ids.contains(m.captured(1))) << "no section " << m.captured(1).toStdString();
        }
    EXPECT_TRUE(readmeLink.match(readme).hasMatch());
    EXPECT_GT(links, 0);
    EXPECT_TRUE(readme.contains(QStringLiteral("\n## E-mail on Linux\n")));
}

// Each exit-status table of the manual lists every status its program ends
// with, once, in order.
TEST(Help, TheManualListsEveryExitStatus) {
    const QString manual = fileText(kManual);
    ASSERT_FALSE(manual.isEmpty());
    auto statuses = [&manual](const QString& table) {
        const qsizetype at = manual.indexOf(QStringLiteral("id=\"") + table + QLatin1Char('"'));
        static const QRegularExpression row(QStringLiteral("<tr><td>([^<]+)</td>"));
        QStringList listed;
        if (at < 0) return listed;
        const QString rows = manual.mid(at, manual.indexOf(QStringLiteral("</table>"), at) - at);
        for (const QRegularExpressionMatch& r : row.globalMatch(rows)) listed << r.captured(1);
        return listed;
    };
    auto texts = [](std::initializer_list<int> codes) {
        QStringList out;
        for (const int c : codes) out << QString::number(c);
        return out << QStringLiteral("128 + N");
    };
    EXPECT_EQ(statuses(QStringLiteral("exit-swdesk")),
              texts({0, 1, kExitConnectFailed, kExitSignOnCancelled, kExitHostChanged}));
    EXPECT_EQ(statuses(QStringLiteral("exit-batch")),
              texts({0, kExitNoSavePath, kExitBadParameter, kExitConnectFailed, kExitSignOnCancelled, kExitSettingsFile,
                     kExitNotDelivered, kExitNothingToDeliver}));
    EXPECT_EQ(statuses(QStringLiteral("exit-hostprep")), (QStringList{"0", "1"}));
}
