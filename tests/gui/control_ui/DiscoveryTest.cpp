/*
 * Tests for DiscoverDeliveryTargets, which returns seven fixed destinations followed by the
 * programs it finds in the machine registry and records versions and commands in DeliveryTargets.
 * Each case writes default values into a fresh fake registry under HKEY_LOCAL_MACHINE, then
 * compares the list returned and checks the recorded values with a predicate. The later tests
 * check that the output-choice combo box on frmSplf lists the same entries after installWindows,
 * and that the registry file written beside the build yields the four office programs with their
 * versions.
 */
#include <gtest/gtest.h>

#include <QComboBox>

#include "client/app/ControlWindows.h"
#include "client/control/ui/frmSplf.h"
#include "client/download/TargetDiscovery.h"
#include "platform/FileMachineRegistry.h"
#include "tests/support/TestSupport.h"

namespace {
// Always listed first, in this order, whatever the registry holds.
const QStringList kFixed = {"View a few pages", "View entire report", "PC printer",  "Text file",
                            "HTML document",    "XML document",       "PDF document"};
using Keys = std::vector<std::pair<const char*, QString>>;

struct Found {
    QStringList list;
    AppContext* ctx;
};
}  // namespace

TEST(Discovery, FixedDestinationsThenWhatTheRegistryShows) {
    struct Case {
        const char* name;
        Keys keys;
        QStringList added;
        // Predicate over what discovery recorded in c.run.targets, checked after the list
        // comparison.
        std::function<bool(AppContext&)> vars;
    };
    const QString mail = QStringLiteral("SOFTWARE\\Clients\\Mail\\");
    const QString classes = QStringLiteral("SOFTWARE\\Classes\\");
    // Exactly 100 characters: per the cases below, a value this long is treated as missing, while
    // 99 characters are still read.
    const QString hundred(100, QLatin1Char('x'));
    // Worked cases: a Messenger command is used before Communicator's and loses its arguments;
    // Word "Word.Application.8" records ".8"; Excel 18 is not offered but 16 is; WordPro is
    // offered only when its value is "WordPro.Application"; mail programs come out as Outlook
    // Express, Outlook, Lotus Notes whatever order the keys were written in.
    const Case cases[] = {
        {"nothing",
         {},
         {},
         [](AppContext& c) {
             return c.run.targets.netscapeCommand().isEmpty() && c.run.targets.excelVersion().isEmpty() &&
                    c.run.targets.wordVersion().isEmpty() && c.run.targets.outlookExpressCommand().isEmpty();
         }},
        {"Messenger before Communicator",
         {{"Netscape Messenger\\Protocols\\mailto\\shell\\open\\command", "C:\\ns\\netscape.exe \"%1\""},
          {"Netscape Communicator\\Protocols\\mailto\\shell\\open\\command", "C:\\nc\\netscape.exe -mail"}},
         {"Netscape e-mail"},
         [](AppContext& c) { return c.run.targets.netscapeCommand() == "C:\\ns\\netscape.exe"; }},
        {"Outlook Express without a dot",
         {{"Outlook Express\\shell\\open\\command", "\"abcdef"}},
         {"Outlook Express e-mail"},
         [](AppContext& c) { return c.run.targets.outlookExpressCommand() == "ab"; }},
        {"Outlook Express path",
         {{"Outlook Express\\shell\\open\\command", "\"C:\\oe\\msimn.exe\" /mailurl:%1"}},
         {"Outlook Express e-mail"},
         [](AppContext& c) { return c.run.targets.outlookExpressCommand() == "C:\\oe\\msimn.exe"; }},
        {"all mail programs in order",
         {{"Lotus Notes\\shell\\open\\command", "notes.exe"},
          {"Microsoft Outlook\\shell\\open\\command", "\"C:\\o\\outlook.exe\""},
          {"Outlook Express\\shell\\open\\command", "\"C:\\oe\\msimn.exe\""}},
         {"Outlook Express e-mail", "Outlook e-mail", "Lotus Notes"},
         [](AppContext& c) { return c.run.targets.outlookCommand() == "C:\\o\\outlook.exe"; }},
        {"Word CurVer ending in a dot and digit",
         {{"@Word.Application\\CurVer", "Word.Application.8"}},
         {},
         [](AppContext& c) { return c.run.targets.wordVersion() == ".8"; }},
        {"Excel 18 not offered",
         {{"@Excel.Application\\CurVer", "Excel.Application.18"}},
         {},
         [](AppContext& c) { return c.run.targets.excelVersion().isEmpty(); }},
        {"Excel and Word 16",
         {{"@Excel.Application\\CurVer", "Excel.Application.16"}, {"@Word.Application\\CurVer", "Word.Application.16"}},
         {"Microsoft Excel", "Microsoft Word"},
         [](AppContext& c) { return c.run.targets.excelVersion() == "16" && c.run.targets.wordVersion() == "16"; }},
        {"1-2-3 97 with another WordPro text",
         {{"@Lotus123.Workbook\\CurVer", "Lotus123.Workbook.97"}, {"@WordPro.Application", "WordPro.Document"}},
         {"Lotus 123"},
         [](AppContext& c) { return c.run.targets.lotus123Version() == "97"; }},
        {"1-2-3 98 and WordPro",
         {{"@Lotus123.Workbook\\CurVer", "Lotus123.Workbook.98"}, {"@WordPro.Application", "WordPro.Application"}},
         {"Lotus 123", "Lotus WordPro"},
         [](AppContext&) { return true; }},
        {"a value of 100 characters is missing",
         {{"Lotus Notes\\shell\\open\\command", hundred}},
         {},
         [](AppContext&) { return true; }},
        {"a value of 99 characters is read",
         {{"Lotus Notes\\shell\\open\\command", hundred.left(99)}},
         {"Lotus Notes"},
         [](AppContext&) { return true; }},
    };
    // A fresh TestContext per case, so no registry keys carry over between cases.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TestContext t;
        for (const auto& [key, value] : c.keys) {
            const QString k = QString::fromLatin1(key);
            // A leading '@' places the key under SOFTWARE\Classes; any other key goes under
            // SOFTWARE\Clients\Mail.
            const QString path = k.startsWith(QLatin1Char('@')) ? classes + k.mid(1) : mail + k;
            // The empty value name writes the key's default value, which is what discovery reads
            // here.
            t.registry->setString(QStringLiteral("HKEY_LOCAL_MACHINE\\") + path, QString(), value);
        }
        // Compared as a whole list, so order and duplicates matter as well as membership.
        EXPECT_EQ(DiscoverDeliveryTargets(t.ctx.run.services, t.ctx.run.targets), kFixed + c.added);
        EXPECT_TRUE(c.vars(t.ctx));
    }
}

// The screen offers what discovery found.
TEST(Discovery, TheScreenListsTheFoundPrograms) {
    TestContext t;
    t.registry->setString(QStringLiteral("HKLM\\SOFTWARE\\Classes\\Excel.Application\\CurVer"), QString(),
                          QStringLiteral("Excel.Application.16"));
    // Builds the windows, which fill the combo box from discovery over this registry.
    installWindows(t.ctx);
    // frmSplf() is cast to the concrete frmSplf class to reach cboProcessType.
    auto* splf = dynamic_cast<frmSplf*>(&t.ctx.frmSplf());
    QStringList items;
    for (int i = 0; i < splf->cboProcessType->count(); ++i) items << splf->cboProcessType->itemText(i);
    EXPECT_EQ(items, kFixed + QStringList{"Microsoft Excel"});
}

// This build's office programs, found through the machine registry that the
// build writes beside the program: offered, and their versions where the
// deliveries read them.
TEST(Discovery, TheOfficeProgramsOfThisBuildAreFoundWithTheirVersions) {
    TestContext t;
    // Reads the registry file the build writes in SW_BINARY_DIR instead of the in-memory fake.
    t.ctx.run.services.machineRegistry =
        std::make_unique<FileMachineRegistry>(FileMachineRegistry::defaultPath(QStringLiteral(SW_BINARY_DIR)));
    const QStringList office{"Microsoft Excel", "Microsoft Word", "Lotus 123", "Lotus WordPro"};
    // Exactly the four office programs follow the fixed list, with no mail programs.
    EXPECT_EQ(DiscoverDeliveryTargets(t.ctx.run.services, t.ctx.run.targets), kFixed + office);
    const DeliveryTargets& found = t.ctx.run.targets;
    EXPECT_EQ(found.excelVersion(), QStringLiteral("16"));
    EXPECT_EQ(found.wordVersion(), QStringLiteral("16"));
    EXPECT_EQ(found.lotus123Version(), QStringLiteral("98"));
}
