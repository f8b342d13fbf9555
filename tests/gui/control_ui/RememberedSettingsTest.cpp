/*
 * Checks how the splf screen turns values held in the settings store into control states, and
 * which states it writes back when it goes away. Each test builds a Loaded, which installs the
 * windows in a fresh TestContext, stores three start-up values and then the case's own values, and
 * only then fetches the screen from the context. Controls are checked straight after frmSplf()
 * returns, so every StoreSetting call has to come before that call. Write-back is checked through
 * TestContext::setting after Form_Unload or after the screen is closed.
 */
#include <gtest/gtest.h>

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <functional>

#include "client/app/ControlWindows.h"
#include "client/app/frmMain.h"
#include "client/control/ui/frmSplf.h"
#include "tests/support/TestSupport.h"

namespace {
using Values = std::vector<std::pair<const char*, const char*>>;

// A screen loaded over a store holding the start-up values and `values`.
struct Loaded {
    // The start-up values are stored before the case's values, so a case can override them for the
    // same key. For example, a case that stores RemoveBlanks as 2 gets a greyed box, not the
    // start-up 0.
    explicit Loaded(const Values& values) {
        installWindows(t.ctx);
        // Every case shares these start-up values: blank lines kept, minus sign converted, email
        // sent as an attachment. The first-run test expects exactly those three control states.
        for (const auto& [k, v] : Values{{"RemoveBlanks", "0"}, {"MinusSign", "1"}, {"Email", "0"}})
            StoreSetting(t.ctx.run.services, QString::fromLatin1(k), QString::fromLatin1(v));
        // These come second, so for any key that is also a start-up key, the case's value is the
        // one the screen reads.
        for (const auto& [k, v] : values)
            StoreSetting(t.ctx.run.services, QString::fromLatin1(k), QString::fromLatin1(v));
        // Every test dereferences splf without a null check, so each relies on this cast finding a
        // frmSplf.
        splf = dynamic_cast<frmSplf*>(&t.ctx.frmSplf());
    }
    // Returns a combo box's entries in list order, so a test can check where a remembered page
    // length lands. A stored 70, for example, gives 70, 66, 88, Variable.
    QStringList items(QComboBox* c) const {
        QStringList l;
        for (int i = 0; i < c->count(); ++i) l << c->itemText(i);
        return l;
    }
    // splf is taken from this context's windows, so it is only used while this Loaded lives.
    TestContext t;
    frmSplf* splf = nullptr;
};
}  // namespace

// With only the start-up values stored, each control shows its first-run state. The Html font
// check shows that loading also writes the HTML size of 9 into the store, although no value was
// stored for it.
TEST(RememberedSettings, EmptyStoreGivesTheFirstRunScreen) {
    Loaded s(Values{});
    frmSplf& f = *s.splf;
    EXPECT_FALSE(f.chkBlankLines->isChecked());
    EXPECT_TRUE(f.chkORMinusSign->isChecked());
    EXPECT_TRUE(f.chkOverprinting->isChecked());
    EXPECT_TRUE(f.optEmail[1]->isChecked());
    EXPECT_EQ(f.cboPageLength->currentText(), "66");
    EXPECT_EQ(s.items(f.cboPageLength), (QStringList{"66", "88", "Variable"}));
    EXPECT_EQ(f.cboTranslation->currentText(), "<Default>");
    EXPECT_EQ(f.cboFontSize->currentText(), "12");
    EXPECT_EQ(f.cboVertSize->currentText(), "12");
    EXPECT_EQ(f.cboPaperSize->currentText(), "Best fit");
    // cboFontSize starts disabled here; compare the PDF values case, where the same list is
    // enabled.
    EXPECT_FALSE(f.enabled(QStringLiteral("cboFontSize")));
    EXPECT_EQ(f.cboFontSizeHTML->currentText(), "9");
    EXPECT_EQ(s.t.setting(QStringLiteral("Html font")), "9");
    // No destination is restored, so the list shows its placeholder text.
    EXPECT_EQ(f.cboProcessType->currentText(), "Please select a destination...");
}

// One remembered value (or a few) and what the loaded screen shows.
TEST(RememberedSettings, EachValueAndItsEdgeCases) {
    // Each case has a name for SCOPED_TRACE, store values laid over the start-up ones, and a
    // predicate run on the loaded screen.
    struct Case {
        const char* name;
        Values values;
        std::function<bool(Loaded&)> holds;
    };
    // Text or PDF is compared case by case: the exact False picks optTextOrPDF[1], while
    // lower-case false gives optTextOrPDF[0].
    const Case cases[] = {
        {"Text or PDF lower-case false is Text",
         {{"Text or PDF", "false"}},
         [](Loaded& s) { return s.splf->optTextOrPDF[0]->isChecked(); }},
        {"Text or PDF False is PDF",
         {{"Text or PDF", "False"}},
         [](Loaded& s) { return s.splf->optTextOrPDF[1]->isChecked(); }},
        {"Page length Variable first",
         {{"Page length", "Variable"}},
         [](Loaded& s) {
             // A stored page length already in the list moves to the top and the others keep their
             // order, so Variable gives Variable, 66, 88.
             return s.items(s.splf->cboPageLength) == QStringList{"Variable", "66", "88"};
         }},
        {"Page length 70 first",
         {{"Page length", "70"}},
         [](Loaded& s) {
             // A length the list lacks is inserted at the top and selected, so 70 gives 70, 66,
             // 88, Variable.
             return s.items(s.splf->cboPageLength) == QStringList{"70", "66", "88", "Variable"} &&
                    s.splf->cboPageLength->currentText() == "70";
         }},
        {"Page length 88",
         {{"Page length", "88"}},
         [](Loaded& s) {
             // A stored 88 moves to the top and 66 and Variable keep their order, leaving three
             // entries.
             return s.items(s.splf->cboPageLength) == QStringList{"88", "66", "Variable"};
         }},
        {"Notes tabs stored empty empties the box",
         {{"Notes tabs", ""}},
         [](Loaded& s) { return s.splf->txtTabs->text().isEmpty(); }},
        {"Auto email true wins over Auto format 0",
         {{"Auto format", "0"}, {"Auto email", "True"}},
         [](Loaded& s) { return s.splf->chkAutoformat->isChecked(); }},
        {"greyed check boxes come back greyed",
         {{"RemoveBlanks", "2"}, {"RunMacro", "2"}},
         [](Loaded& s) {
             // A stored 2 becomes Qt::PartiallyChecked, so these two boxes keep a greyed state
             // from one load to the next.
             return s.splf->chkBlankLines->checkState() == Qt::PartiallyChecked &&
                    s.splf->chkMacro->checkState() == Qt::PartiallyChecked;
         }},
        {"AttachMultiples 1",
         {{"AttachMultiples", "1"}},
         [](Loaded& s) { return s.splf->chkAttachMultiples->isChecked(); }},
        {"Parse2 alone",
         {{"Parse2", "True"}},
         [](Loaded& s) { return s.splf->optParse[2]->isChecked() && !s.splf->optParse[0]->isChecked(); }},
        {"Add replace false adds",
         {{"Add replace", "False"}},
         [](Loaded& s) { return s.splf->optAddReplace[3]->isChecked(); }},
        {"Html add replace false adds",
         {{"Html add replace", "false"}},
         [](Loaded& s) { return s.splf->optAddReplace[1]->isChecked(); }},
        {"PRTCTL and *FCFC",
         {{"PRTCTL", "1"}, {"PRTCTL format", "False"}},
         [](Loaded& s) {
             // With PRTCTL 1 and PRTCTL format False, the second format option is chosen and the
             // page length list is disabled.
             return s.splf->chkPrtCtl->isChecked() && s.splf->optPrtCtlFormat[1]->isChecked() &&
                    !s.splf->enabled(QStringLiteral("cboPageLength"));
         }},
        {"PDF values and landscape",
         {{"PDF Fontsize", "8"},
          {"PDF Vertsize", "Auto"},
          {"PDF Papersize", "Legal"},
          {"PDF Page orientation", "False"}},
         [](Loaded& s) {
             // PDF values the lists offer are shown as stored. PDF Page orientation False picks
             // optPageOrientation[1], and with these values cboFontSize is enabled.
             return s.splf->cboFontSize->currentText() == "8" && s.splf->cboVertSize->currentText() == "Auto" &&
                    s.splf->cboPaperSize->currentText() == "Legal" && s.splf->optPageOrientation[1]->isChecked() &&
                    s.splf->enabled(QStringLiteral("cboFontSize"));
         }},
        {"Email True sends as message",
         {{"Email", " True "}},
         [](Loaded& s) { return s.splf->optEmail[0]->isChecked(); }},
        {"Email 1 sends as attachment", {{"Email", "1"}}, [](Loaded& s) { return s.splf->optEmail[1]->isChecked(); }},
        {"check box states written by hand with blanks around them",
         {{"RemoveBlanks", " 1"}, {"MinusSign", "0 "}, {"SuppressOverprinting", " 0 "}, {"RunMacro", "  2"}},
         [](Loaded& s) {
             // Blanks around the digit are trimmed before the state is read: " 1" ticks, "0 " and
             // " 0 " clear, and "  2" greys. A stored 0 for SuppressOverprinting clears
             // chkOverprinting.
             return s.splf->chkBlankLines->isChecked() && !s.splf->chkORMinusSign->isChecked() &&
                    !s.splf->chkOverprinting->isChecked() && s.splf->chkMacro->checkState() == Qt::PartiallyChecked;
         }},
        // Values no control can take keep the default, never a wrong state.
        {"check box state written with a leading zero or sign",
         {{"RemoveBlanks", "01"}, {"MinusSign", "+0"}, {"AttachMultiples", " 01 "}},
         [](Loaded& s) {
             // After trimming, only a bare 0, 1 or 2 is taken. "01", "+0" and " 01 " leave each
             // box at its start-up state: blanks clear, minus sign ticked, attach multiples clear.
             return !s.splf->chkBlankLines->isChecked() && s.splf->chkORMinusSign->isChecked() &&
                    !s.splf->chkAttachMultiples->isChecked();
         }},
        {"check box value x",
         {{"RemoveBlanks", "x"}, {"MinusSign", "7"}, {"SuppressOverprinting", "-1"}},
         [](Loaded& s) {
             // x, 7 and -1 are not 0, 1 or 2, so each box keeps its start-up state instead of
             // taking some other one.
             return !s.splf->chkBlankLines->isChecked() && s.splf->chkORMinusSign->isChecked() &&
                    s.splf->chkOverprinting->isChecked();
         }},
        {"lists that cannot show the value",
         {{"PDF Fontsize", "99"}, {"Translation", "Klingon"}, {"PDF Papersize", "A0"}, {"Html font", "300"}},
         [](Loaded& s) {
             // Lists keep their first-run choice (12, <Default>, Best fit, 9) when they do not
             // hold the stored value. Page length differs: it inserts an unknown length.
             return s.splf->cboFontSize->currentText() == "12" &&
                    s.splf->cboTranslation->currentText() == "<Default>" &&
                    s.splf->cboPaperSize->currentText() == "Best fit" && s.splf->cboFontSizeHTML->currentText() == "9";
         }},
        {"Booleans that are neither",
         {{"Add replace", "maybe"}, {"PDF Page orientation", "sideways"}},
         [](Loaded& s) {
             // A value that is neither True nor False leaves orientation on optPageOrientation[0]
             // and does not pick the Add replace option [3].
             return s.splf->optPageOrientation[0]->isChecked() && !s.splf->optAddReplace[3]->isChecked();
         }},
        {"page length not a length",
         {{"Page length", "-5"}},
         [](Loaded& s) {
             // -5 is not a length, so it is neither inserted nor selected, and 66 stays current.
             return s.splf->cboPageLength->currentText() == "66" &&
                    !s.items(s.splf->cboPageLength).contains(QStringLiteral("-5"));
         }},
        {"Defaults False restores no destination",
         {{"Defaults", "False"}, {"Process", "Text file"}, {"From", "3"}},
         [](Loaded& s) {
             // With Defaults False, the stored Process and From are ignored: the placeholder and
             // *Start show.
             return s.splf->cboProcessType->currentText() == "Please select a destination..." &&
                    s.splf->txtFrom->text() == "*Start";
         }},
        {"Defaults True restores an offered destination and the range",
         {{"Defaults", "True"}, {"Process", "Text file"}, {"From", "3"}, {"To", "9"}},
         [](Loaded& s) {
             // With Defaults True, the destination and both page bounds are restored, and choosing
             // Text file makes fraText visible.
             return s.splf->cboProcessType->currentText() == "Text file" && s.splf->txtFrom->text() == "3" &&
                    s.splf->txtTo->text() == "9" && s.splf->visible(QStringLiteral("fraText"));
         }},
        {"a destination this PC does not offer",
         {{"Defaults", "True"}, {"Process", "Microsoft Excel"}},
         [](Loaded& s) { return s.splf->cboProcessType->currentText() == "Please select a destination..."; }},
    };
    // Each case builds its own Loaded, so no stored value or control state carries into the next
    // case.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Loaded s(c.values);
        EXPECT_TRUE(c.holds(s));
    }
}

// What the frame's close writes, the next load shows.
TEST(RememberedSettings, CloseFromTheFrameAndLoadAgain) {
    // Defaults True is stored so that the second load restores the process type and From page
    // written by the close.
    Loaded s(Values{{"Defaults", "True"}});
    // Remember Settings must be ticked for Form_Unload to write; NothingWrittenUnlessRemembering
    // shows that an unticked item writes nothing.
    s.t.ctx.mainWindow().itmSaveSettings->setChecked(true);
    frmSplf& f = *s.splf;
    // Values are entered as edit text, the way a user types them, and the reload must show them as
    // each list's current text.
    f.cboProcessType->setEditText(QStringLiteral("PDF document"));
    f.txtFrom->setText(QStringLiteral("2"));
    f.chkBlankLines->setChecked(true);
    f.chkORMinusSign->setChecked(false);
    f.optAddReplace[3]->setChecked(true);
    f.optParse[1]->setChecked(true);
    f.cboPageLength->setEditText(QStringLiteral("88"));
    f.cboPaperSize->setEditText(QStringLiteral("Letter"));
    f.optPageOrientation[1]->setChecked(true);
    f.chkPrtCtl->setChecked(true);
    f.optPrtCtlFormat[1]->setChecked(true);
    // Form_Unload writes the store; the chosen parse option goes under Parse1 as True.
    f.Form_Unload();
    EXPECT_EQ(s.t.setting(QStringLiteral("Page length")), "88");
    EXPECT_EQ(s.t.setting(QStringLiteral("Parse1")), "True");

    // A second frmSplf is built over the same windows, and Form_Load is called on it directly to
    // read what the close wrote.
    auto again = std::make_unique<frmSplf>(s.t.ctx.windows);
    again->Form_Load();
    EXPECT_EQ(again->cboProcessType->currentText(), "PDF document");
    EXPECT_EQ(again->txtFrom->text(), "2");
    EXPECT_TRUE(again->chkBlankLines->isChecked());
    EXPECT_FALSE(again->chkORMinusSign->isChecked());
    EXPECT_TRUE(again->optAddReplace[3]->isChecked());
    EXPECT_TRUE(again->optParse[1]->isChecked());
    EXPECT_EQ(again->cboPageLength->currentText(), "88");
    EXPECT_EQ(again->cboPaperSize->currentText(), "Letter");
    EXPECT_TRUE(again->optPageOrientation[1]->isChecked());
    EXPECT_TRUE(again->chkPrtCtl->isChecked());
    EXPECT_TRUE(again->optPrtCtlFormat[1]->isChecked());
}

// However the screen goes away, its options are remembered.
TEST(RememberedSettings, EveryWayTheScreenGoesAwayRemembersItsOptions) {
    // Three ways to dismiss the screen: the window's close, the Close button (cmdCancel) and the
    // Escape key. Each way must both hide the screen and write its options.
    const std::pair<const char*, std::function<void(frmSplf&)>> ways[] = {
        {"the close box", [](frmSplf& f) { f.close(); }},
        {"&Close", [](frmSplf& f) { f.cmdCancel->click(); }},
        {"Escape", [](frmSplf& f) { QTest::keyClick(&f, Qt::Key_Escape); }},
    };
    for (const auto& [how, goAway] : ways) {
        SCOPED_TRACE(how);
        // Page length is stored as 66, so finding 88 afterwards can only come from the dismissal
        // writing it.
        Loaded s(Values{{"Defaults", "True"}, {"Page length", "66"}});
        s.t.ctx.mainWindow().itmSaveSettings->setChecked(true);
        frmSplf& f = *s.splf;
        // The screen is shown first, so isHidden afterwards proves the dismissal actually hid it.
        f.show();
        f.cboPageLength->setEditText(QStringLiteral("88"));
        f.optParse[1]->setChecked(true);
        goAway(f);
        EXPECT_TRUE(f.isHidden());
        EXPECT_EQ(s.t.setting(QStringLiteral("Page length")), "88");
        EXPECT_EQ(s.t.setting(QStringLiteral("Parse1")), "True");
    }
}

// Unticked "Remember Settings", and any batch run, write nothing.
TEST(RememberedSettings, NothingWrittenUnlessRemembering) {
    // The false pass is an interactive run with Remember Settings unticked. The true pass ticks it
    // but sets batch mode. Neither may write.
    for (const bool batch : {false, true}) {
        Loaded s(Values{{"Page length", "88"}});
        s.t.ctx.mainWindow().itmSaveSettings->setChecked(batch);
        s.t.ctx.run.mode.gBatchMode = batch;
        s.splf->cboPageLength->setEditText(QStringLiteral("Variable"));
        s.splf->Form_Unload();
        // Page length keeps the stored 88. Process was never stored, and an absent key reads back
        // as None.
        EXPECT_EQ(s.t.setting(QStringLiteral("Page length")), "88") << batch;
        EXPECT_EQ(s.t.setting(QStringLiteral("Process")), "None") << batch;
    }
}
