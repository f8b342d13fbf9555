/*
 * Builds the spooled-file screen in a fresh test context and checks what it shows and enables. The
 * tests cover the option frames and checks for each destination, the controls that paper size,
 * print control and e-mail choices switch off, controls reached by name, discarded keys, grid
 * selection and column widths, layout on resize, and the options record written to and read back
 * from the controls. Screen is the fixture each test builds. Its choose helper sets the "Download
 * to:" text and then runs the click handler, as a pick from the list does. Each test or sub-scope
 * starts from its own Screen, so no state leaks between cases.
 */
#include <gtest/gtest.h>

#include <QAbstractItemView>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QGroupBox>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QRadioButton>
#include <QTableView>
#include <QTest>
#include <QWindow>
#include <map>
#include <stdexcept>

#include "client/app/ControlWindows.h"
#include "client/connection/OpenSelection.h"
#include "client/connection/SplfGrid.h"
#include "client/control/ScreenOptions.h"
#include "client/control/ui/frmSplf.h"
#include "client/download/ProcessTypes.h"
#include "tests/support/TestSupport.h"

namespace {
// One test context with its windows installed; the screen interface the context hands out is cast
// to frmSplf so tests can reach its widgets directly.
struct Screen {
    Screen() {
        installWindows(t.ctx);
        splf = dynamic_cast<frmSplf*>(&t.ctx.frmSplf());
    }
    // Setting the edit text alone applies nothing; the click handler must follow, or the frames
    // and checks stay as the previous destination left them.
    void choose(const QString& type) {
        splf->cboProcessType->setEditText(type);
        splf->cboProcessType_Click();
    }
    TestContext t;
    frmSplf* splf = nullptr;
};

// Every option frame the destination test checks; any frame missing from a case's shown list must
// be hidden.
const char* const kFrames[] = {"fraText", "fraHTML", "fraPDF", "fraPrinter", "fraEmail", "fraMacro", "fraParse"};

// The expected state of the screen after one destination has been chosen.
struct TypeCase {
    const char* type;
    QStringList shown;          // option frames shown
    const char* enabledChecks;  // M minus sign, B blank lines, O overprinting, C chkMacro, A chkAttachMultiples
    const char* parse;          // enabled optParse buttons, e.g. "01"
    bool tabs;                  // the Notes tab counts shown
    // Null when the macro frame's caption is not checked.
    const char* macroCaption;
};
}  // namespace

// Every destination after one that showed and enabled the most (Excel, then
// Lotus Notes with "Send as attachment"): the reset must take back what the
// earlier choices gave.
TEST(SplfProcessType, FramesAndChecksPerDestination) {
    // The last two rows are the prompt and a lowercase "text file"; neither shows a frame or
    // enables a check, so only an exactly spelled destination applies options.
    const TypeCase cases[] = {
        {"View a few pages", {}, "MBO", "", false, nullptr},
        {"View entire report", {}, "MBO", "", false, nullptr},
        {"PC printer", {"fraPrinter"}, "BO", "", false, nullptr},
        {"Text file", {"fraText"}, "MBO", "", false, nullptr},
        {"HTML document", {"fraHTML"}, "MBO", "", false, nullptr},
        {"XML document", {}, "MBO", "", false, nullptr},
        {"PDF document", {"fraPDF"}, "MO", "", false, nullptr},
        {"Netscape e-mail", {"fraEmail"}, "MBOA", "", false, nullptr},
        {"Outlook Express e-mail", {"fraEmail"}, "MBOA", "", false, nullptr},
        {"Outlook e-mail", {"fraEmail"}, "MBOA", "", false, nullptr},
        {"Lotus Notes", {"fraEmail"}, "MBOA", "", true, nullptr},
        {"Microsoft Excel", {"fraMacro", "fraParse"}, "MBOC", "012", false, "Excel Options"},
        {"Lotus 123", {"fraParse"}, "MBO", "01", false, nullptr},
        {"Microsoft Word", {"fraMacro"}, "MBOC", "", false, "Word Options"},
        {"Microsoft Word 6/95", {"fraMacro"}, "MBOC", "", false, "Word Options"},
        {"Lotus WordPro", {}, "MBO", "", false, nullptr},
        {"Please select a destination...", {}, "", "", false, nullptr},
        {"text file", {}, "", "", false, nullptr},
    };
    // Each case first sets optEmail to 1, then chooses Excel and Lotus Notes. Those leave the
    // parse and macro frames, chkMacro, the e-mail frame, chkAttachMultiples and the Notes tab
    // fields turned on, and the case's own choice must take them back.
    for (const TypeCase& c : cases) {
        Screen s;
        s.splf->setValue(QStringLiteral("optEmail"), 1);
        s.choose(QStringLiteral("Microsoft Excel"));
        s.choose(QStringLiteral("Lotus Notes"));
        s.choose(QString::fromLatin1(c.type));
        SCOPED_TRACE(c.type);
        // Compared both ways, so a frame that should be shown must be visible and every other
        // frame hidden. For "Microsoft Excel", fraMacro and fraParse show and the other five do
        // not.
        for (const char* f : kFrames)
            EXPECT_EQ(s.splf->visible(QString::fromLatin1(f)), c.shown.contains(QString::fromLatin1(f))) << f;
        const QString checks = QString::fromLatin1(c.enabledChecks);
        EXPECT_EQ(s.splf->enabled(QStringLiteral("chkORMinusSign")), checks.contains(QLatin1Char('M')));
        EXPECT_EQ(s.splf->enabled(QStringLiteral("chkBlankLines")), checks.contains(QLatin1Char('B')));
        EXPECT_EQ(s.splf->enabled(QStringLiteral("chkOverprinting")), checks.contains(QLatin1Char('O')));
        EXPECT_EQ(s.splf->enabled(QStringLiteral("chkMacro")), checks.contains(QLatin1Char('C')));
        EXPECT_EQ(s.splf->enabled(QStringLiteral("chkAttachMultiples")), checks.contains(QLatin1Char('A')));
        // The run's download state follows the minus-sign check: for "PC printer" ("BO") both are
        // false, and for "Text file" ("MBO") both are true.
        EXPECT_EQ(s.t.ctx.run.download.minusSignApplicable(), checks.contains(QLatin1Char('M')));
        // Only checked when some check is enabled; the prompt and "text file" rows make no claim
        // about fraFormatting.
        if (!checks.isEmpty()) {
            EXPECT_TRUE(s.splf->enabled(QStringLiteral("fraFormatting")));
        }
        // For Excel ("012") all three parse buttons are enabled; for Lotus 123 ("01") optParse_2
        // must be disabled.
        if (c.shown.contains(QStringLiteral("fraParse"))) {
            for (int i = 0; i < 3; ++i)
                EXPECT_EQ(s.splf->enabled(QStringLiteral("optParse_%1").arg(i)),
                          QString::fromLatin1(c.parse).contains(QString::number(i)))
                    << i;
        }
        // Among the e-mail destinations only Lotus Notes shows txtTabs, lblTabs and txtTabs2.
        if (c.shown.contains(QStringLiteral("fraEmail"))) {
            for (const char* t : {"txtTabs", "lblTabs", "txtTabs2"})
                EXPECT_EQ(s.splf->visible(QString::fromLatin1(t)), c.tabs) << t;
        }
        // Both Word rows expect the caption "Word Options" and Excel expects "Excel Options"; the
        // frame must also be enabled.
        if (c.macroCaption != nullptr) {
            EXPECT_EQ(s.splf->text(QStringLiteral("fraMacro")), QString::fromLatin1(c.macroCaption));
            EXPECT_TRUE(s.splf->enabled(QStringLiteral("fraMacro")));
        }
    }
}

// Three blocks, each on a fresh screen, so one condition does not carry into the next.
TEST(SplfProcessType, ConditionsWithinADestination) {
    {
        Screen s;  // print control characters leave overprinting to the host
        // The check is set before the destination is chosen, so the choice sees it. "Text file"
        // normally enables O, but here only blank lines stay enabled.
        s.splf->setValue(QStringLiteral("chkPrtCtl"), 1);
        s.choose(QStringLiteral("Text file"));
        EXPECT_FALSE(s.splf->enabled(QStringLiteral("chkOverprinting")));
        EXPECT_TRUE(s.splf->enabled(QStringLiteral("chkBlankLines")));
    }
    {
        Screen s;  // automatic sending, or a message body, attaches nothing
        s.splf->setValue(QStringLiteral("optEmail"), 1);
        s.splf->setValue(QStringLiteral("chkAutoSend"), 1);
        s.choose(QStringLiteral("Outlook e-mail"));
        EXPECT_FALSE(s.splf->enabled(QStringLiteral("chkAttachMultiples")));
        // The second half sets optEmail to 0 (the message body) with automatic sending cleared,
        // and attaching is still off.
        s.splf->setValue(QStringLiteral("chkAutoSend"), 0);
        s.splf->setValue(QStringLiteral("optEmail"), 0);
        s.choose(QStringLiteral("Outlook e-mail"));
        EXPECT_FALSE(s.splf->enabled(QStringLiteral("chkAttachMultiples")));
    }
    {
        Screen s;  // the checks keep their values while disabled
        s.splf->setValue(QStringLiteral("chkBlankLines"), 1);
        s.choose(QStringLiteral("PDF document"));
        EXPECT_FALSE(s.splf->enabled(QStringLiteral("chkBlankLines")));
        // Disabling keeps the tick, so a later destination that enables the check again shows the
        // earlier value.
        EXPECT_EQ(s.splf->value(QStringLiteral("chkBlankLines")), 1);
    }
}

// No destination is chosen here; each control's own handling switches the related options.
TEST(SplfHandlers, OptionsThatDoNotApplyToTheChoicesMadeAreOff) {
    Screen s;
    frmSplf& f = *s.splf;
    // Paper size "Best fit" decides size, spacing and orientation itself.
    f.cboPaperSize->setEditText(QStringLiteral("Best fit"));
    // As with the destination, the paper size needs its click handler after the text is set.
    f.cboPaperSize_Click();
    for (const char* n :
         {"cboFontSize", "lblFontSize", "cboVertSize", "lblVertSize", "optPageOrientation_0", "optPageOrientation_1"})
        EXPECT_FALSE(f.enabled(QString::fromLatin1(n))) << n;
    // Any other size gives the font size, spacing and orientation back.
    f.cboPaperSize->setEditText(QStringLiteral("Letter"));
    f.cboPaperSize_Click();
    EXPECT_TRUE(f.enabled(QStringLiteral("cboFontSize")));
    EXPECT_TRUE(f.enabled(QStringLiteral("optPageOrientation_1")));

    // Print control characters: their format instead of a page length.
    f.setValue(QStringLiteral("chkPrtCtl"), 1);
    EXPECT_FALSE(f.enabled(QStringLiteral("cboPageLength")));
    EXPECT_FALSE(f.enabled(QStringLiteral("lblPageLength")));
    EXPECT_TRUE(f.enabled(QStringLiteral("optPrtCtlFormat_1")));
    EXPECT_FALSE(f.enabled(QStringLiteral("chkOverprinting")));
    f.setValue(QStringLiteral("chkPrtCtl"), 0);
    EXPECT_TRUE(f.enabled(QStringLiteral("cboPageLength")));
    // Both format buttons go off once the check is cleared, and page length comes back.
    EXPECT_FALSE(f.enabled(QStringLiteral("optPrtCtlFormat_0")));
    EXPECT_TRUE(f.enabled(QStringLiteral("chkOverprinting")));

    // E-mail: a message has no attachment options; clearing automatic
    // sending enables "Attach all" even then.
    f.setValue(QStringLiteral("optEmail"), 0);
    for (const char* n : {"chkAttachMultiples", "optTextOrPDF_0", "optTextOrPDF_1", "chkAutoSend", "cmdAutoOptions"})
        EXPECT_FALSE(f.enabled(QString::fromLatin1(n))) << n;
    f.setValue(QStringLiteral("optEmail"), 1);
    for (const char* n : {"chkAttachMultiples", "optTextOrPDF_0", "chkAutoSend", "cmdAutoOptions"})
        EXPECT_TRUE(f.enabled(QString::fromLatin1(n))) << n;
    // Automatic sending takes away "Attach all" but keeps its own options button.
    f.setValue(QStringLiteral("chkAutoSend"), 1);
    EXPECT_FALSE(f.enabled(QStringLiteral("chkAttachMultiples")));
    EXPECT_TRUE(f.enabled(QStringLiteral("cmdAutoOptions")));
    // These are the same final values as at the optEmail 0 step above, yet chkAttachMultiples ends
    // enabled. The state depends on which handler ran last, not only on the values.
    f.setValue(QStringLiteral("optEmail"), 0);
    f.setValue(QStringLiteral("chkAutoSend"), 0);
    EXPECT_TRUE(f.enabled(QStringLiteral("chkAttachMultiples")));
    EXPECT_FALSE(f.enabled(QStringLiteral("cmdAutoOptions")));
}

TEST(SplfControls, ReachedByName) {
    Screen s;
    frmSplf& f = *s.splf;
    // Designed values and the lists of a screen with nothing remembered.
    EXPECT_EQ(f.text(QStringLiteral("txtFrom")), QStringLiteral("*Start"));
    EXPECT_EQ(f.text(QStringLiteral("txtTo")), QStringLiteral("*End"));
    EXPECT_EQ(f.value(QStringLiteral("chkOverprinting")), 1);
    EXPECT_EQ(f.value(QStringLiteral("chkBlankLines")), 0);
    EXPECT_EQ(f.text(QStringLiteral("cboProcessType")), QStringLiteral("Please select a destination..."));
    // Seven entries, with the prompt as the current text.
    EXPECT_EQ(f.cboProcessType->count(), 7);
    EXPECT_EQ(f.text(QStringLiteral("cboTranslation")), QStringLiteral("<Default>"));
    // ASSERT rather than EXPECT, because the item reads below index positions 63 and 50, which a
    // shorter list would not have.
    ASSERT_EQ(f.cboTranslation->count(), 65);
    EXPECT_EQ(f.cboTranslation->itemText(63), QStringLiteral("From: USA/Canada    To: PC-USA   Q037337437"));
    // Item texts are compared exactly, including the trailing space of this one.
    EXPECT_EQ(f.cboTranslation->itemText(50), QStringLiteral("From: Russian    To: PC-Russian   QA3RBF866 "));
    EXPECT_EQ(f.text(QStringLiteral("cboPageLength")), QStringLiteral("66"));
    EXPECT_EQ(f.text(QStringLiteral("cboFontSizeHTML")), QStringLiteral("9"));
    EXPECT_EQ(f.text(QStringLiteral("cmdCancel")), QStringLiteral("&Close"));
    EXPECT_EQ(f.caption(), QStringLiteral("Select reports to download and their destination"));
    EXPECT_EQ(f.status(), QStringLiteral("Select one or more spool files to download, and the download destination."));

    // Option arrays: the whole array gives the first chosen index, an element its state.
    EXPECT_EQ(f.value(QStringLiteral("optEmail")), 1)
        << "the load chooses \"Send as attachment\" when nothing is remembered";
    // Reads 0 because optAddReplace_0 (HTML "Replace file") is the first checked element, even
    // though element 2 is checked too.
    EXPECT_EQ(f.value(QStringLiteral("optAddReplace")), 0);
    EXPECT_EQ(f.value(QStringLiteral("optAddReplace_2")), 1) << "a text file is replaced until the user adds";
    // A value on the whole array checks that element: 3 checks optAddReplace_3.
    f.setValue(QStringLiteral("optAddReplace"), 3);
    EXPECT_EQ(f.value(QStringLiteral("optAddReplace_3")), 1);
    EXPECT_EQ(f.value(QStringLiteral("optAddReplace_0")), 1) << "the HTML pair is a group of its own";
    // Checking element 2 unchecks element 3, its partner in the same group.
    f.setValue(QStringLiteral("optAddReplace_2"), 1);
    EXPECT_EQ(f.value(QStringLiteral("optAddReplace_3")), 0);
    // Clearing an element by name reads back as 0.
    f.setValue(QStringLiteral("optAddReplace_2"), 0);
    EXPECT_EQ(f.value(QStringLiteral("optAddReplace_2")), 0);
    EXPECT_EQ(f.text(QStringLiteral("optAddReplace_0")), QStringLiteral("&Replace file"));

    f.setText(QStringLiteral("cboProcessType"), QStringLiteral("Microsoft Word 6/95"));
    EXPECT_EQ(f.text(QStringLiteral("cboProcessType")), QStringLiteral("Microsoft Word 6/95"));
    f.setValue(QStringLiteral("chkAutoformat"), 1);
    EXPECT_EQ(f.value(QStringLiteral("chkAutoformat")), 1);
    // An unknown control name throws std::logic_error for both value and text rather than
    // returning a default.
    EXPECT_THROW(f.value(QStringLiteral("noSuchControl")), std::logic_error);
    EXPECT_THROW(f.text(QStringLiteral("noSuchControl")), std::logic_error);
    // The link field is hidden on a freshly loaded screen.
    EXPECT_FALSE(f.visible(QStringLiteral("txtLink")));
}

TEST(SplfControls, KeysThatAreDiscarded) {
    Screen s;
    frmSplf& f = *s.splf;
    f.show();
    // Sends only a key press, straight to the widget, so any filter or handler on that widget sees
    // it before text is inserted.
    auto type = [](QWidget* w, Qt::Key key, const QString& text) {
        QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, text);
        QApplication::sendEvent(w, &press);
    };
    const QString before = f.text(QStringLiteral("cboProcessType"));
    // "T" goes to both the line edit and the combo box; the destination field takes no typing, so
    // its text is unchanged.
    type(f.cboProcessType->lineEdit(), Qt::Key_T, QStringLiteral("T"));
    type(f.cboProcessType, Qt::Key_T, QStringLiteral("T"));
    EXPECT_EQ(f.text(QStringLiteral("cboProcessType")), before);

    f.txtTabs->clear();
    // Of the keys "8", "a", "7" and "+" only "7" and "+" are kept, giving "7+".
    for (const char* k : {"8", "a", "7", "+"}) type(f.txtTabs, Qt::Key_A, QString::fromLatin1(k));
    EXPECT_EQ(f.txtTabs->text(), QStringLiteral("7+"));
    f.txtTabs2->clear();
    // Of "+", "9" and "3" only "3" is kept.
    for (const char* k : {"+", "9", "3"}) type(f.txtTabs2, Qt::Key_A, QString::fromLatin1(k));
    EXPECT_EQ(f.txtTabs2->text(), QStringLiteral("3"));
    f.hide();
}

// Tab in the grid goes on to the next control, as everywhere else; it must
// not move the current row and so change which reports are selected.
TEST(SplfControls, TabLeavesTheGridWithTheSelectionAsItWas) {
    Screen s;
    frmSplf& f = *s.splf;
    SplfGrid& g = f.grdSplf();
    defineSplfGridColumns(g);
    for (int i = 0; i < 3; ++i) {
        g.addRow();
        // Rows are numbered from 1: after addRow, rowCount() is the new row's number, giving
        // REPORT1 to REPORT3.
        g.setCellValue(g.rowCount(), QStringLiteral("File"), QStringLiteral("REPORT%1").arg(g.rowCount()));
    }
    // Rows 1 and 3 are selected and row 2 is not, so a Tab that moved the current row would show
    // as a changed selection.
    g.setCellSelected(1, 1, true);
    g.setCellSelected(3, 1, true);
    f.show();
    f.activateWindow();
    // Waits up to 2000 on the test clock for the window to become active, since keyboard focus is
    // only checked inside an active window.
    s.t.ctx.run.services.clock->waitUntil([&] { return f.isActiveWindow(); }, 2000);
    f.grdSplfTable->setFocus();
    ASSERT_TRUE(f.grdSplfTable->hasFocus());
    // Both directions: a nonzero modifier set sends Backtab with Shift.
    for (const Qt::KeyboardModifiers mods :
         {Qt::KeyboardModifiers(Qt::NoModifier), Qt::KeyboardModifiers(Qt::ShiftModifier)}) {
        // Focus is put back on each pass because the previous pass moved it away.
        f.grdSplfTable->setFocus();
        QKeyEvent tab(QEvent::KeyPress, mods ? Qt::Key_Backtab : Qt::Key_Tab, mods);
        QApplication::sendEvent(f.grdSplfTable, &tab);
        EXPECT_FALSE(f.grdSplfTable->hasFocus()) << mods.toInt();
        EXPECT_TRUE(g.rowSelected(1));
        EXPECT_FALSE(g.rowSelected(2));
        EXPECT_TRUE(g.rowSelected(3));
    }
    f.hide();
}

// "Download to:" shows its prompt and every destination whole, and a click on
// its text or its label opens the list (as F4 does from the keyboard).
TEST(SplfControls, DownloadToShowsEveryChoiceWholeAndOpensOnAClick) {
    Screen s;
    frmSplf& f = *s.splf;
    f.show();
    QApplication::processEvents();
    QLineEdit* field = f.cboProcessType->lineEdit();
    // QLineEdit keeps 2 pixels each side of its text.
    const int room = field->contentsRect().width() - 4;
    // The prompt is added to the destinations, so it too must fit without clipping.
    QStringList texts = ProcessTypes::all();
    texts << ProcessTypes::kPrompt;
    for (const QString& text : texts)
        EXPECT_LE(field->fontMetrics().horizontalAdvance(text), room) << text.toStdString();

    // A whole click, as the mouse makes it: the list is still open after the
    // button comes up.
    const auto press = [](QWidget* w) {
        // Through the window, as the display sends it: the button's release
        // goes to the list once it is open.
        QWindow* window = w->window()->windowHandle();
        // A point 3 pixels inside the widget's corner, mapped to window coordinates because the
        // events go to the QWindow.
        const QPoint at = w->mapTo(w->window(), QPoint(3, 3));
        QTest::mousePress(window, Qt::LeftButton, Qt::NoModifier, at);
        QTest::mouseRelease(window, Qt::LeftButton, Qt::NoModifier, at);
    };
    // Closes the list and lets events run first, so each way of opening starts from a closed list;
    // it closes the list again afterwards.
    const auto opened = [&](const char* how, const std::function<void()>& act) {
        f.cboProcessType->hidePopup();
        QApplication::processEvents();
        act();
        QApplication::processEvents();
        EXPECT_TRUE(f.cboProcessType->view()->isVisible()) << how;
        f.cboProcessType->hidePopup();
    };
    opened("click on the text", [&] { press(field); });
    opened("click on the label", [&] { press(f.lblDownloadTo); });
    opened("F4", [&] {
        QKeyEvent f4(QEvent::KeyPress, Qt::Key_F4, Qt::NoModifier);
        QApplication::sendEvent(field, &f4);
    });
    // Disabled while a download runs: no click opens it.
    f.cboProcessType->setEnabled(false);
    // The label is clicked because it is the way that opens the list on behalf of the combo box.
    press(f.lblDownloadTo);
    QApplication::processEvents();
    EXPECT_FALSE(f.cboProcessType->view()->isVisible());
    f.hide();
}

// "Download to:" answers the keys of any list: Down and Up choose the next
// and the previous destination and show its options, Home and End the ends.
TEST(SplfControls, DownloadToMovesWithTheKeysOfAList) {
    Screen s;
    frmSplf& f = *s.splf;
    f.show();
    f.cboProcessType->setFocus();
    // Starts on "Text file" with its handler run, so fraText is visible before any key.
    const int text = f.cboProcessType->findText(QStringLiteral("Text file"));
    f.cboProcessType->setCurrentIndex(text);
    f.cboProcessType_Click();
    const auto press = [&](Qt::Key key) { QTest::keyClick(f.cboProcessType, key); };
    // Down moves one entry and applies that destination at once, with no handler call by the test;
    // fraText hides.
    press(Qt::Key_Down);
    EXPECT_EQ(f.cboProcessType->currentIndex(), text + 1);
    EXPECT_TRUE(f.fraText->isHidden()) << "the next destination's options show, not the text file's";
    press(Qt::Key_Up);
    EXPECT_EQ(f.cboProcessType->currentText(), QStringLiteral("Text file"));
    EXPECT_TRUE(f.fraText->isVisible());
    // End goes to the last index, count() - 1, and Home goes to index 0.
    press(Qt::Key_End);
    EXPECT_EQ(f.cboProcessType->currentIndex(), f.cboProcessType->count() - 1);
    press(Qt::Key_Home);
    EXPECT_EQ(f.cboProcessType->currentIndex(), 0);
    f.hide();
}

TEST(SplfControls, CloseHidesOrCancels) {
    Screen s;
    frmSplf& f = *s.splf;
    f.show();
    // With the caption "&Close" the button hides the screen.
    f.cmdCancel_Click();
    EXPECT_TRUE(f.isHidden()) << "&Close hides the screen";

    // While a download runs the same button asks it to stop.
    f.show();
    // The button decides by its caption; "&Cancel" stands for a download in progress.
    f.cmdCancel->setText(QStringLiteral("&Cancel"));
    // Both "all" flags are set so the test can see the cancel clear them.
    s.t.ctx.run.saveDialogs.text.all = s.t.ctx.run.saveDialogs.pdf.all = true;
    f.cmdCancel_Click();
    EXPECT_TRUE(s.t.ctx.run.link.cancelRequested());
    EXPECT_FALSE(f.cmdCancel->isEnabled());
    EXPECT_FALSE(s.t.ctx.run.saveDialogs.text.all || s.t.ctx.run.saveDialogs.pdf.all);
    EXPECT_EQ(f.status(), QStringLiteral("Cancel in progress...  Please wait."));
    EXPECT_FALSE(f.isHidden());
    // The window frame's close does not unload a screen that a download uses.
    f.close();
    EXPECT_FALSE(f.isHidden());
    EXPECT_TRUE(s.t.ctx.splfScreen.loaded());

    // Once it has stopped, the frame's close unloads the screen; the next use loads a new one.
    f.cmdCancel->setText(QStringLiteral("&Close"));
    f.close();
    EXPECT_FALSE(s.t.ctx.splfScreen.loaded());
    // After the unload the context hands out a different screen object, a newly loaded one.
    EXPECT_NE(&s.t.ctx.frmSplf(), static_cast<SplfScreenApi*>(&f));
    // Runs pending deferred deletions so the unloaded screen is destroyed while the test's context
    // still exists.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

TEST(SplfGridOverTable, CellsAreReachedByColumnKeyAndAnyCellSelectsItsRow) {
    Screen s;
    SplfGrid& g = s.splf->grdSplf();
    // Arguments are key, caption and width; the 130 reaches the view's column 0.
    g.addColumn(QStringLiteral("Date"), QStringLiteral("Date and Time"), 130);
    g.addColumn(QStringLiteral("File"), QStringLiteral("Spool File"), 85);
    EXPECT_EQ(s.splf->grdSplfTable->columnWidth(0), 130);
    for (int i = 0; i < 3; ++i) {
        g.addRow();
        g.setCellValue(g.rowCount(), QStringLiteral("File"), QStringLiteral("F%1").arg(g.rowCount()));
    }
    EXPECT_EQ(g.rowCount(), 3);
    EXPECT_EQ(g.cellValue(2, QStringLiteral("File")), QStringLiteral("F2"));
    // A cell that was never set reads as an empty QString.
    EXPECT_EQ(g.cellValue(2, QStringLiteral("Date")), QString());
    g.setCellSelected(1, 1, true);
    // Row 3 is selected through its second column's cell.
    g.setCellSelected(3, 2, true);
    EXPECT_TRUE(g.rowSelected(1));
    EXPECT_FALSE(g.rowSelected(2));
    EXPECT_TRUE(g.rowSelected(3)) << "any cell selects its row";
    g.setCellSelected(1, 1, false);
    EXPECT_FALSE(g.rowSelected(1));
    // An unknown column key and row 4 of 3 both throw std::out_of_range.
    EXPECT_THROW(g.setCellValue(1, QStringLiteral("Nope"), QString()), std::out_of_range);
    EXPECT_THROW(g.cellValue(4, QStringLiteral("File")), std::out_of_range);
    // clear() empties the rows and keeps the columns; clear(true) drops the columns too.
    g.clear();
    EXPECT_EQ(g.rowCount(), 0);
    EXPECT_EQ(g.columnCount(), 2);
    g.clear(true);
    EXPECT_EQ(g.columnCount(), 0);
}

// A column made as wide as its texts shows each of them whole, however far
// down the long list the widest stands and in whichever font its column has.
TEST(SplfGridOverTable, AutoWidthFitsTheWidestTextAnywhereInALongList) {
    Screen s;
    SplfGrid& g = s.splf->grdSplf();
    QTableView* view = s.splf->grdSplfTable;
    // Both columns start 10 wide, so only autoWidthColumn can make the texts fit.
    g.addColumn(QStringLiteral("File"), QStringLiteral("Spool File"), 10);
    g.addColumn(QStringLiteral("Pages"), QStringLiteral("Pages"), 10);
    std::vector<QStringList> rows;
    // 4000 rows, so the widest texts at model rows 3500 and 3999 lie past the first thousand.
    for (int i = 0; i < 4000; ++i) rows.push_back({QStringLiteral("iiiiiiiiii"), QStringLiteral("     1")});
    // Fewer characters, but wider ones; and a text past the first thousand rows.
    rows[3500][0] = QStringLiteral("WWWWWWWW");
    rows[3999][1] = QStringLiteral("999999");
    // Column keys first, then row texts in that column order.
    g.addRows({QStringLiteral("File"), QStringLiteral("Pages")}, rows);
    // Grid row 1 is model row 0, which is the (0, 1) cell checked below in the larger font.
    g.setCellFont(1, QStringLiteral("Pages"), QFont(QStringLiteral("Courier New"), 14));
    g.listEnded();
    g.autoWidthColumn(QStringLiteral("File"));
    g.autoWidthColumn(QStringLiteral("Pages"));
    // sizeHintForIndex gives the width each cell needs in its own font; the column must be at
    // least that wide.
    for (const auto& [row, column] : {std::pair{3500, 0}, std::pair{0, 0}, std::pair{3999, 1}, std::pair{0, 1}}) {
        const int needed = view->sizeHintForIndex(view->model()->index(row, column)).width();
        EXPECT_GE(view->columnWidth(column), needed) << "row " << row << " column " << column;
    }
    EXPECT_GE(view->columnWidth(0), view->horizontalHeader()->sectionSizeHint(0)) << "the header fits too";
    // Not wider than the widest text or the header needs.
    const int widest = std::max(view->sizeHintForIndex(view->model()->index(3500, 0)).width() + 1,
                                view->horizontalHeader()->sectionSizeHint(0));
    EXPECT_LE(view->columnWidth(0), widest);
}

TEST(SplfLayout, GridGrowsOptionsStayAtTheBottom) {
    Screen s;
    frmSplf& f = *s.splf;
    f.show();
    f.resize(800, 520);
    QApplication::processEvents();
    ASSERT_EQ(f.size(), QSize(800, 520));
    const QRect grid = f.grdSplfTable->geometry(), ok = f.cmdOK->geometry(), cancel = f.cmdCancel->geometry();
    const QRect type = f.cboProcessType->geometry(), range = f.fraRange->geometry();
    EXPECT_GT(ok.left(), type.right());
    EXPECT_GT(cancel.top(), ok.top());

    // 1000 twips at 15 twips per pixel (1440 per inch at 96 dpi) is 66.7, rounded to 67 pixels.
    f.resize(800, 587);  // 1000 twips taller
    QApplication::processEvents();
    // The grid takes all the extra height, and the buttons, destination box and range frame move
    // down by the same 67, keeping the options at the bottom.
    EXPECT_EQ(f.grdSplfTable->height(), grid.height() + 67);
    EXPECT_EQ(f.cmdOK->y(), ok.y() + 67);
    EXPECT_EQ(f.cmdCancel->y(), cancel.y() + 67);
    EXPECT_EQ(f.cboProcessType->y(), type.y() + 67);
    EXPECT_EQ(f.fraRange->y(), range.y() + 67);

    // When wider, the grid widens and the OK button moves right by 67, while the destination box
    // keeps its x and the range frame its size.
    f.resize(867, 587);  // and wider
    QApplication::processEvents();
    EXPECT_EQ(f.grdSplfTable->width(), grid.width() + 67);
    EXPECT_EQ(f.cmdOK->x(), ok.x() + 67);
    EXPECT_EQ(f.cboProcessType->x(), type.x());
    EXPECT_EQ(f.fraRange->geometry().size(), range.size());

    // 600 by 333 pixels is below the screen's minimum, so it stays at least 650 by 400.
    f.resize(600, 333);  // 9000 x 5000 twips
    QApplication::processEvents();
    EXPECT_GE(f.width(), 650);
    EXPECT_GE(f.height(), 400);
    f.hide();
}

// The record the screen hands to a download holds what its controls show, and
// the settings file's way back sets the same controls.
TEST(SplfOptions, TheRecordFollowsTheControlsBothWays) {
    Screen s;
    s.splf->fillDesignedLists();
    DownloadOptions o;
    o.destination = Destination::PdfDocument;
    o.translation = QStringLiteral("<Default>");
    o.fromPage = QStringLiteral("3");
    o.toPage = QStringLiteral("12");
    o.removeBlankLines = true;
    o.suppressOverprinting = false;
    o.convertMinusSign = false;
    o.printControl = true;
    o.fcfc = true;
    o.pageLength = QStringLiteral("Variable");
    o.textFile = DownloadOptions::AddReplace::Add;
    o.htmlAddToFile = true;
    o.htmlFontSize = QStringLiteral("13");
    o.pdfLandscape = true;
    o.pdfFontSize = QStringLiteral("14");
    o.pdfPaperSize = QStringLiteral("Legal");
    o.pdfVertSize = QStringLiteral("9");
    o.email = 1;
    o.emailAsPdf = true;
    o.autoSend = true;
    o.attachMultiples = true;
    o.tabs = QStringLiteral("+");
    o.tabs2 = QStringLiteral("5");
    o.runMacro = o.runSilent = o.autoformat = true;
    o.parse = 2;
    o.link = QStringLiteral("LINK");
    // The record sets the controls: Add checks optAddReplace[3], htmlAddToFile checks [1], and
    // fcfc checks optPrtCtlFormat[1].
    WriteScreenOptions(*s.splf, o);
    EXPECT_TRUE(s.splf->optAddReplace[3]->isChecked());
    EXPECT_TRUE(s.splf->optAddReplace[1]->isChecked());
    EXPECT_TRUE(s.splf->optPrtCtlFormat[1]->isChecked());
    EXPECT_EQ(s.splf->cboPaperSize->currentText(), QStringLiteral("Legal"));

    // Read with true; for a PDF record minusSignApplicable comes back true, matching the M in the
    // PDF destination case.
    const DownloadOptions back = ReadScreenOptions(*s.splf, true);
    EXPECT_TRUE(back.minusSignApplicable);
    EXPECT_EQ(back.destination, o.destination);
    // Pointers to members let one loop compare every text field; the next loop does the same for
    // the flags.
    for (auto field :
         {&DownloadOptions::fromPage, &DownloadOptions::toPage, &DownloadOptions::pageLength,
          &DownloadOptions::htmlFontSize, &DownloadOptions::pdfFontSize, &DownloadOptions::pdfPaperSize,
          &DownloadOptions::pdfVertSize, &DownloadOptions::tabs, &DownloadOptions::tabs2, &DownloadOptions::link})
        EXPECT_EQ(back.*field, o.*field);
    for (auto field : {&DownloadOptions::removeBlankLines, &DownloadOptions::suppressOverprinting,
                       &DownloadOptions::convertMinusSign, &DownloadOptions::printControl, &DownloadOptions::fcfc,
                       &DownloadOptions::htmlAddToFile, &DownloadOptions::pdfLandscape, &DownloadOptions::emailAsPdf,
                       &DownloadOptions::autoSend, &DownloadOptions::attachMultiples, &DownloadOptions::runMacro,
                       &DownloadOptions::runSilent, &DownloadOptions::autoformat})
        EXPECT_EQ(back.*field, o.*field);
    EXPECT_EQ(back.textFile, DownloadOptions::AddReplace::Add);
    EXPECT_EQ(back.email, 1);
    EXPECT_EQ(back.parse, 2);

    // The other way round for the choices that were made above.
    o.textFile = DownloadOptions::AddReplace::Replace;
    o.htmlAddToFile = o.fcfc = o.pdfLandscape = false;
    WriteScreenOptions(*s.splf, o);
    const DownloadOptions again = ReadScreenOptions(*s.splf, false);
    EXPECT_TRUE(again.replacesTextFile());
    EXPECT_FALSE(again.htmlAddToFile);
    EXPECT_FALSE(again.fcfc);
    EXPECT_FALSE(again.pdfLandscape);
    // convertMinusSign stayed false from the first write, so no minus conversion is sent.
    EXPECT_FALSE(again.sendsMinusConversion());
}

// The dialogs keep their choices as settings; "None" is the dialog's default.
TEST(SplfOptions, TheDialogsPartComesFromTheirSettings) {
    // Settings are stored as strings; " 9 " reads back as "9" in fontSize[1], and unstored sizes
    // read as "Auto".
    const std::map<QString, QString> stored{{QStringLiteral("FullName"), QStringLiteral("1")},
                                            {QStringLiteral("Use job number"), QStringLiteral("True")},
                                            {QStringLiteral("Save Path"), QStringLiteral("/data/out")},
                                            {QStringLiteral("132 Fontsize"), QStringLiteral(" 9 ")},
                                            {QStringLiteral("Orientation 1"), QStringLiteral("False")},
                                            {QStringLiteral("Orientation 3"), QStringLiteral("False")}};
    // A core context without windows is enough, since only the stored settings are read.
    CoreTestContext t;
    for (const auto& [name, value] : stored) StoreSetting(t.ctx.services, name, value);
    DownloadOptions o;
    ReadDialogOptions(o, t.ctx.services);
    EXPECT_TRUE(o.naming.fullName);
    EXPECT_TRUE(o.naming.useJobNumber);
    // "Use job name" is not stored, so it reads false.
    EXPECT_FALSE(o.naming.useJobName);
    EXPECT_EQ(o.naming.savePath, QStringLiteral("/data/out"));
    EXPECT_EQ(o.printer.fontSize,
              (std::array<QString, 3>{QStringLiteral("Auto"), QStringLiteral("9"), QStringLiteral("Auto")}));
    // "Orientation 1" = False turns landscape[0] from its default false to true, and "Orientation
    // 3" = False turns landscape[2] from true to false.
    EXPECT_EQ(o.printer.landscape, (std::array<bool, 3>{true, true, false}));

    DownloadOptions none;
    CoreTestContext nothingStored;
    ReadDialogOptions(none, nothingStored.ctx.services);
    EXPECT_FALSE(none.naming.fullName);
    EXPECT_TRUE(none.naming.savePath.isEmpty());
    EXPECT_EQ(none.printer.landscape, (std::array<bool, 3>{false, true, true}));
}
