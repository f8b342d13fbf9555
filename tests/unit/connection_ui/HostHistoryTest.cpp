/*
 * Exercises HostHistory and the options window that uses it. The host syntax test runs on bare
 * strings; the other tests use OptionsFixture, whose settings live in the test context and whose
 * paths point into a temporary folder, so SpwHosts.ini can be written there before the window
 * loads. Opening the window fills the host combo box from the hosts file when it has entries, else
 * from the URL0 onward history; OK and Apply check and store the entry, and closing rewrites the
 * history with the connected host first.
 */
#include <gtest/gtest.h>

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QSlider>
#include <QTabBar>

#include "client/app/frmMain.h"
#include "client/connection/HostHistory.h"
#include "client/connection/ui/frmOptions.h"
#include "tests/support/HookPresenter.h"
#include "tests/support/TestSupport.h"

namespace {
// Paths double that reports one root for the app, config and system folders and its tmp subfolder
// as the temp folder, so every path stays inside the test's folder.
class TempPaths : public Paths {
public:
    explicit TempPaths(QString root) : root_(std::move(root)) {}
    QString appPath() override { return root_; }
    QString tempPath() override { return root_ + "/tmp/"; }
    QString configPath() override { return root_; }
    QString systemPath() override { return root_; }

private:
    QString root_;
};

void writeFile(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

struct OptionsFixture : ::testing::Test {
    TestContext t;
    AppContext& ctx = t.ctx;
    OptionsFixture() { ctx.run.services.paths = std::make_unique<TempPaths>(t.dir.path()); }
    // The hosts file sits in the root TempPaths reports, which is where the load tests expect the
    // options window to find it.
    QString hostsFile() { return t.dir.path() + "/SpwHosts.ini"; }
    QStringList listOf(frmOptions& o) {
        QStringList out;
        for (int i = 0; i < o.cboIPAddress->count(); ++i) out << o.cboIPAddress->itemText(i);
        return out;
    }
    // Reads URL0 through URL11, two past the ten slots the history uses, so tests can see that
    // URL10 and URL11 are left alone; an unset key reads as None.
    QStringList history() {
        QStringList out;
        for (int i = 0; i <= 11; ++i) out << t.setting(QStringLiteral("URL%1").arg(i));
        return out;
    }
    // Sets both the host address and the "Connected to" status text; the not-connected test sets
    // only the address, and there the history stays as it was.
    void connectedTo(const QString& host) {
        ctx.run.connection.gHostAddress = host;
        ctx.mainWindow().lblStatus->setText("Connected to " + host + ", Job:SWR17851");
    }
};
}  // namespace

TEST(HostSyntax, AddressesAndNames) {
    struct Case {
        const char* text;
        bool valid;
    } cases[] = {
        {"192.168.1.20", true},
        {"10.0.0.1", true},
        {"myiseries", true},
        {"MYISERIES", true},
        {"as400.example.com", true},
        {"as400.example.com.", true},
        {"sys_a", true},
        {"host-1", true},
        {"::1", true},
        {"fe80::1", true},
        {"", false},
        {"192.168.1", false},
        {"192.168.1.256", false},
        {"1.2.3.4.5", false},
        {"my host", false},
        {"-host", false},
        {"host-", false},
        {"a..b", false},
        {"host/x", false},
        {"http://as400", false},
        {"::zz", false},
        {"h\u00f6st", false},
    };
    // Accepted: four-part IPv4 with each part at most 255, IPv6 forms, single and dotted names
    // with a trailing dot; refused: spaces, hyphens at either end of a label, empty labels,
    // slashes, schemes and non-ASCII letters.
    for (const Case& c : cases) EXPECT_EQ(HostHistory::isValidHostSyntax(QString::fromUtf8(c.text)), c.valid) << c.text;
    // A 64-character label is refused and a 63-character one accepted, so 63 is the longest label
    // allowed.
    EXPECT_FALSE(HostHistory::isValidHostSyntax(QString(64, 'a') + ".com"));
    EXPECT_TRUE(HostHistory::isValidHostSyntax(QString(63, 'a') + ".com"));
}

TEST_F(OptionsFixture, HostsFileKeysInOrderWithGapsAndNoneSkipped) {
    // Only the Spoolwright Hosts section counts; key names match in any case, spaces round the
    // equals sign and quotes are dropped, None and empty values are skipped, and Host10 is not
    // read.
    writeFile(hostsFile(),
              "[Other]\r\nHost0=wrong\r\n"
              "[Spoolwright Hosts]\r\n"
              "Host7 = seven.example.com\r\n"
              "host2=\"two\"\r\n"
              "Host3=None\r\n"
              "Host4=\r\n"
              "Host10=ignored\r\n"
              "[Later]\r\nHost5=wrong\r\n");
    // Values come back ordered by key number, so Host2's value precedes Host7's whatever their
    // order in the file.
    EXPECT_EQ(HostHistory::readHostsListFile(hostsFile()), (QStringList{"two", "seven.example.com"}));
    // A missing file gives an empty list rather than an error.
    EXPECT_TRUE(HostHistory::readHostsListFile(t.dir.path() + "/missing.ini").isEmpty());
}

TEST_F(OptionsFixture, LoadTakesHostsFileBeforeHistory) {
    StoreSetting(ctx.run.services, "URL0", "hist");
    writeFile(hostsFile(), "[Spoolwright Hosts]\nHost2=b\nHost7=c\n");
    // With a hosts file present, the history entry hist is not listed at all.
    EXPECT_EQ(listOf(ctx.optionsWindow()), (QStringList{"b", "c"}));
}

TEST_F(OptionsFixture, LoadWithoutHostsFileStopsHistoryAtGap) {
    StoreSetting(ctx.run.services, "URL", " as400 ");
    StoreSetting(ctx.run.services, "URL0", "a");
    StoreSetting(ctx.run.services, "URL1", " ");
    StoreSetting(ctx.run.services, "URL2", "c");
    frmOptions& o = ctx.optionsWindow();
    // URL1 is only a space, so the list ends after URL0 and URL2 is never reached.
    EXPECT_EQ(listOf(o), QStringList{"a"});
    // The URL setting fills the edit text with its spaces trimmed.
    EXPECT_EQ(o.cboIPAddress->currentText(), "as400");
    EXPECT_EQ(o.tbsOptions->currentIndex(), 0);
    EXPECT_FALSE(o.fraIPAddress[0]->isHidden());
    EXPECT_TRUE(o.fraIPAddress[1]->isHidden());
}

TEST_F(OptionsFixture, WaitTimeSliderFromSetting) {
    struct Case {
        const char* stored;
        int value;
    } cases[] = {{nullptr, 6}, {"12", 12}, {"2", 2}, {"30", 30}, {"45", 6}, {"1", 6}, {"soon", 6}};
    for (const Case& c : cases) {
        if (c.stored) StoreSetting(ctx.run.services, "Wait time", c.stored);
        frmOptions& o = ctx.optionsWindow();
        EXPECT_EQ(o.sliWaitTime->value(), c.value) << (c.stored ? c.stored : "missing");
        EXPECT_EQ(o.lblWaitTime->text(), QString::number(c.value));
        // Unloading makes the next case build a fresh window that reads the setting again; each
        // stored value replaces the last.
        ctx.unloadOptionsWindow();
    }
}

TEST_F(OptionsFixture, TabsShowOneFrame) {
    frmOptions& o = ctx.optionsWindow();
    o.show();
    o.tbsOptions->setCurrentIndex(1);
    EXPECT_FALSE(o.fraIPAddress[0]->isVisible());
    EXPECT_TRUE(o.fraIPAddress[1]->isVisible());
    o.sliWaitTime->setValue(17);
    EXPECT_EQ(o.lblWaitTime->text(), "17");
    o.tbsOptions->setCurrentIndex(0);
    EXPECT_TRUE(o.fraIPAddress[0]->isVisible());
    EXPECT_FALSE(o.fraIPAddress[1]->isVisible());
}

TEST_F(OptionsFixture, ApplyStoresAValidEntry) {
    frmOptions& o = ctx.optionsWindow();
    o.cboIPAddress->setEditText("  as400.example.com ");
    o.sliWaitTime->setValue(9);
    o.show();
    // The entry is stored trimmed, and OK hides the window but keeps it loaded.
    o.cmdOK_Click();
    EXPECT_EQ(t.setting("URL"), "as400.example.com");
    EXPECT_EQ(t.setting("Wait time"), "9");
    EXPECT_FALSE(o.isVisible());
    EXPECT_TRUE(ctx.optionsWindowLoaded());
}

TEST_F(OptionsFixture, ApplyRefusesABadEntryAndKeepsTheWindow) {
    StoreSetting(ctx.run.services, "URL", "old");
    frmOptions& o = ctx.optionsWindow();
    o.cboIPAddress->setEditText("my iseries");
    o.show();
    // The box must show exactly this text; a bad entry stores neither the host nor the wait time,
    // which stays unset and reads None.
    t.boxes->expect("'my iseries' is not a valid IP address or host name.");
    o.cmdOK_Click();
    EXPECT_TRUE(t.boxes->done());
    EXPECT_EQ(t.setting("URL"), "old");
    EXPECT_EQ(t.setting("Wait time"), "None");
    EXPECT_TRUE(o.isVisible());
}

TEST_F(OptionsFixture, EmptyEntryOkHidesCancelUnloads) {
    StoreSetting(ctx.run.services, "URL", "old");
    frmOptions& o = ctx.optionsWindow();
    o.cboIPAddress->setEditText("   ");
    o.show();
    // The empty-entry box offers OK and Cancel: after Apply, OK keeps the window shown; after OK,
    // OK hides it; Cancel unloads it; the blank entry is never stored.
    t.boxes->expect("Please specify a valid IP address or host name entry.", vbOK);
    o.cmdApply_Click();
    EXPECT_TRUE(o.isVisible());
    t.boxes->expect("Please specify a valid IP address or host name entry.", vbOK);
    o.cmdOK_Click();
    EXPECT_FALSE(o.isVisible());
    EXPECT_TRUE(ctx.optionsWindowLoaded());
    t.boxes->expect("Please specify a valid IP address or host name entry.", vbCancel);
    o.cmdApply_Click();
    EXPECT_FALSE(ctx.optionsWindowLoaded());
    EXPECT_TRUE(t.boxes->done());
    EXPECT_EQ(t.setting("URL"), "old");
    EXPECT_EQ(t.boxes->shown().front().buttons, MsgButtons::OKCancel);
}

TEST_F(OptionsFixture, CancelKeepsEditsUnsaved) {
    StoreSetting(ctx.run.services, "URL", "old");
    frmOptions& o = ctx.optionsWindow();
    o.show();
    o.cboIPAddress->setEditText("new");
    o.cmdCancel_Click();
    EXPECT_FALSE(o.isVisible());
    EXPECT_EQ(t.setting("URL"), "old");
    // Cancel hides without unloading, so the unsaved text is still in the combo box when the
    // window is asked for again.
    EXPECT_EQ(ctx.optionsWindow().cboIPAddress->currentText(), "new");
}

TEST_F(OptionsFixture, CloseWhileConnectedPutsTheCurrentHostFirst) {
    StoreSetting(ctx.run.services, "URL0", "b");
    StoreSetting(ctx.run.services, "URL1", "a");
    StoreSetting(ctx.run.services, "URL2", "c");
    frmOptions& o = ctx.optionsWindow();
    // The connected host a was in URL1; closing moves it to the front, the others keep their
    // order, and the freed slot reads None.
    connectedTo("a");
    o.show();
    o.close();
    EXPECT_FALSE(ctx.optionsWindowLoaded());
    EXPECT_EQ(history().mid(0, 4), (QStringList{"a", "b", "c", "None"}));
}

TEST_F(OptionsFixture, CloseWhileNotConnectedLeavesHistory) {
    StoreSetting(ctx.run.services, "URL0", "b");
    StoreSetting(ctx.run.services, "URL1", "a");
    frmOptions& o = ctx.optionsWindow();
    ctx.run.connection.gHostAddress = "a";
    o.show();
    o.close();
    EXPECT_EQ(history().mid(0, 3), (QStringList{"b", "a", "None"}));
}

TEST_F(OptionsFixture, HistoryIsRewrittenWholeDistinctAndAtMostTen) {
    for (int i = 0; i <= 11; ++i) StoreSetting(ctx.run.services, QStringLiteral("URL%1").arg(i), "stale");
    connectedTo("cur");
    // The current host comes first, then entries trimmed, with blanks and repeats of an earlier
    // entry dropped; the slots left up to URL9 read None.
    HostHistory::rewriteHistory(ctx.run.services, "cur", {"h1", "cur", "h1", " h2 ", "", "h3"});
    EXPECT_EQ(history().mid(0, 10),
              (QStringList{"cur", "h1", "h2", "h3", "None", "None", "None", "None", "None", "None"}));
    // Beyond URL9 nothing is read; nothing is written there either.
    QStringList many;
    for (int i = 0; i < 14; ++i) many << QStringLiteral("m%1").arg(i);
    HostHistory::rewriteHistory(ctx.run.services, "cur", many);
    const QStringList h = history();
    EXPECT_EQ(h[0], "cur");
    // With cur in URL0, m0 to m8 fill URL1 to URL9, so m8 is the last written and m9 onward are
    // dropped.
    EXPECT_EQ(h[9], "m8");
    EXPECT_EQ(h[10], "stale");
    EXPECT_EQ(HostHistory::readHistory(ctx.run.services).size(), 10);
    // A host that was never set heads nothing.
    HostHistory::rewriteHistory(ctx.run.services, "None", {"x"});
    // URL0 still holds cur, so x was not put in front of it.
    EXPECT_EQ(t.setting("URL0"), "cur");
}
