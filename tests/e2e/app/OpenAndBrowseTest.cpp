/*
 * End-to-end tests of the main window's open and browse paths against a simulated host. The
 * fixture starts a HostSimFixture over a spool folder, connects its job port and makes the
 * presenter strict, so any modal window without a hook throws. A standing frmSplf hook copies what
 * the spooled-file screen shows (headers, cells, first-row selection, caption) into `picture` and
 * cancels the screen. Each test fills the queue, library and user fields with select, may script
 * the queue chooser, and clicks a button. It then checks the windows shown, the job frames the
 * host received, the message boxes answered and that snapshot.
 */
#include <gtest/gtest.h>
#include <QDir>

#include <QComboBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QTableView>
#include <QTemporaryDir>

#include "client/app/ConnectionWindows.h"
#include "client/app/ControlWindows.h"
#include "client/app/frmMain.h"
#include "client/connection/HostLink.h"
#include "client/connection/SplfGrid.h"
#include "client/connection/ui/frmLogin.h"
#include "client/connection/ui/frmOutq.h"
#include "client/control/ui/frmSplf.h"
#include "tests/support/TestSupport.h"
#include "tests/support/core/HostSimFixture.h"
#include "tests/support/core/ScriptedHost.h"

namespace {
// Builds expected frames with HostWire::field at the widths the tests compare, 124 bytes for a
// whole job frame.
std::string pad(const std::string& s, size_t n) { return HostWire::field(s, n); }

// 124 blanks with 'X' at offset 99: the same byte that ScriptedHostSocket takes as the sign of a
// cancel.
std::string cancelRequest() {
    std::string c(124, ' ');
    c[99] = 'X';
    return c;
}

// A spooled file's text in the spool folder's key=value form, then its records; a number of 0 or a
// slash in the job name gives a file that the list leaves out, as
// FilesThatCannotBeRequestedAreLeftOut expects.
std::string report(const std::string& name, const std::string& job, int number, const std::string& userData) {
    return "name=" + name + "\njob=" + job + "\nuser=SWUSER\njobnumber=200001\nnumber=" + std::to_string(number) +
           "\npages=3\nformtype=*STD\ndate=2009-03-14\ntime=08:05:09\nuserdata=" + userData +
           "\nwidth=80\n[records]\n" + "001 line\n";
}

// A host name that never resolves: the one failed connect after which the
// program goes on.
class NeverResolvingSocket : public StateOnlySocket {
public:
    // The socket stays in ResolvingHost, so a connect never completes; a send throws the same
    // state error that ScriptedHostSocket raises when it is not connected.
    void connectToHost() override { state_ = ResolvingHost; }
    void sendData(const std::string&) override { throw SocketError(40006, "Wrong protocol or connection state"); }
};

using Row = std::vector<QString>;

// The grid as the screen shows it when it opens: headers and every cell.
struct GridPicture {
    QStringList headers;
    std::vector<Row> rows;
    // rowSelected(1) as read while the hook ran: whether the first row had been chosen for the
    // user when the screen opened.
    bool firstSelected = false;
    QString caption;
};

class OpenAndBrowse : public ::testing::Test {
protected:
    // Every test starts on the sample spool; a test that needs other files or faults calls start
    // again, which replaces the host.
    void SetUp() override { start(HostSimFixture::samples()); }

    void start(const QString& spool, HostSimFaults faults = {}) {
        // The old host is destroyed before the new one is built, so a second start never has two
        // simulated hosts alive at once.
        host.reset();
        host = std::make_unique<HostSimFixture>(
            HostSimFixtureOptions{.spool = spool, .faults = faults, .clock = t.clock, .listener = false});
        installWindows(t.ctx);
        // Every modal window needs its hook: one that no test expects fails where it comes up.
        presenter = t.presenter;
        // The presenter belongs to `t` and survives a restart within one test, so its hooks and
        // its record of shown windows are cleared here.
        presenter->strict = true;
        presenter->hooks.clear();
        presenter->clearShown();
        // Cancelling at the end lets showModal return, so the click that opened the screen can
        // finish and the test can go on.
        presenter->hooks[QStringLiteral("frmSplf")] = [this](QWidget* w) {
            auto* splf = static_cast<frmSplf*>(w);
            picture = {};
            // What the screen shows: the grid's model, as its view reads it.
            const QAbstractItemModel* g = splf->grdSplfTable->model();
            // Reads through the model with DisplayRole, so cells are compared as the text the
            // screen shows, e.g. pages as "     4".
            for (int c = 0; c < g->columnCount(); ++c)
                picture.headers << g->headerData(c, Qt::Horizontal, Qt::DisplayRole).toString();
            for (int r = 0; r < g->rowCount(); ++r) {
                Row row;
                for (int c = 0; c < g->columnCount(); ++c)
                    row.push_back(g->data(g->index(r, c), Qt::DisplayRole).toString());
                picture.rows.push_back(row);
            }
            picture.firstSelected = splf->grdSplf().rowSelected(1);
            picture.caption = splf->caption();
            splf->cmdCancel_Click();
        };
        ASSERT_TRUE(host->connectJobPort(t.ctx.run));
        // The status is set here because the fixture connects the job port itself;
        // EndlessListsAreCutAtTheLimit checks that it still begins with "Connected".
        main().lblStatus->setText(QStringLiteral("Connected to ") + host->address());
    }

    frmMain& main() { return t.ctx.mainWindow(); }
    // Empty fields carry meaning: an empty outq makes Browse list the library's queues, and an
    // empty library with a user lists that user's files on every queue.
    void select(const char* outq, const char* library, const char* user) {
        main().txtOutq->setText(QString::fromLatin1(outq));
        main().cboLibrary->setEditText(QString::fromLatin1(library));
        main().txtWrkSplf->setText(QString::fromLatin1(user));
    }
    // The chooser picks the row of this queue and opens it.
    void chooseInChooser(const QString& queue) {
        // A standing hook, so it runs each time the chooser opens: it records every row, selects
        // the first row that starts with the queue name and clicks Open.
        presenter->hooks[QStringLiteral("frmOutq")] = [this, queue](QWidget* w) {
            auto* chooser = static_cast<frmOutq*>(w);
            for (int i = 0; i < chooser->lstOutq->count(); ++i) chooserRows << chooser->lstOutq->item(i)->text();
            // MatchStartsWith, because a row is the queue name padded to 10 characters, then the
            // library and a description, e.g. "QPRINT     QGPL       ...".
            const auto found = chooser->lstOutq->findItems(queue, Qt::MatchStartsWith);
            ASSERT_FALSE(found.isEmpty());
            found.first()->setSelected(true);
            chooser->cmdOpen->click();
        };
    }

    // Holds the program context, clock, scripted boxes and presenter for the whole test, and
    // outlives any host that start makes.
    TestContext t;
    std::unique_ptr<HostSimFixture> host;
    TestPresenter* presenter = nullptr;
    GridPicture picture;
    // Collects rows across every opening of the chooser; start does not clear it.
    QStringList chooserRows;
};
}  // namespace

// Browse with an empty outq: the chooser lists the library's two queues, QPRINT is chosen, and its
// files open in the spooled-file screen.
TEST_F(OpenAndBrowse, BrowseChooseAndOpenListsTheQueue) {
    select("", "QGPL", "");
    chooseInChooser(QStringLiteral("QPRINT"));
    main().cmdListOutqs->click();

    EXPECT_EQ(presenter->shownNames(), (QStringList{"frmOutq", "frmSplf"}));
    EXPECT_EQ(
        chooserRows,
        (QStringList{"HOLDQ      QGPL       " + QString::fromLatin1(pad("Held output (empty)", 50).c_str()),
                     "QPRINT     QGPL       " + QString::fromLatin1(pad("Default printer output queue", 50).c_str())}));
    const std::vector<std::string> frames = host->jobFrames();
    ASSERT_EQ(frames.size(), 3u);
    // A job frame is a 10-character queue name, one request letter at offset 10 and a 10-character
    // library, with the user after it for F: here all queues, then the chosen queue's check, then
    // its list.
    EXPECT_EQ(frames[0], pad("*ALL      QQGPL", 124));
    EXPECT_EQ(frames[1], pad("QPRINT    QQGPL", 124));
    EXPECT_EQ(frames[2], pad("QPRINT    FQGPL      *ALL", 124));

    // Nine columns; the rows are the sample QPRINT files, with pages right-aligned in six places
    // and user data padded to ten.
    EXPECT_EQ(picture.headers, (QStringList{"Date and Time", "Spool File", "User", "Outq", "Pages", "Form", "Job#",
                                            "Job/Seq#", "User Data"}));
    const std::vector<Row> expected = {
        {"2004/03/15    14:22:07", "INVOICE", "SWUSER", "QPRINT", "     4", "*STD", "104211", "BILLING/0001",
         "MARCH     "},
        {"2004/03/31    19:05:44", "STATEMENT", "SWUSER", "QPRINT", "     6", "*STD", "104230", "STMTRUN/0002",
         "MAIL      "},
    };
    EXPECT_EQ(picture.rows, expected);
    EXPECT_TRUE(picture.firstSelected);
    EXPECT_EQ(picture.caption, QStringLiteral("iSeries Spool Files - QGPL/QPRINT/*ALL"));
    // After the screen closes, the chosen queue stays in txtOutq, OK is enabled again and the
    // chooser is no longer loaded.
    EXPECT_EQ(main().txtOutq->text(), QStringLiteral("QPRINT"));
    EXPECT_EQ(main().statusPanel(), QStringLiteral("Key an iSeries outq name or Browse..."));
    EXPECT_TRUE(main().cmdOK->isEnabled());
    EXPECT_FALSE(t.ctx.outqWindowLoaded());
}

// From "Not connected.": Browse connects, the user signs on in the dialog,
// chooses a queue and the spooled-file screen shows its files.
TEST_F(OpenAndBrowse, SignOnBrowseChooseAndOpen) {
    // A new host with default options and no job port connected, so Browse has to connect and sign
    // on first.
    Disconnect(t.ctx.run.link);
    host.reset();
    host = std::make_unique<HostSimFixture>(HostSimFixtureOptions{.clock = t.clock});
    StoreSetting(t.ctx.run.services, "URL", host->address());
    QDir().mkpath(t.dir.path() + "/save");
    StoreSetting(t.ctx.run.services, "Save Path", t.dir.path() + "/save/");
    StoreSetting(t.ctx.run.services, "Wait time", "2");
    // The sign-on dialog is modeless, so it goes to onModeless and not to the strict modal hooks;
    // the lower-case user is expected back stored as SWUSER.
    presenter->onModeless = [](QWidget* w) {
        auto* login = qobject_cast<frmLogin*>(w);
        ASSERT_NE(login, nullptr) << w->objectName().toStdString();
        login->txtUserID->setText("swuser");
        login->txtPassword->setText("SWPASS");
        login->cmdOK->click();
    };
    ASSERT_TRUE(main().isNotConnected());
    select("", "QGPL", "");
    chooseInChooser(QStringLiteral("QPRINT"));
    main().cmdListOutqs->click();

    // gtest evaluates the streamed message only when the check fails, that is, when programEnded
    // has a value to read.
    EXPECT_FALSE(t.ctx.run.services.programEnded().has_value())
        << t.ctx.run.services.programEnded()->reason.toStdString();
    EXPECT_EQ(presenter->shownNames("modeless"), QStringList{"frmLogin"});
    EXPECT_EQ(presenter->shownNames(), (QStringList{"frmOutq", "frmSplf"}));
    EXPECT_EQ(main().lblStatus->text(),
              QStringLiteral("Connected to %1, Job:SWR%2").arg(host->address()).arg(t.ctx.run.connection.gJobPort()));
    EXPECT_EQ(t.setting("User"), "SWUSER");
    const std::vector<std::string> frames = host->jobFrames();
    ASSERT_EQ(frames.size(), 4u);
    // Frame 0 is the job port's test message, so the queue frames move up by one; frame 2, the
    // queue check, is not compared.
    EXPECT_EQ(frames[0], std::string(120, ' ') + "test") << "the job port's test message";
    EXPECT_EQ(frames[1], pad("*ALL      QQGPL", 124));
    EXPECT_EQ(frames[3], pad("QPRINT    FQGPL      *ALL", 124));
    ASSERT_EQ(picture.rows.size(), 2u);
    EXPECT_EQ(picture.rows[0][1], "INVOICE");
    EXPECT_EQ(picture.rows[1][1], "STATEMENT");
    EXPECT_EQ(picture.caption, QStringLiteral("iSeries Spool Files - QGPL/QPRINT/*ALL"));
}

// A user with no queue and no library sends a single F frame with *ALL as the queue and a blank
// library, and no Q check comes before it.
TEST_F(OpenAndBrowse, AllQueuesOfAUserShowEachFilesQueue) {
    select("", "", "swuser");
    main().cmdOK_Click();
    ASSERT_EQ(host->jobFrames().size(), 1u) << "no queue check for *ALL";
    EXPECT_EQ(host->jobFrames()[0], pad("*ALL      F          SWUSER", 124));
    QStringList queues;
    // Column 3 is Outq; duplicates are removed and the list sorted, so the order of the host's
    // list does not matter.
    for (const Row& r : picture.rows) queues << r[3];
    queues.removeDuplicates();
    queues.sort();
    EXPECT_EQ(queues, (QStringList{"QPRINT", "SALESQ"})) << "PAYROLL holds only PAYADMIN's files";
    EXPECT_EQ(picture.caption, QStringLiteral("iSeries Spool Files - /*ALL/SWUSER"));
}

// *LIBL is replaced by the library the host's check returned (PAYLIB), and the list frame then
// names that library.
TEST_F(OpenAndBrowse, ANamedQueueTakesTheLibraryTheHostFoundItIn) {
    select("payroll", "*LIBL", "");
    main().cmdOK_Click();
    EXPECT_EQ(main().cboLibrary->currentText(), QStringLiteral("PAYLIB"));
    ASSERT_EQ(host->jobFrames().size(), 2u);
    EXPECT_EQ(host->jobFrames()[1], pad("PAYROLL   FPAYLIB    *ALL", 124));
    ASSERT_EQ(picture.rows.size(), 1u);
}

// A refused check shows its box and stops after the one Q frame: the library keyed stays, no
// screen opens and the fields stay enabled for another try.
TEST_F(OpenAndBrowse, ARefusedCheckKeepsTheLibraryAndListsNothing) {
    select("NOSUCH", "MYLIB", "*ALL");
    t.boxes->expect(QStringLiteral("iSeries library or outq not found."));
    main().cmdOK_Click();
    EXPECT_TRUE(t.boxes->done());
    EXPECT_EQ(main().cboLibrary->currentText(), QStringLiteral("MYLIB"));
    EXPECT_EQ(host->jobFrames().size(), 1u);
    EXPECT_TRUE(presenter->shownNames().isEmpty());
    EXPECT_TRUE(main().txtOutq->isEnabled());
}

// A queue with nothing in it shows the box instead of the spooled-file screen.
TEST_F(OpenAndBrowse, AnEmptyQueueSaysSoAndShowsNoScreen) {
    select("HOLDQ", "QGPL", "");
    t.boxes->expect(QStringLiteral("There are no spool files available. "));
    main().cmdOK_Click();
    EXPECT_TRUE(t.boxes->done());
    EXPECT_TRUE(presenter->shownNames().isEmpty());
}

TEST_F(OpenAndBrowse, AFailedConnectStopsWithoutASecondError) {
    Disconnect(t.ctx.run.link);
    // The factory is replaced after Disconnect, so every later connect gets a socket that never
    // resolves.
    t.ctx.run.services.sockets =
        std::make_unique<TestSocketFactory>([] { return std::make_unique<NeverResolvingSocket>(); });
    StoreSetting(t.ctx.run.services, QStringLiteral("URL"), QStringLiteral("unresolvable.example"));
    // Both clicks hit the connect failure; with its boxes answered by default, the loop checks
    // that no later step (SendReceive or the outq check) adds a box of its own.
    t.boxes->answerAllWithDefault = true;  // the connect's own message
    select("QPRINT", "QGPL", "");
    main().cmdOK_Click();
    main().cmdListOutqs_Click();
    for (const QString& text : t.boxes->texts()) {
        EXPECT_FALSE(text.contains(QStringLiteral("SendReceive"))) << text.toStdString();
        EXPECT_FALSE(text.contains(QStringLiteral("outq"))) << text.toStdString();
    }
    EXPECT_TRUE(host->jobFrames().empty());
    EXPECT_TRUE(presenter->shownNames().isEmpty());
    // OK and the File menu must be enabled again after the failure.
    EXPECT_TRUE(main().cmdOK->isEnabled());
    EXPECT_TRUE(main().mnuFile->menuAction()->isEnabled());
}

// Closing the chooser from its frame counts as a cancel even with a row selected: no list is asked
// for, txtOutq keeps QPRINT and gNoOutqs ends true.
TEST_F(OpenAndBrowse, AChooserClosedFromItsFrameOpensNothing) {
    select("QPRINT", "QGPL", "");
    presenter->hooks[QStringLiteral("frmOutq")] = [](QWidget* w) {
        static_cast<frmOutq*>(w)->lstOutq->item(0)->setSelected(true);
        w->close();
    };
    main().cmdListOutqs_Click();
    EXPECT_EQ(presenter->shownNames(), QStringList{"frmOutq"});
    EXPECT_EQ(host->jobFrames().size(), 1u);
    EXPECT_EQ(main().txtOutq->text(), QStringLiteral("QPRINT"));
    EXPECT_TRUE(t.ctx.run.connection.gNoOutqs);
}

TEST_F(OpenAndBrowse, ChooserOpenWithoutARowAsksForOne) {
    select("", "QGPL", "");
    presenter->hooks[QStringLiteral("frmOutq")] = [this](QWidget* w) {
        auto* chooser = static_cast<frmOutq*>(w);
        // The expectation is added inside the hook because the box comes up while the chooser is
        // still open; Cancel then closes it and txtOutq stays empty.
        t.boxes->expect(QStringLiteral("An iSeries outq name must be specified."));
        chooser->cmdOpen_Click();
        EXPECT_FALSE(chooser->unloadRequested()) << "the chooser stays open";
        chooser->cmdCancel_Click();
    };
    main().cmdListOutqs_Click();
    EXPECT_TRUE(t.boxes->done());
    EXPECT_EQ(host->jobFrames().size(), 1u);
    EXPECT_EQ(main().txtOutq->text(), QString());
}

// NOLIB has no queues in the sample spool, so the box comes up instead of the chooser and only the
// Q frame is sent.
TEST_F(OpenAndBrowse, ALibraryWithoutQueuesOpensNothing) {
    select("", "NOLIB", "");
    t.boxes->expect(QStringLiteral("No output queues selected.  There may be none present in the library."));
    main().cmdListOutqs_Click();
    EXPECT_TRUE(t.boxes->done());
    EXPECT_TRUE(presenter->shownNames().isEmpty());
    EXPECT_EQ(host->jobFrames().size(), 1u);
}

TEST_F(OpenAndBrowse, EndlessListsAreCutAtTheLimit) {
    // With endlessMore the host always says more is to follow, and maxListBlocks stops the reading
    // after 5 blocks.
    start(HostSimFixture::samples(), HostSimFaults{.endlessMore = true});
    t.ctx.run.connection.maxListBlocks = 5;

    // The spooled files of all queues: the rows so far are shown.
    select("", "", "SWUSER");
    t.boxes->expect(QStringLiteral("still sending more spool files after 5 blocks"));
    main().cmdOK_Click();
    EXPECT_TRUE(t.boxes->done());
    std::vector<std::string> frames = host->jobFrames();
    // Five frames for the five blocks read, then the cancel; the three rows read so far are still
    // shown.
    ASSERT_EQ(frames.size(), 6u);
    EXPECT_EQ(frames.back(), cancelRequest()) << "the host is told to drop the rest";
    EXPECT_EQ(picture.rows.size(), 3u);

    // A named queue whose check never ends is not listed.
    select("QPRINT", "QGPL", "");
    presenter->clearShown();
    t.boxes->expect(QStringLiteral("still sending more outqs after 5 blocks"));
    main().cmdOK_Click();
    EXPECT_TRUE(t.boxes->done());
    EXPECT_TRUE(presenter->shownNames().isEmpty());
    frames = host->jobFrames();
    EXPECT_EQ(frames.back(), cancelRequest());
    // The Q check hits the same limit, so no F frame for QPRINT is ever sent.
    EXPECT_EQ(std::count(frames.begin(), frames.end(), pad("QPRINT    FQGPL      *ALL", 124)), 0);

    // The link is still usable afterwards.
    EXPECT_EQ(main().lblStatus->text().left(9), QStringLiteral("Connected"));
}

// Of three files, the one numbered 0 and the one whose job has a slash are left out; the kept
// row's Job/Seq# is PAYROLL/0007, built from its job and number 7.
TEST_F(OpenAndBrowse, FilesThatCannotBeRequestedAreLeftOut) {
    QTemporaryDir spool;
    HostSimFixture::writeSpooledFile(spool.path(), "MYLIB", "PRT01", "a.splf", report("GOOD", "PAYROLL", 7, "A"));
    HostSimFixture::writeSpooledFile(spool.path(), "MYLIB", "PRT01", "b.splf", report("NONUMBER", "PAYROLL", 0, "B"));
    HostSimFixture::writeSpooledFile(spool.path(), "MYLIB", "PRT01", "c.splf", report("SLASHED", "PAY/ROLL", 2, "C"));
    start(spool.path());
    select("PRT01", "MYLIB", "");
    t.boxes->expect(QStringLiteral("2 spool file(s) cannot be downloaded and are left out of the list: NONUMBER"));
    main().cmdOK_Click();
    EXPECT_TRUE(t.boxes->done());
    ASSERT_EQ(picture.rows.size(), 1u);
    EXPECT_EQ(picture.rows[0][1], QStringLiteral("GOOD"));
    EXPECT_EQ(picture.rows[0][7], QStringLiteral("PAYROLL/0007"));
}

TEST_F(OpenAndBrowse, RefreshListsTheQueueAgain) {
    select("QPRINT", "QGPL", "");
    main().cmdOK_Click();
    auto* splf = dynamic_cast<frmSplf*>(&t.ctx.frmSplf());
    ASSERT_NE(splf, nullptr);
    // The grid is cleared first, so the two rows after Refresh can only come from a new F request,
    // which is the last frame.
    splf->grdSplf().clear();
    splf->itmRefresh_Click();
    EXPECT_EQ(splf->grdSplf().rowCount(), 2);
    EXPECT_EQ(splf->caption(), QStringLiteral("iSeries Spool Files - QGPL/QPRINT/*ALL"));
    EXPECT_EQ(host->jobFrames().back(), pad("QPRINT    FQGPL      *ALL", 124));
}

TEST_F(OpenAndBrowse, AGridFailureIsReportedWithItsStep) {
    // clear(true) leaves the grid with no columns, so filling it fails; the box is expected to end
    // with " 2", the step of reading the first block, and to use the critical icon.
    t.ctx.frmSplf().grdSplf().clear(true);  // no columns to fill
    t.boxes->expect(QStringLiteral("Error in GetSpoolFiles function.  "));
    EXPECT_FALSE(GetSpoolFiles(t.ctx, QStringLiteral("QPRINT"), QStringLiteral("QGPL"), QStringLiteral("*ALL")));
    ASSERT_TRUE(t.boxes->done());
    EXPECT_TRUE(t.boxes->shown().back().text.endsWith(QStringLiteral(" 2"))) << "while the first block is read";
    EXPECT_EQ(t.boxes->shown().back().icon, MsgIcon::Critical);
}

// The files left out are told as soon as the list has arrived: before the
// first row is chosen for the user.
TEST_F(OpenAndBrowse, FilesLeftOutAreToldBeforeARowIsChosen) {
    QTemporaryDir spool;
    HostSimFixture::writeSpooledFile(spool.path(), "MYLIB", "PRT01", "a.splf", report("GOOD", "PAYROLL", 7, "A"));
    HostSimFixture::writeSpooledFile(spool.path(), "MYLIB", "PRT01", "b.splf", report("NONUMBER", "PAYROLL", 0, "B"));
    start(spool.path());
    select("PRT01", "MYLIB", "");
    QList<bool> chosenAtTheBox;
    // Records, at the moment the box appears, whether row 1 is selected: false then and true once
    // the screen opens, so the warning comes before the first row is chosen.
    t.boxes->onShow = [&](const QString&) { chosenAtTheBox << t.ctx.frmSplf().grdSplf().rowSelected(1); };
    t.boxes->expect(QStringLiteral("1 spool file(s) cannot be downloaded and are left out of the list: NONUMBER"));
    main().cmdOK_Click();
    EXPECT_TRUE(t.boxes->done());
    EXPECT_EQ(chosenAtTheBox, QList<bool>{false});
    EXPECT_TRUE(picture.firstSelected);
}
