/*
 * Tests for the spool-file preview window (frmView), the whole-report view (frmFullView) and the
 * printer format dialog (frmPrint), driven as a user would drive them. The ViewerTest fixture
 * gives each test a fresh TestContext with a scripted host and a text-file screen. preview() and
 * fullView() queue the host's report, register a hook to run on the named modal window, then start
 * the transfer. Each hook must close its window so the transfer returns. Stored settings, message
 * boxes (declared beforehand with t.boxes->expect) and host requests are checked after the window
 * is gone.
 */
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QTextBlock>

#include "client/app/frmMain.h"
#include "client/connection/ui/WindowGeometry.h"
#include "client/control/ScreenOptions.h"
#include "client/control/ui/DownloadDriver.h"
#include "client/download/ui/Viewers.h"
#include "client/download/ui/frmFullView.h"
#include "client/download/ui/frmPrint.h"
#include "client/download/ui/frmView.h"
#include "platform/Codec.h"
#include "tests/support/TestSupport.h"
#include "tests/support/core/ScriptedHost.h"
#include "tests/support/core/TransferTestSupport.h"

namespace {
// A person's key press, through the window's shortcuts as well.
void press(QWidget* target, Qt::Key key) {
    // Activates the window and sends the key to its window handle rather than to the widget, so
    // shortcuts can fire; focus on the target decides which widget gets it, and processEvents lets
    // the effects land before the caller checks them.
    QWidget* window = target->window();
    QApplication::setActiveWindow(window);
    target->setFocus();
    QTest::keyClick(window->windowHandle(), key);
    QApplication::processEvents();
}

// Only the translation table differs from the sample row, so a test can follow that one field into
// the request (e.g. "q037337437" appears upper-cased at offset 73).
SpoolFileRow rowWithTable(const std::string& table) {
    SpoolFileRow::Fields f = SampleRowFields();
    f.translation = table;
    return SpoolFileRow::fromFields(f);
}

// Members are built in declaration order, so t exists before host and screen take references into
// t.ctx; the constructor body then runs after all three.
class ViewerTest : public ::testing::Test {
protected:
    ViewerTest() {
        ensureApplication();
        // The work directory ends in a slash because file names are appended to it directly, as
        // with "large.txt" in the large-report test.
        t.ctx.run.connection.gWorkDir = t.dir.path() + QStringLiteral("/work/");
        QDir().mkpath(t.ctx.run.connection.gWorkDir);
    }
    TestContext t;
    std::shared_ptr<ScriptedHost> host = UseScriptedHost(t.ctx.run);
    PlainSplfScreen& screen = TextFileScreen(t.ctx);

    // Screen options are read at each call, so checks set on the screen beforehand (e.g.
    // overprinting off) reach the request; a true result from TellingFailure maps to 0 and
    // anything else to -1, which the failing tests expect along with their error boxes.
    int viewPages(const SpoolFileRow& row) {
        ScreenProgress progress(screen);
        return TellingFailure(t.ctx.run,
                              TransferSpoolFileToViewer(
                                  t.ctx.windows, ReadScreenOptions(screen, t.ctx.run.download.minusSignApplicable()),
                                  progress, row))
                   ? 0
                   : -1;
    }
    // Always runs the full view on SampleRow; only preview() can take another row.
    int viewAll() {
        ScreenProgress progress(screen);
        return TellingFailure(
                   t.ctx.run,
                   ProcFullView(t.ctx.windows, ReadScreenOptions(screen, t.ctx.run.download.minusSignApplicable()),
                                progress, SampleRow()))
                   ? 0
                   : -1;
    }
    // Tests that check stored settings turn this item on first; without it they have no stored
    // values to read back.
    void remember(bool on) { t.ctx.mainWindow().itmSaveSettings->setChecked(on); }
    // Runs the preview; `hook` acts in the window as the user would.
    int preview(std::function<void(frmView&)> hook, const SpoolFileRow& row = SampleRow()) {
        host->replies(SpoolReplies::report(SalesReport(), " 80"));
        t.presenter->expectModal(QStringLiteral("frmView"), [&](QWidget* w) { hook(*static_cast<frmView*>(w)); });
        return viewPages(row);
    }
    int fullView(std::function<void(frmFullView&)> hook) {
        host->replies(SpoolReplies::report(SalesReport(), " 80"));
        t.presenter->expectModal(QStringLiteral("frmFullView"),
                                 [&](QWidget* w) { hook(*static_cast<frmFullView*>(w)); });
        return viewAll();
    }
    // selectedText uses U+2029 for paragraph breaks, so these tests compare only selections inside
    // one line.
    QString selection(QPlainTextEdit* box) { return box->textCursor().selectedText(); }
};
}  // namespace

TEST_F(ViewerTest, ThePreviewAsksForPagesInUpperCaseAndShowsThemLaidOut) {
    // With suppression off, the overprint flag in the request stays a blank, checked at offset 72
    // below.
    screen.setCheck(ScreenCheck::SuppressOverprinting, 0);
    QString shown, entry, heading;
    EXPECT_EQ(preview(
                  [&](frmView& v) {
                      shown = v.txtClip->toPlainText();
                      entry = v.lblEntry->text();
                      heading = v.Label2->text();
                      EXPECT_EQ(v.windowTitle(), QStringLiteral("Preview Spool File"));
                      EXPECT_FALSE(v.cmdFindNext->isEnabled());
                      EXPECT_TRUE(v.cmdClose->isDefault());
                      EXPECT_FALSE(saveScreenshot(v, QStringLiteral("frmView.png")).isNull());
                      v.cmdClose->click();
                  },
                  rowWithTable("q037337437")),
              0);
    // The first request is fixed-column: offset 10 holds the request letter ('P' for a few pages),
    // then the queue padded to ten, the flag at 72 and the table from 73; no lower-case letter may
    // appear in its first 100 bytes.
    const std::string req = host->requests.at(0);
    EXPECT_EQ(req.substr(10, 11), "PQSYSPRT   ");
    EXPECT_EQ(req.substr(73, 10), "Q037337437");
    EXPECT_EQ(req.substr(72, 1), " ");  // overprinting not suppressed
    EXPECT_EQ(req.substr(0, 100).find_first_of("abcdefghijklmnopqrstuvwxyz"), std::string::npos);
    // The host's three pages, with their separators and empty lines.
    const QStringList lines = shown.split(QLatin1Char('\n'));
    EXPECT_TRUE(lines[0].startsWith(QStringLiteral("ACME CORP")));
    EXPECT_EQ(lines[1], QString());  // spacing 2
    EXPECT_EQ(lines.count(QString(80, QLatin1Char('_'))), 2);
    // The accented word shows the host text reaching the window converted to Unicode.
    EXPECT_TRUE(lines.contains(QStringLiteral("SUMMARY \u00e9t\u00e9")));
    EXPECT_TRUE(entry.startsWith(QStringLiteral("QSYSPRT"))) << entry.toStdString();
    EXPECT_TRUE(heading.startsWith(QStringLiteral("Spool File"))) << heading.toStdString();
    // The status is matched exactly as the window writes it, trailing blanks included.
    EXPECT_EQ(screen.statusHistory.last(), QStringLiteral("Records tranferred: 21   "));
}

// The heading stands over the report's entry at every width of the window,
// for the heading of a named queue (user data third) and of *ALL (output queue
// third): each label starts where its field starts (the pages end where
// theirs end), fields stand apart, and neither line is cut.
TEST_F(ViewerTest, TheHeadingStandsOverItsColumnsAtEveryWidth) {
    // A label in the heading paired with the value expected under it in the entry line.
    struct Field {
        const char* label;
        const char* value;
    };
    const std::vector<Field> common = {
        {"Spool File", "QSYSPRT"}, {"User", "JSMITH"},   {"Pages", "3"},     {"Form", "*STD"},
        {"Date", "2024/01/31"},    {"Time", "14:05:09"}, {"Job#", "004711"}, {"Job/Seq#", "QPADEV0001/0003"}};
    // Runs both heading kinds; the output queue name in the main window decides which one the
    // preview builds.
    for (const bool all : {false, true}) {
        SCOPED_TRACE(all ? "*ALL" : "a named queue");
        t.ctx.mainWindow().txtOutq->setText(all ? QStringLiteral("*ALL") : QStringLiteral("PRT01"));
        std::vector<Field> fields = common;
        // Inserted at index 2, so each kind has nine fields with its own third field.
        fields.insert(fields.begin() + 2, all ? Field{"OutQ", "PRT01"} : Field{"User Data", "MONTHLY"});
        preview([&](frmView& v) {
            // Widths in twips, turned into pixels by WindowGeometry::pixels; 8300 is the narrowest
            // and 20000 the widest tried.
            for (const int twips : {8300, 9585, 12000, 20000}) {
                SCOPED_TRACE(twips);
                v.resize(WindowGeometry::pixels(twips), v.height());
                QApplication::processEvents();
                const QString heading = v.Label2->text(), entry = v.lblEntry->text();
                const QFontMetrics h(v.Label2->font()), e(v.lblEntry->font());
                // Both lines start at the same x, so equal text advances below mean equal
                // positions on screen.
                EXPECT_EQ(v.Label2->geometry().left(), v.lblEntry->geometry().left());
                EXPECT_LE(h.horizontalAdvance(heading), v.Label2->contentsRect().width()) << "the heading is cut";
                EXPECT_LE(e.horizontalAdvance(entry), v.lblEntry->contentsRect().width()) << "the entry is cut";
                // However the entry is made to fit the width, its font must stay at or above 6
                // points.
                EXPECT_GE(v.lblEntry->font().pointSizeF(), 6.0) << "readable";
                // Each search starts past the previous match, so fields are found in order and
                // "User" cannot take the "User" inside "User Data".
                qsizetype labelFrom = 0, valueFrom = 0;
                for (const Field& f : fields) {
                    const QString label = QString::fromLatin1(f.label), value = QString::fromLatin1(f.value);
                    const qsizetype l = heading.indexOf(label, labelFrom), p = entry.indexOf(value, valueFrom);
                    ASSERT_GE(l, 0) << f.label;
                    ASSERT_GE(p, 0) << f.value;
                    // Pages is right-aligned: the advance up to the end of "Pages" must equal the
                    // advance up to the end of "3", rather than the starts matching as for the
                    // other fields.
                    if (label == QLatin1String("Pages")) {
                        EXPECT_EQ(h.horizontalAdvance(heading.left(l + label.size())),
                                  e.horizontalAdvance(entry.left(p + value.size())))
                            << "the pages end under the end of their label";
                    } else {
                        EXPECT_EQ(h.horizontalAdvance(heading.left(l)), e.horizontalAdvance(entry.left(p)))
                            << f.label << " over " << f.value;
                    }
                    // A blank before each later field: no two fields run together.
                    if (p > 0) {
                        EXPECT_EQ(entry.at(p - 1), QLatin1Char(' ')) << f.value;
                    }
                    labelFrom = l + label.size();
                    valueFrom = p + value.size();
                }
                // One picture per heading kind, at the narrowest width where crowding is worst.
                if (twips == 8300) {
                    const QString shot = all ? QStringLiteral("frmView-all.png") : QStringLiteral("frmView-named.png");
                    EXPECT_FALSE(saveScreenshot(v, shot).isNull());
                }
            }
            v.cmdClose->click();
        });
    }
}

TEST_F(ViewerTest, FindNextGoesFromHitToHitAndStartsAgainAfterTheLast) {
    preview([&](frmView& v) {
        // A non-blank search text both enables Find Next and makes it the default button in place
        // of Close.
        v.txtFindWhat->setText(QStringLiteral("widget"));
        EXPECT_TRUE(v.cmdFindNext->isEnabled());
        EXPECT_TRUE(v.cmdFindNext->isDefault());
        EXPECT_FALSE(v.cmdClose->isDefault());
        QList<int> starts;
        // Search ignores case while Match Case is off, so "widget" selects "WIDGET"; four clicks
        // must give four distinct, rising starts, the report's four hits.
        for (int i = 0; i < 4; ++i) {
            v.cmdFindNext->click();
            EXPECT_EQ(selection(v.txtClip), QStringLiteral("WIDGET"));
            starts << v.txtClip->textCursor().selectionStart();
        }
        EXPECT_TRUE(std::is_sorted(starts.begin(), starts.end()));
        EXPECT_EQ(QSet<int>(starts.begin(), starts.end()).size(), 4);
        // The fifth click finds nothing, shows this box and resets lastHit to 0, so the sixth
        // starts again from the top and lands on the first hit.
        t.boxes->expect(QStringLiteral("Text string widget not found from cursor to end of text."));
        v.cmdFindNext->click();
        EXPECT_EQ(v.lastHit(), 0);
        v.cmdFindNext->click();
        EXPECT_EQ(v.txtClip->textCursor().selectionStart(), starts[0]);
        // Match Case: the lower-case text is not there, the upper-case one is.
        v.chkMatchCase->setChecked(true);
        // The box quotes "widget" without its blanks, so the search text is trimmed before use.
        v.txtFindWhat->setText(QStringLiteral(" widget "));
        t.boxes->expect(QStringLiteral("Text string widget not found"));
        v.cmdFindNext->click();
        v.txtFindWhat->setText(QStringLiteral("WIDGET"));
        v.cmdFindNext->click();
        EXPECT_EQ(v.txtClip->textCursor().selectionStart(), starts[0]);
        // A blank search text: Find Next off, Close the default again.
        v.txtFindWhat->setText(QStringLiteral("   "));
        EXPECT_FALSE(v.cmdFindNext->isEnabled());
        EXPECT_TRUE(v.cmdClose->isDefault());
        v.cmdClose->click();
    });
    EXPECT_TRUE(t.boxes->done());
}

TEST_F(ViewerTest, CopyPutsTheSelectionOnTheClipboardAndF3Closes) {
    bool stillOpen = true;
    preview([&](frmView& v) {
        v.txtFindWhat->setText(QStringLiteral("GIZMO"));
        v.cmdFindNext->click();
        // Copy puts the current selection on the clipboard; once the selection is cleared, copying
        // leaves the clipboard empty instead of keeping the old text.
        v.itmCopy->trigger();
        EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("GIZMO"));
        QTextCursor c = v.txtClip->textCursor();
        c.clearSelection();
        v.txtClip->setTextCursor(c);
        v.itmCopy->trigger();
        EXPECT_EQ(QGuiApplication::clipboard()->text(), QString());
        // F3 reaches the window's close shortcut; visibility is read inside the hook because the
        // window is gone once preview returns.
        press(v.txtClip, Qt::Key_F3);
        stillOpen = v.isVisible();
    });
    EXPECT_FALSE(stillOpen);
}

TEST_F(ViewerTest, ThePreviewRemembersItsValuesAcrossRunsAndItsPlaceForTheRun) {
    remember(true);
    QRect place;
    preview([&](frmView& v) {
        v.txtFindWhat->setText(QStringLiteral("  TOTAL "));
        v.chkMatchCase->setChecked(true);
        // The place is kept for the run, not as a setting: the second preview opens at exactly
        // this geometry.
        v.setGeometry(40, 50, 700, 500);
        place = v.geometry();
        v.cmdClose->click();
    });
    // The search text is stored trimmed, Match Case as "1" and a normal window as "0"; a maximized
    // window is stored as "2" and reopens maximized.
    EXPECT_EQ(t.setting(QStringLiteral("Search string")), QStringLiteral("TOTAL"));
    EXPECT_EQ(t.setting(QStringLiteral("Match case")), QStringLiteral("1"));
    EXPECT_EQ(t.setting(QStringLiteral("Window state")), QStringLiteral("0"));
    preview([&](frmView& v) {
        EXPECT_EQ(v.geometry(), place);
        EXPECT_EQ(v.txtFindWhat->text(), QStringLiteral("TOTAL"));
        EXPECT_TRUE(v.chkMatchCase->isChecked());
        EXPECT_TRUE(v.cmdFindNext->isEnabled());
        v.showMaximized();
        v.cmdClose->click();
    });
    EXPECT_EQ(t.setting(QStringLiteral("Window state")), QStringLiteral("2"));
    preview([&](frmView& v) {
        EXPECT_TRUE(v.isMaximized());
        v.cmdClose->click();
    });
    // Settings from a file: nothing stored.
    t.ctx.run.download.settingsReadFromFile();
    preview([&](frmView& v) {
        v.txtFindWhat->setText(QStringLiteral("OTHER"));
        v.cmdClose->click();
    });
    EXPECT_EQ(t.setting(QStringLiteral("Search string")), QStringLiteral("TOTAL"));
    EXPECT_EQ(t.setting(QStringLiteral("Window state full")), QStringLiteral("None"));
}

TEST_F(ViewerTest, APreviewThatFailsShowsNoWindowAndABatchRunNeverWaits) {
    // The host stops answering after the first block.
    host->reply(SpoolReplies::report(SalesReport(), " 80")[0]);
    host->drop();
    t.boxes->expect(QStringLiteral("Error in SendReceive procedure."));
    EXPECT_EQ(viewPages(SampleRow()), -1);
    // Refused.
    host->reply(SpoolReplies::reply({}, "(INVALID)", " 80"));
    t.boxes->expect(QStringLiteral("more than one spool file is present and *ONLY was specified in a batch run."));
    EXPECT_EQ(viewPages(SampleRow()), -1);
    EXPECT_TRUE(t.presenter->shownNames().isEmpty());
    EXPECT_TRUE(t.boxes->done());
    // A batch run: collected, but no window waits for anybody.
    t.presenter->strict = true;
    t.ctx.run.mode.gBatchMode = true;
    host->replies(SpoolReplies::report(SalesReport(), " 80"));
    EXPECT_EQ(viewPages(SampleRow()), 0);
    host->replies(SpoolReplies::report(SalesReport(), " 80"));
    EXPECT_EQ(viewAll(), 0);
    EXPECT_TRUE(t.presenter->shownNames().isEmpty());
}

namespace {
// charFormat gives the format of the character just before the cursor, so the cursor goes to pos +
// 1 to read the character at pos.
QColor colourAt(QPlainTextEdit* box, int pos) {
    QTextCursor c(box->document());
    c.setPosition(pos + 1);
    return c.charFormat().foreground().color();
}
bool boldAt(QPlainTextEdit* box, int pos) {
    QTextCursor c(box->document());
    c.setPosition(pos + 1);
    return c.charFormat().fontWeight() == QFont::Bold;
}
}  // namespace

TEST_F(ViewerTest, TheFullViewMarksEachHitRedAndBoldUntilTheNext) {
    // Text option index 1 is chosen first so the full view's switch to index 0, checked after it
    // closes, is visible.
    screen.setChosen(ScreenChoice::TextAddReplace, 0, false);
    screen.setChosen(ScreenChoice::TextAddReplace, 1, true);
    QString fileText;
    EXPECT_EQ(fullView([&](frmFullView& v) {
                  EXPECT_EQ(v.windowTitle(), QStringLiteral("Preview / Copy"));
                  fileText = v.rtbPreview->toPlainText();
                  // The very first character is not found by the first search.
                  v.txtFindWhat->setText(QStringLiteral("ACME"));
                  v.cmdFindNext->click();
                  const int second = v.rtbPreview->textCursor().selectionStart();
                  EXPECT_GT(second, 0);
                  EXPECT_EQ(selection(v.rtbPreview), QStringLiteral("ACME"));
                  EXPECT_EQ(colourAt(v.rtbPreview, second), QColor(255, 0, 0));
                  EXPECT_TRUE(boldAt(v.rtbPreview, second));
                  EXPECT_FALSE(saveScreenshot(v, QStringLiteral("frmFullView.png")).isNull());
                  // F3 in the report: the hit goes back to black and the next one is not there.
                  t.boxes->expect(QStringLiteral("String not found from current curson position to end of document."));
                  t.boxes->expect(QStringLiteral("String not found from current curson position to end of document."));
                  press(v.rtbPreview, Qt::Key_F3);
                  EXPECT_EQ(colourAt(v.rtbPreview, second), QColor(Qt::black));
                  EXPECT_FALSE(boldAt(v.rtbPreview, second));
                  press(v.cmdFindNext, Qt::Key_F3);
                  // F3 in the search box does nothing.
                  press(v.txtFindWhat, Qt::Key_F3);
                  // Match case from the start: "acme" is not there, "WIDGET" four times.
                  QTextCursor top(v.rtbPreview->document());
                  v.rtbPreview->setTextCursor(top);
                  v.chkMatchCase->setChecked(true);
                  v.txtFindWhat->setText(QStringLiteral("acme"));
                  t.boxes->expect(QStringLiteral("String not found"));
                  v.cmdFindNext->click();
                  v.txtFindWhat->setText(QStringLiteral("WIDGET"));
                  for (int i = 0; i < 4; ++i) {
                      v.cmdFindNext->click();
                      EXPECT_EQ(selection(v.rtbPreview), QStringLiteral("WIDGET"));
                  }
                  // Leaving the search box takes the red bold off.
                  const int hit = v.rtbPreview->textCursor().selectionStart();
                  EXPECT_TRUE(boldAt(v.rtbPreview, hit));
                  // Focus moves from the search box to Close; leaving the search box is what takes
                  // the red bold off the current hit.
                  QApplication::setActiveWindow(&v);
                  v.txtFindWhat->setFocus();
                  QApplication::processEvents();
                  v.cmdClose->setFocus();
                  QApplication::processEvents();
                  EXPECT_FALSE(boldAt(v.rtbPreview, hit));
                  // The Edit item copies the selection, which is still the last "WIDGET" hit after
                  // the marking is removed.
                  v.itmEdit->trigger();
                  EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("WIDGET"));
                  v.cmdClose->click();
              }),
              0);
    EXPECT_TRUE(t.boxes->done());
    // The text option is "Replace file" from now on.
    EXPECT_TRUE(screen.isChosen(ScreenChoice::TextAddReplace, 0));
    // The file the full view wrote, decoded with Codec and with CRLF turned into LF, must match
    // exactly what the window showed.
    const std::string written = ReadFileBytes(t.ctx.run.download.fullViewFile());
    QString fromFile = Codec::toUnicode(written);
    fromFile.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    EXPECT_EQ(fileText, fromFile);
}

TEST_F(ViewerTest, EachFullViewHasItsOwnFileAndItsOwnRememberedValues) {
    remember(true);
    // The preview's window state is stored as normal so the test can show the full view's "full"
    // keys are kept apart from it.
    StoreSetting(t.ctx.run.services, QStringLiteral("Window state"), QStringLiteral("0"));
    fullView([&](frmFullView& v) {
        v.txtFindWhat->setText(QStringLiteral("GIZMO"));
        v.showMaximized();
        v.cmdClose->click();
    });
    const QString first = t.ctx.run.download.fullViewFile();
    EXPECT_EQ(t.setting(QStringLiteral("Window state full")), QStringLiteral("2"));
    EXPECT_EQ(t.setting(QStringLiteral("Search string full")), QStringLiteral("GIZMO"));
    EXPECT_EQ(t.setting(QStringLiteral("Match case full")), QStringLiteral("0"));
    EXPECT_EQ(t.setting(QStringLiteral("Window state")), QStringLiteral("0"));
    fullView([&](frmFullView& v) {
        EXPECT_TRUE(v.isMaximized());
        EXPECT_EQ(v.txtFindWhat->text(), QStringLiteral("GIZMO"));
        v.cmdClose->click();
    });
    // The second full view writes a new file and leaves the first one in place.
    EXPECT_NE(t.ctx.run.download.fullViewFile(), first);
    EXPECT_TRUE(QFileInfo::exists(first));
    EXPECT_TRUE(QFileInfo::exists(t.ctx.run.download.fullViewFile()));
}

TEST_F(ViewerTest, AFullViewThatFailsShowsNoWindowAndKeepsAnEarlierFile) {
    host->replies(SpoolReplies::report(SalesReport(), " 80"));
    ASSERT_EQ(viewAll(), 0);
    const QString earlier = t.ctx.run.download.fullViewFile();
    const std::string before = ReadFileBytes(earlier);
    // No window is expected for the failing run; the failed attempt still takes a new file name
    // while the earlier file keeps its bytes.
    t.presenter->strict = true;
    host->reply(SpoolReplies::report(SalesReport(), " 80")[0]);
    host->drop();
    t.boxes->expect(QStringLiteral("Error in SendReceive procedure."));
    EXPECT_EQ(viewAll(), -1);
    EXPECT_NE(t.ctx.run.download.fullViewFile(), earlier);
    EXPECT_EQ(ReadFileBytes(earlier), before);
    EXPECT_TRUE(t.boxes->done());
}

TEST_F(ViewerTest, ALargeReportShowsAtOnceAndTheRestFollowsWhole) {
    // Well over the first piece, so the rest comes while the window is up.
    QString report;
    // Each line is "LINE " plus a six-wide number, a blank, 70 X and a newline: 83 characters, so
    // 18000 lines give 1,494,000 plus the 13 of the last line.
    for (int i = 1; i <= 18000; ++i)
        report += QStringLiteral("LINE %1 ").arg(i, 6) + QString(70, QLatin1Char('X')) + QLatin1Char('\n');
    report += QStringLiteral("THE LAST LINE");
    const QString file = t.ctx.run.connection.gWorkDir + QStringLiteral("large.txt");
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(report.toLatin1());
    f.close();
    // The report must be longer than the first piece plus one more, so at least two pieces are
    // still left after Form_Load.
    ASSERT_GT(report.size(), frmFullView::kFirstPiece + frmFullView::kPiece);

    QRect place;
    QString error;
    {
        // Shown from its first lines; the event loop brings the rest, every line whole.
        frmFullView v(t.ctx.run.services, t.ctx.windows.program, t.ctx.run.download, place);
        // Form_Load shows the first piece at once and keeps loading; the text ends in X, so the
        // piece is cut at a line end and never mid-line.
        ASSERT_TRUE(v.Form_Load(file, error));
        EXPECT_TRUE(v.loading());
        EXPECT_TRUE(v.rtbPreview->toPlainText().startsWith(QStringLiteral("LINE      1 ")));
        EXPECT_TRUE(v.rtbPreview->toPlainText().endsWith(QString(70, QLatin1Char('X'))));
        v.show();
        // Up to 100 passes of the event loop for the remaining pieces; the window must have its
        // whole text, byte for byte, by then.
        for (int i = 0; i < 100 && v.loading(); ++i) QApplication::processEvents();
        EXPECT_FALSE(v.loading());
        EXPECT_EQ(v.rtbPreview->toPlainText(), report);
    }
    {
        // A search at once finds the last line.
        frmFullView v(t.ctx.run.services, t.ctx.windows.program, t.ctx.run.download, place);
        ASSERT_TRUE(v.Form_Load(file, error));
        // Searched before any event-loop pass: the hit on the last line shows the search covers
        // text not yet in the box, and lower-case "the last" finds "THE LAST" with Match Case off.
        v.txtFindWhat->setText(QStringLiteral("the last"));
        v.cmdFindNext->click();
        EXPECT_EQ(selection(v.rtbPreview), QStringLiteral("THE LAST"));
    }
    {
        // Select all and copy at once: the whole report.
        frmFullView v(t.ctx.run.services, t.ctx.windows.program, t.ctx.run.download, place);
        ASSERT_TRUE(v.Form_Load(file, error));
        // Select all and copy before loading finishes must still put the whole report on the
        // clipboard.
        v.rtbPreview->selectAll();
        v.itmEdit->trigger();
        EXPECT_EQ(QGuiApplication::clipboard()->text(), report);
    }
}

TEST_F(ViewerTest, TheViewersCannotBeMadeSmallerThanTheirDesign) {
    preview([&](frmView& v) {
        EXPECT_EQ(v.minimumSize(), QSize(553, 167));
        v.cmdClose->click();
    });
    fullView([&](frmFullView& v) {
        EXPECT_EQ(v.minimumSize(), QSize(567, 167));
        v.cmdClose->click();
    });
}

namespace {
// Reads the dialog's three font sizes and, for each radio pair, whether its first button is on.
struct PrintFormat {
    QString sizes[3];
    bool first[3];  // portrait for 80, landscape for 132 and 198
};
PrintFormat read(frmPrint& w) {
    PrintFormat f;
    for (int i = 0; i < 3; ++i) {
        f.sizes[i] = w.cboFontSize[i]->currentText();
        f.first[i] = w.optPortraitOrLandscape[2 * i]->isChecked();
        // Each pair 2i and 2i+1 must have exactly one button checked.
        EXPECT_NE(w.optPortraitOrLandscape[2 * i]->isChecked(), w.optPortraitOrLandscape[2 * i + 1]->isChecked());
    }
    return f;
}
}  // namespace

TEST_F(ViewerTest, ThePrinterFormatDialogLoadsAndStoresItsSixValues) {
    // First opening: Auto everywhere, 80 portrait, 132 and 198 landscape; OK stores that.
    t.presenter->expectModal(QStringLiteral("frmPrint"), [&](QWidget* w) {
        auto& p = *static_cast<frmPrint*>(w);
        EXPECT_EQ(p.windowTitle(), QStringLiteral("Printer format options"));
        // The middle font list offers eight entries.
        EXPECT_EQ(p.cboFontSize[1]->count(), 8);
        const PrintFormat f = read(p);
        for (int i = 0; i < 3; ++i) {
            EXPECT_EQ(f.sizes[i], QStringLiteral("Auto"));
            EXPECT_TRUE(f.first[i]);
        }
        EXPECT_EQ(p.optPortraitOrLandscape[0]->text(), QStringLiteral("Portrait"));
        EXPECT_EQ(p.optPortraitOrLandscape[2]->text(), QStringLiteral("Landscape"));
        EXPECT_FALSE(saveScreenshot(p, QStringLiteral("frmPrint.png")).isNull());
        p.cmdOK->click();
    });
    ShowPrinterFormat(t.ctx.windows);
    // OK stores all six values: three sizes as "Auto" and each orientation as "True" while its
    // pair's first button is checked.
    for (const char* k : {"80 Fontsize", "132 Fontsize", "198 Fontsize"})
        EXPECT_EQ(t.setting(QString::fromLatin1(k)), QStringLiteral("Auto"));
    for (const char* k : {"Orientation 1", "Orientation 2", "Orientation 3"})
        EXPECT_EQ(t.setting(QString::fromLatin1(k)), QStringLiteral("True"));

    // Landscape for 80, portrait for 198, a typed 14 with blanks.
    t.presenter->expectModal(QStringLiteral("frmPrint"), [&](QWidget* w) {
        auto& p = *static_cast<frmPrint*>(w);
        // Button 1 is the second of the 80 pair and button 5 the second of the 198 pair, so
        // orientations 1 and 3 become "False"; the typed " 14 " is stored trimmed.
        p.optPortraitOrLandscape[1]->click();
        p.optPortraitOrLandscape[5]->click();
        p.cboFontSize[1]->setEditText(QStringLiteral(" 14 "));
        p.cmdOK->click();
    });
    ShowPrinterFormat(t.ctx.windows);
    EXPECT_EQ(t.setting(QStringLiteral("Orientation 1")), QStringLiteral("False"));
    EXPECT_EQ(t.setting(QStringLiteral("Orientation 2")), QStringLiteral("True"));
    EXPECT_EQ(t.setting(QStringLiteral("Orientation 3")), QStringLiteral("False"));
    EXPECT_EQ(t.setting(QStringLiteral("132 Fontsize")), QStringLiteral("14"));

    // Cancel after changes stores nothing; sizes that cannot print are refused.
    t.presenter->expectModal(QStringLiteral("frmPrint"), [&](QWidget* w) {
        auto& p = *static_cast<frmPrint*>(w);
        const PrintFormat f = read(p);
        EXPECT_EQ(f.sizes[1], QStringLiteral("14"));
        EXPECT_FALSE(f.first[0]);
        EXPECT_TRUE(f.first[1]);
        EXPECT_FALSE(f.first[2]);
        // Zero, above 72, a word and a fraction are each refused with the same box, and the dialog
        // stays open for correction.
        for (const char* bad : {"0", "73", "big", "9.5"}) {
            p.cboFontSize[0]->setEditText(QString::fromLatin1(bad));
            t.boxes->expect(QStringLiteral("The font size must be Auto or a number from 1 to 72."));
            p.cmdOK->click();
            EXPECT_TRUE(p.isVisible()) << bad;
        }
        // Cancel after a change stores nothing: orientation 1 stays "False".
        p.optPortraitOrLandscape[0]->click();
        p.CancelButton->click();
    });
    ShowPrinterFormat(t.ctx.windows);
    EXPECT_TRUE(t.boxes->done());
    EXPECT_EQ(t.setting(QStringLiteral("80 Fontsize")), QStringLiteral("Auto"));
    EXPECT_EQ(t.setting(QStringLiteral("Orientation 1")), QStringLiteral("False"));
}

TEST_F(ViewerTest, TheSpooledFileScreenDeliversToTheViewersAndThePrinter) {
    // Two reports are added; rows 1 and 2 are the ones selected below.
    AddGridRow(screen, QStringLiteral("QSYSPRT"), QStringLiteral("QPADEV0001/0003"));
    AddGridRow(screen, QStringLiteral("QSYSPRT"), QStringLiteral("QPADEV0001/0004"));
    const struct {
        const char* type;
        const char* window;  // shown once per report, or none
        char request;
    } cases[] = {
        {"View a few pages", "frmView", 'P'}, {"View entire report", "frmFullView", 'W'}, {"PC printer", "", 'W'}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.type);
        screen.setText(ScreenText::ProcessType, QString::fromLatin1(c.type));
        for (int i = 1; i <= 2; ++i) screen.grdSplf().setCellSelected(i, 1, true);
        host->requests.clear();
        t.presenter->clearShown();
        // Two reports per case are queued, giving four requests per case; byte 10 of the first
        // tells the request kind ('P' or 'W').
        for (int i = 0; i < 2; ++i) host->replies(SpoolReplies::report(SalesReport(), " 80"));
        const auto outcomes = RunSelectedDownloads(t.ctx.windows);
        ASSERT_EQ(outcomes.size(), 2u);
        for (const auto& o : outcomes) EXPECT_EQ(o.status, ReportOutcome::Delivered);
        ASSERT_EQ(host->requests.size(), 4u);
        EXPECT_EQ(host->requests[0][10], c.request);
        // A viewer is shown once per report; the printer case shows none and sends its two reports
        // to the printer.
        const QStringList expected = *c.window ? QStringList{c.window, c.window} : QStringList{};
        EXPECT_EQ(t.presenter->shownNames(), expected);
        // The viewers leave their reports selected; printed ones are taken off but the last.
        const bool viewer = *c.window != 0;
        EXPECT_EQ(screen.grdSplf().rowSelected(1), viewer);
        EXPECT_TRUE(screen.grdSplf().rowSelected(2));
    }
    EXPECT_EQ(t.printer->documents().size(), 2u);
}

TEST_F(ViewerTest, ThePrinterFormatDialogShowsStoredValuesThatCannotPrintAsTheirDefaults) {
    // None of these values can be used as stored: sizes out of 1..72 or not a plain number, and
    // orientations other than True or False; only "False" for 198 is valid.
    const std::pair<const char*, const char*> stored[] = {{"80 Fontsize", "200"},   {"132 Fontsize", "-3"},
                                                          {"198 Fontsize", "9 pt"}, {"Orientation 1", "sideways"},
                                                          {"Orientation 2", ""},    {"Orientation 3", "False"}};
    for (const auto& [key, value] : stored)
        StoreSetting(t.ctx.run.services, QString::fromLatin1(key), QString::fromLatin1(value));
    t.presenter->expectModal(QStringLiteral("frmPrint"), [&](QWidget* w) {
        auto& p = *static_cast<frmPrint*>(w);
        const PrintFormat f = read(p);
        // Unusable sizes show as Auto and unusable orientations as the pair's first button, while
        // the valid "False" keeps the 198 pair on its second; OK then stores these defaults.
        for (int i = 0; i < 3; ++i) EXPECT_EQ(f.sizes[i], QStringLiteral("Auto")) << i;
        EXPECT_TRUE(f.first[0]);
        EXPECT_TRUE(f.first[1]);
        EXPECT_FALSE(f.first[2]);
        p.cmdOK->click();
    });
    ShowPrinterFormat(t.ctx.windows);
    EXPECT_TRUE(t.boxes->done());
    EXPECT_EQ(t.setting(QStringLiteral("80 Fontsize")), QStringLiteral("Auto"));
    EXPECT_EQ(t.setting(QStringLiteral("Orientation 1")), QStringLiteral("True"));
    EXPECT_EQ(t.setting(QStringLiteral("Orientation 3")), QStringLiteral("False"));
}

TEST_F(ViewerTest, APreviewFromAHostThatKeepsSayingMoreIsStoppedAtWhatThePagesHold) {
    // The row names 3 pages: 3 x 255 lines, 70 blocks of 11 at most.
    t.presenter->strict = true;
    // 1100 records is well over the 765 lines three pages can hold, so the host would keep
    // sending.
    host->replies(SpoolReplies::report(NumberedRecords(11 * 100), " 80"));
    t.boxes->expect(QStringLiteral("The host keeps sending lines beyond what the report's page count (3) can hold."));
    EXPECT_EQ(viewPages(SampleRow()), -1);
    EXPECT_TRUE(t.boxes->done());
    // The preview must stop once the page limit is passed, after at most one request beyond the 70
    // blocks, long before all 100 blocks are asked for.
    EXPECT_LE(host->downloadRequests(), 71);
}
