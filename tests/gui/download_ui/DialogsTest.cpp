/*
 * Exercises the four save-as windows and the naming-options window through a fresh test context
 * per test. Modal showings call the presenter's onModal hook, so each test drives the dialog from
 * inside that hook and checks flags, settings and generated names after the call returns. Settings
 * are written with StoreSetting and read back with t.setting. BuildPcFileName on a sample row
 * shows what the naming options really produce, and the checks compare it with what the dialog
 * displays. Two helper subclasses count settings writes and record what Browse passes to the file
 * dialog.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QTest>

#include <functional>

#include "client/connection/WorkDirectory.h"
#include "client/download/PcFileName.h"
#include "client/download/ui/DownloadWindows.h"
#include "tests/support/TestSupport.h"
#include "tests/support/core/TransferTestSupport.h"

namespace {
using Kind = frmSaveAs::Kind;

// Reports a missing child by name through a non-fatal expectation, then returns whatever findChild
// gave, null included.
template <class T>
T* child(QWidget* w, const char* name) {
    T* c = w->findChild<T*>(QString::fromLatin1(name));
    EXPECT_NE(c, nullptr) << name;
    return c;
}

// Sizes the widget to its contents before grabbing, so the image shows the settled layout. The
// file takes the widget's object name inside the shared screenshot folder.
void screenshot(QWidget* w) {
    w->adjustSize();
    EXPECT_TRUE(w->grab().save(screenshotDir() + QLatin1Char('/') + w->objectName() + QStringLiteral(".png")));
}

// Remembered values in memory that count their writes.
class CountingStore : public MemorySettingsStore {
public:
    // Counts every save, including one that rewrites an unchanged value, so a test can prove a
    // dialog wrote nothing at all.
    void save(const QString& app, const QString& section, const QString& key, const QString& value) override {
        ++writes;
        MemorySettingsStore::save(app, section, key, value);
    }
    int writes = 0;
};

// Records what Browse hands to the file dialog.
class RecordingPresenter : public TestPresenter {
public:
    // Records each start path and filter in call order, then defers to the base presenter, which
    // still decides the answer returned.
    QString saveFileName(QWidget* parent, const QString& title, const QString& dir, const QString& filter) override {
        dirs << dir;
        filters << filter;
        return TestPresenter::saveFileName(parent, title, dir, filter);
    }
    QStringList dirs, filters;
};

// presenter is read from the context when the fixture is built. Tests that install a
// RecordingPresenter keep their own reference to it instead.
class DialogsTest : public ::testing::Test {
protected:
    TestContext t;
    TestPresenter* presenter = t.presenter;
};
}  // namespace

TEST_F(DialogsTest, TheFourSaveAsWindows) {
    // One row per save kind: object name, caption, file-dialog filter, message-box title, and the
    // pattern that Browse appends to its start path.
    const struct {
        Kind kind;
        const char *name, *caption, *filter, *messageTitle, *pattern;
    } cases[] = {
        {Kind::Text, "frmSave", "Save iSeries report as text file", "Text (*.txt)|*.txt|All files (*.*)|*.*",
         "Copy iSeries Spool File to PC Text File", "*.txt"},
        {Kind::Html, "frmSaveHtml", "Save iSeries report as HTML document", "Html (*.htm*)|*.htm*|All files (*.*)|*.*",
         "Copy iSeries Spool File to html document", "*.htm*"},
        {Kind::Xml, "frmSaveXml", "Save iSeries report as XML document", "xml (*.xml*)|*.xml*|All files (*.*)|*.*",
         "Copy iSeries Spool File to xml document", "*.xml*"},
        {Kind::Pdf, "frmPDF", "Save iSeries report as PDF document", "PDF (*.pdf)|*.pdf|All files (*.*)|*.*",
         "Copy iSeries Spool File to PDF document", "*.pdf"},
    };
    // After the move the services own the presenter; p keeps referring to that same object for the
    // recorded calls.
    auto recording = std::make_unique<RecordingPresenter>();
    RecordingPresenter& p = *recording;
    t.ctx.run.services.presenter = std::move(recording);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        frmSaveAs& d = SaveDialog(t.ctx.windows, c.kind);
        // Browse offers the window's own type first and proposes its pattern.
        d.cmdBrowse_Click();
        // Filters use description|pattern pairs, the window's own type first, then all files.
        EXPECT_EQ(p.filters.last(), QString::fromLatin1(c.filter));
        EXPECT_TRUE(p.dirs.last().endsWith(QString::fromLatin1(c.pattern)));
        // A blank name is refused with the window's own title.
        d.txtSave->setText(QStringLiteral("  "));
        // Two spaces count as blank, so the name is checked after trimming.
        t.boxes->expect(QStringLiteral("A file name must be specified."));
        d.OKButton_Click();
        EXPECT_EQ(t.boxes->shown().back().title, QString::fromLatin1(c.messageTitle));
        // Each window has its own flags.
        d.CancelButton_Click();
        // Cancelling one window sets only its own cancelled flag. The loop proves this by
        // expecting true for the matching kind and false for the other three.
        for (Kind other : {Kind::Text, Kind::Html, Kind::Xml, Kind::Pdf})
            EXPECT_EQ(SaveDialog(t.ctx.windows, other).cancelledFlag(), other == c.kind) << static_cast<int>(other);
        // Reset through the returned reference, so the next row sees only its own window
        // cancelled.
        d.cancelledFlag() = false;
        EXPECT_EQ(d.objectName(), QString::fromLatin1(c.name));
        EXPECT_EQ(d.windowTitle(), QString::fromLatin1(c.caption));
        EXPECT_EQ(child<QLabel>(&d, "Label1")->text(), QStringLiteral("File name:"));
        EXPECT_EQ(child<QPushButton>(&d, "cmdBrowse")->text(), QStringLiteral("..."));
        EXPECT_EQ(child<QPushButton>(&d, "OKButton")->text(), QStringLiteral("&Save"));
        EXPECT_EQ(child<QPushButton>(&d, "CancelButton")->text(), QStringLiteral("&Cancel"));
        EXPECT_EQ(child<QPushButton>(&d, "cmdOpenAll")->text(), QStringLiteral("Save &All"));
        EXPECT_NE(child<QLineEdit>(&d, "txtSave"), nullptr);
        EXPECT_EQ(QString::fromLatin1(frmSaveAs::textsOf(c.kind).filter), QString::fromLatin1(c.filter));
        // Asking again returns the same object, so state set through d persists across calls.
        EXPECT_EQ(&SaveDialog(t.ctx.windows, c.kind), &d);  // one instance, kept
    }
    // The flags are the context's own, which the driver and the settings file read.
    EXPECT_EQ(&SaveDialog(t.ctx.windows, Kind::Text).acceptedFlag(), &t.ctx.run.saveDialogs.text.accepted);
    EXPECT_EQ(&SaveDialog(t.ctx.windows, Kind::Html).saveAllFlag(), &t.ctx.run.saveDialogs.html.all);
    EXPECT_EQ(&SaveDialog(t.ctx.windows, Kind::Xml).cancelledFlag(), &t.ctx.run.saveDialogs.xml.cancelled);
    EXPECT_EQ(&SaveDialog(t.ctx.windows, Kind::Pdf).acceptedFlag(), &t.ctx.run.saveDialogs.pdf.accepted);
    screenshot(&SaveDialog(t.ctx.windows, Kind::Text));
}

TEST_F(DialogsTest, NamingOptionsCaptions) {
    frmFormat& f = NamingOptionsWindow(t.ctx.windows);
    // Object name and visible caption for each control; an ampersand in the real text only marks
    // the Alt letter.
    const std::pair<const char*, const char*> captions[] = {
        {"Frame2", "Local PC file naming options: "},
        {"chkFullName", "Generate PC file names using iSeries spool file attributes:"},
        {"Label3", "Generate the file name with this attribute placed first:"},
        {"optUseFileName", "Printer file name"},
        {"optUseJobName", "Job name"},
        {"optUseJobNumber", "Job number"},
        {"optUseUserName", "User name"},
        {"optUseDateandTime", "Date and time"},
        {"optUseUserData", "User data"},
        {"Label2", "Default directory for saving text, HTML and PDF files: "},
        {"Label1", "Change:"},
        {"cmdApply", "Apply"},
        {"cmdCancel", "Cancel"},
        {"cmdOK", "OK"},
    };
    // Group boxes carry their caption in title and other widgets in text. '&' is removed before
    // comparing, so "&Change:" matches "Change:".
    for (const auto& [name, caption] : captions) {
        QWidget* w = f.findChild<QWidget*>(QString::fromLatin1(name));
        ASSERT_NE(w, nullptr) << name;
        const QString text = w->property(w->inherits("QGroupBox") ? "title" : "text").toString();
        // The text as shown; each control the user reaches has its Alt letter.
        EXPECT_EQ(QString(text).remove(QLatin1Char('&')), QString::fromLatin1(caption)) << name;
        // Group boxes and Label3 are exempt. Every other listed control must contain '&' so that
        // it can be reached by keyboard.
        if (!w->inherits("QGroupBox") && QLatin1String(name) != QLatin1String("Label3")) {
            EXPECT_TRUE(text.contains(QLatin1Char('&'))) << name << " has no Alt letter";
        }
    }
    // The buddies make each label's Alt letter move focus to its field: Label1 to the drive
    // selector, Label2 to the path box.
    EXPECT_EQ(f.Label1->buddy(), static_cast<QWidget*>(f.drvSavePath));
    EXPECT_EQ(f.Label2->buddy(), static_cast<QWidget*>(f.txtSavePath));
    EXPECT_EQ(f.chkFullName->toolTip(),
              QStringLiteral("Specify whether AS/400 spool file attributes are to be used for local PC file names."));
    for (const char* name : {"txtSavePath", "drvSavePath", "dirSavePath"})
        EXPECT_NE(f.findChild<QWidget*>(QString::fromLatin1(name)), nullptr) << name;
    // The six options are one group.
    f.optUseJobNumber->click();
    f.optUseDateandTime->click();
    int selected = 0;
    for (QRadioButton* b : {f.optUseFileName, f.optUseJobName, f.optUseJobNumber, f.optUseUserName, f.optUseDateandTime,
                            f.optUseUserData})
        selected += b->isChecked();
    EXPECT_EQ(selected, 1);
    EXPECT_TRUE(f.optUseDateandTime->isChecked());
}

TEST_F(DialogsTest, SaveAcceptsANameAndRefusesBlanks) {
    frmSaveAs& d = SaveDialog(t.ctx.windows, Kind::Html);
    int presses = 0;
    // Runs inside the modal showing. The first OK, with a blank name, is refused and the window
    // stays; the second, with a real path, accepts.
    presenter->onModal = [&](QWidget*) {
        d.txtSave->setText(QStringLiteral("   "));
        child<QPushButton>(&d, "OKButton")->click();  // refused: the window stays
        ++presses;
        d.txtSave->setText(QStringLiteral("/tmp/r.htm"));
        child<QPushButton>(&d, "OKButton")->click();
    };
    t.boxes->expect(QStringLiteral("A file name must be specified."));
    d.showModal();
    // A count of 1 shows that the first click returned normally and the hook went on to the
    // second.
    EXPECT_EQ(presses, 1);
    EXPECT_EQ(t.boxes->shown().back().title, QStringLiteral("Copy iSeries Spool File to html document"));
    EXPECT_EQ(t.boxes->shown().back().icon, MsgIcon::Exclamation);
    EXPECT_TRUE(t.ctx.run.saveDialogs.html.accepted);
    EXPECT_FALSE(t.ctx.run.saveDialogs.html.cancelled);
    // True because acceptance came from a click during the modal showing, unlike the save-all
    // acceptance tested below.
    EXPECT_TRUE(d.chosenByUser());
}

// A long path is shown whole, folder and name; the window grows no wider than
// the screen for one longer still, whose whole shows in the tooltip.
TEST_F(DialogsTest, ALongNameIsShownWhole) {
    frmSaveAs& d = SaveDialog(t.ctx.windows, Kind::Text);
    // Longer than the box of old (420 pixels), shorter than the test screen.
    const QString fits = QStringLiteral("/home/jsmith/Reports/2024/QSYSPRT PAYROLL JSMITH 123456 2024-06-30.txt");
    // Forty repeats of a 26-character segment make a path of over a thousand characters, far wider
    // than any screen.
    const QString tooLong = QStringLiteral("/") + QStringLiteral("a folder with a long name/").repeated(40) + "r.txt";
    for (const QString& name : {fits, tooLong}) {
        d.txtSave->setText(name);
        presenter->onModal = [&](QWidget*) {
            // Lets the relayout caused by the new text happen before anything is measured.
            QApplication::processEvents();
            const QRect screen = d.screen()->availableGeometry();
            const int room = d.txtSave->contentsRect().width() - 4;  // QLineEdit keeps 2 pixels each side
            if (name == fits) {
                // The shorter path's pixel width must fit inside the box's text area, so the box
                // must have widened to show it whole.
                EXPECT_LE(d.txtSave->fontMetrics().horizontalAdvance(name), room);
            } else {
                // The longer path cannot fit, so the window must instead stop at the available
                // screen width.
                EXPECT_LE(d.frameGeometry().width(), screen.width());
            }
            // Both cases put the whole path in the tooltip, so even a clipped one can be read.
            EXPECT_EQ(d.txtSave->toolTip(), name);
            d.OKButton->click();
        };
        d.showModal();
        // Accepting leaves the text exactly as set, not shortened for display.
        EXPECT_EQ(d.txtSave->text(), name);
    }
}

TEST_F(DialogsTest, SaveAllAcceptsTheLaterWindowsAtOnce) {
    frmSaveAs& d = SaveDialog(t.ctx.windows, Kind::Text);
    d.txtSave->setText(QString());
    presenter->onModal = [&](QWidget*) {
        d.cmdOpenAll_Click();  // empty name: the message, the window stays, save-all stays set
        EXPECT_TRUE(t.ctx.run.saveDialogs.text.all);
        d.txtSave->setText(QStringLiteral("/tmp/a.txt"));
        d.cmdOpenAll_Click();
    };
    t.boxes->expect(QStringLiteral("A file name must be specified."));
    d.showModal();
    // Only one modal showing reached the presenter during this call; the second Save All both
    // accepted and set the flag.
    EXPECT_EQ(presenter->shownNames().size(), 1u);
    EXPECT_TRUE(d.chosenByUser());
    d.showModal();  // accepted without waiting
    EXPECT_EQ(presenter->shownNames().size(), 1u);
    // The second acceptance came from the save-all flag rather than the user, so chosenByUser is
    // false and no showing was recorded.
    EXPECT_FALSE(d.chosenByUser());
    EXPECT_TRUE(t.ctx.run.saveDialogs.text.accepted);
}

TEST_F(DialogsTest, CancelAndEscapeClearTheFlags) {
    frmSaveAs& d = SaveDialog(t.ctx.windows, Kind::Pdf);
    for (bool escape : {false, true}) {
        // Cleared each round, so the check below cannot pass on the previous round's value.
        t.ctx.run.saveDialogs.pdf.cancelled = false;
        presenter->onModal = [&](QWidget*) {
            t.ctx.run.saveDialogs.pdf.all = true;  // set in an earlier report of the run
            if (escape) {
                // Escape is delivered to the dialog itself and must act exactly like the Cancel
                // button.
                QKeyEvent esc(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
                QCoreApplication::sendEvent(&d, &esc);
            } else
                child<QPushButton>(&d, "CancelButton")->click();
        };
        d.showModal();
        EXPECT_TRUE(t.ctx.run.saveDialogs.pdf.cancelled) << escape;
        EXPECT_FALSE(t.ctx.run.saveDialogs.pdf.accepted) << escape;
        // Cancel must also drop a save-all set earlier in the run, whichever way it was triggered.
        EXPECT_FALSE(t.ctx.run.saveDialogs.pdf.all) << escape;
    }
}

TEST_F(DialogsTest, BrowseStartsInTheRememberedOrTemporaryFolderAndKeepsTheChoice) {
    auto recording = std::make_unique<RecordingPresenter>();
    RecordingPresenter& p = *recording;
    t.ctx.run.services.presenter = std::move(recording);
    frmSaveAs& d = SaveDialog(t.ctx.windows, Kind::Text);
    p.fileAnswers << QStringLiteral("/data/reports/june.txt");
    d.cmdBrowse_Click();
    // With no remembered folder, the start path is the system temporary folder with the pattern
    // appended directly, with no separator added.
    EXPECT_EQ(p.dirs.last(), SystemTempFolder(t.ctx.run.services) + QStringLiteral("*.txt"));
    EXPECT_EQ(p.filters.last(), QStringLiteral("Text (*.txt)|*.txt|All files (*.*)|*.*"));
    EXPECT_EQ(d.txtSave->text(), QStringLiteral("/data/reports/june.txt"));
    d.cmdBrowse_Click();  // no answer left: the user cancels
    // The second Browse starts at the file chosen by the first, and a cancelled dialog leaves the
    // text box unchanged.
    EXPECT_EQ(p.dirs.last(), QStringLiteral("/data/reports/june.txt"));
    EXPECT_EQ(d.txtSave->text(), QStringLiteral("/data/reports/june.txt"));

    StoreSetting(t.ctx.run.services, QStringLiteral("Save dir PDF"), QStringLiteral("/srv/pdf"));
    SaveDialog(t.ctx.windows, Kind::Pdf).cmdBrowse_Click();
    EXPECT_EQ(p.dirs.last(), QStringLiteral("/srv/pdf/*.pdf"));
}

// The first opening shows what the names do now: long names that begin with
// the printer file's name. Enter is OK, and OK with nothing changed changes
// neither the names nor the names remembered for the save dialogs.
TEST_F(DialogsTest, NamingOptionsFirstOpeningShowsTheNamesAsTheyAre) {
    StoreSetting(t.ctx.run.services, QStringLiteral("FullName"), QStringLiteral("1"));
    StoreSetting(t.ctx.run.services, QStringLiteral("Save Path"), t.dir.path());
    StoreSetting(t.ctx.run.services, QStringLiteral("Text file"), QStringLiteral("old.txt"));
    SaveDialog(t.ctx.windows, Kind::Text).txtSave->setText(QStringLiteral("old.txt"));
    // Baseline name with long names on, compared again after OK to prove the naming did not
    // change.
    const QString before = BuildPcFileName(t.ctx.run.services, t.ctx.run.download, QString(), SampleRow(), true);
    EXPECT_TRUE(before.startsWith(QStringLiteral("QSYSPRT QPADEV0001"))) << before.toStdString();
    auto store = std::make_unique<CountingStore>();
    CountingStore* counted = store.get();
    // The counting store is seeded with the current values before it replaces the settings, so the
    // dialog reads the same values and only its own writes count.
    for (const char* key : {"FullName", "Save Path", "Text file"})
        store->save(QStringLiteral("iSeries Spoolwright"), QStringLiteral("Settings"), QString::fromLatin1(key),
                    t.setting(QString::fromLatin1(key)));
    t.ctx.run.services.settings = std::move(store);
    // The seeding writes are already counted; any increase from here on is the dialog's.
    const int writes = counted->writes;

    bool shown = false;
    // Runs while the dialog is modal. It checks the initial state, then presses Enter in the path
    // field, which must act as OK and hide the dialog.
    presenter->onModal = [&](QWidget* w) {
        auto* f = static_cast<frmFormat*>(w);
        shown = true;
        EXPECT_EQ(f->windowTitle(), QStringLiteral("Naming Options"));
        EXPECT_TRUE(f->chkFullName->isChecked());
        EXPECT_TRUE(f->optUseFileName->isChecked());
        for (QRadioButton* b :
             {f->optUseJobName, f->optUseJobNumber, f->optUseUserName, f->optUseDateandTime, f->optUseUserData})
            EXPECT_FALSE(b->isChecked()) << b->objectName().toStdString();
        EXPECT_EQ(f->txtSavePath->text(), QDir::toNativeSeparators(t.dir.path()));
        screenshot(f);
        // A real key press needs a shown, active window; the check fails if activation takes
        // longer than five seconds.
        f->show();
        QApplication::setActiveWindow(f);
        EXPECT_TRUE(QTest::qWaitForWindowActive(f, 5000));
        f->txtSavePath->setFocus();
        QTest::keyClick(f->txtSavePath, Qt::Key_Return);
        EXPECT_FALSE(f->isVisible()) << "Enter is OK";
    };
    ShowNamingOptions(t.ctx.windows);
    EXPECT_TRUE(shown);
    // Not even an unchanged value may be rewritten.
    EXPECT_EQ(counted->writes, writes) << "OK with nothing changed stored something";
    // The attribute keys read None rather than the True/False that a stored choice writes, so OK
    // stored none of them.
    for (const char* key : {"Use file name", "Use job name", "Use user data"})
        EXPECT_EQ(t.setting(QString::fromLatin1(key)), QStringLiteral("None")) << key;
    // The remembered text file name survives, both stored and in the save window. A changed naming
    // option clears it, as the Apply test shows.
    EXPECT_EQ(t.setting(QStringLiteral("Text file")), QStringLiteral("old.txt"));
    EXPECT_EQ(SaveDialog(t.ctx.windows, Kind::Text).txtSave->text(), QStringLiteral("old.txt"));
    EXPECT_EQ(BuildPcFileName(t.ctx.run.services, t.ctx.run.download, QString(), SampleRow(), true), before);
    // OK still rebuilds the work directory under Save Path/Default, even though nothing was
    // stored.
    EXPECT_EQ(QFileInfo(t.ctx.run.connection.gWorkDir).path(), t.dir.path() + QStringLiteral("/Default"));
}

// Each stored order opens as the names use it, and a change made with the
// keys a user presses (an Alt letter, then Enter) is what the names do next.
TEST_F(DialogsTest, NamingOptionsOpenOnTheOrderTheNamesUseAndTheKeysChangeIt) {
    StoreSetting(t.ctx.run.services, QStringLiteral("FullName"), QStringLiteral("1"));
    StoreSetting(t.ctx.run.services, QStringLiteral("Save Path"), t.dir.path());
    // Each row gives settings to store after all six keys are reset, the radio button expected
    // checked, and how the generated name must begin.
    const struct {
        std::vector<std::pair<const char*, const char*>> stored;
        const char* shown;
        const char* nameBegins;
    } cases[] = {
        {{}, "optUseFileName", "QSYSPRT QPADEV0001"},
        {{{"Use job name", "True"}}, "optUseJobName", "QPADEV0001 QSYSPRT"},
        // Two made: the later of the names' order wins, in the names and here.
        {{{"Use job name", "True"}, {"Use date and time", "True"}}, "optUseDateandTime", "2024-01-31"},
        {{{"Use user name", "True"}, {"Use file name", "False"}}, "optUseUserName", "JSMITH QSYSPRT"},
        // Written by hand: "true" makes no choice, for the names nor here.
        {{{"Use user name", "true"}}, "optUseFileName", "QSYSPRT QPADEV0001"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.shown);
        // Reset first, so that no row inherits choices from the row before.
        for (const char* key :
             {"Use file name", "Use job name", "Use job number", "Use user name", "Use date and time", "Use user data"})
            StoreSetting(t.ctx.run.services, QString::fromLatin1(key), QStringLiteral("None"));
        for (const auto& [k, v] : c.stored)
            StoreSetting(t.ctx.run.services, QString::fromLatin1(k), QString::fromLatin1(v));
        // The generated name and the dialog are checked against the same stored values, so both
        // must interpret them alike.
        EXPECT_TRUE(BuildPcFileName(t.ctx.run.services, t.ctx.run.download, QString(), SampleRow(), true)
                        .startsWith(QLatin1String(c.nameBegins)));
        frmFormat& f = NamingOptionsWindow(t.ctx.windows);
        // Form_Load is called explicitly because the window instance is kept between rows and must
        // re-read the settings.
        f.Form_Load();
        for (QRadioButton* b : f.findChildren<QRadioButton*>())
            EXPECT_EQ(b->isChecked(), b->objectName() == QLatin1String(c.shown)) << b->objectName().toStdString();
    }
    frmFormat& f = NamingOptionsWindow(t.ctx.windows);
    f.show();
    QApplication::setActiveWindow(&f);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&f, 5000));
    QTest::keyClick(&f, Qt::Key_M, Qt::AltModifier);  // "Job nu&mber"
    QTest::qWait(250);                                // a button's Alt letter clicks it after its press shows
    EXPECT_TRUE(f.optUseJobNumber->isChecked());
    EXPECT_FALSE(f.optUseUserName->isChecked());
    // Enter goes to whatever holds focus after the Alt letter, or to the dialog if nothing has
    // focus.
    QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : &f, Qt::Key_Return);
    EXPECT_FALSE(f.isVisible());
    // The job number now leads the generated name, so the keyboard change was stored and OK closed
    // the dialog.
    EXPECT_TRUE(BuildPcFileName(t.ctx.run.services, t.ctx.run.download, QString(), SampleRow(), true)
                    .startsWith(QStringLiteral("004711 QSYSPRT")));
}

// Values written by hand: the dialog shows what the names make of them
// ("FullName" " 1" and "Use job name" "true" make none of their choices:
// short names, the printer file's name first), and OK stores nothing over
// them when nothing was changed (the remembered names stay).
TEST_F(DialogsTest, NamingOptionsReadValuesWrittenByHand) {
    StoreSetting(t.ctx.run.services, QStringLiteral("Save Path"), t.dir.path());
    // Stray spaces, lower case and digits. The checks below show that none of these counts as a
    // choice or turns on long names.
    for (const auto& [k, v] : {std::pair{"FullName", " 1"},
                               {"Use file name", "false"},
                               {"Use job name", "true"},
                               {"Use job number", "0"},
                               {"Use user name", "FALSE"},
                               {"Use date and time", " False"},
                               {"Use user data", "False "}})
        StoreSetting(t.ctx.run.services, QString::fromLatin1(k), QString::fromLatin1(v));
    StoreSetting(t.ctx.run.services, QStringLiteral("Text file"), QStringLiteral("keep.txt"));
    const QString before = BuildPcFileName(t.ctx.run.services, t.ctx.run.download, QString(), SampleRow(), true);
    // With long names off, the name begins with the fixed prefix instead of any attribute.
    EXPECT_TRUE(before.startsWith(QStringLiteral("Spwrt"))) << before.toStdString();
    frmFormat& f = NamingOptionsWindow(t.ctx.windows);
    EXPECT_FALSE(f.chkFullName->isChecked());
    EXPECT_TRUE(f.optUseFileName->isChecked());
    for (QRadioButton* b :
         {f.optUseJobName, f.optUseJobNumber, f.optUseUserName, f.optUseDateandTime, f.optUseUserData})
        EXPECT_FALSE(b->isChecked()) << b->objectName().toStdString();
    // OK with nothing changed must leave each hand-written value exactly as written, not
    // normalised.
    f.cmdOK_Click();
    EXPECT_EQ(t.setting(QStringLiteral("Text file")), QStringLiteral("keep.txt"));
    EXPECT_EQ(t.setting(QStringLiteral("FullName")), QStringLiteral(" 1"));
    EXPECT_EQ(t.setting(QStringLiteral("Use job name")), QStringLiteral("true"));
    EXPECT_EQ(t.setting(QStringLiteral("Use job number")), QStringLiteral("0"));
    EXPECT_EQ(BuildPcFileName(t.ctx.run.services, t.ctx.run.download, QString(), SampleRow(), true), before);

    // A full-name box written "0 " is clear.
    StoreSetting(t.ctx.run.services, QStringLiteral("FullName"), QStringLiteral("0 "));
    // Re-read explicitly after the setting changes, because the window instance is kept.
    f.Form_Load();
    EXPECT_FALSE(f.chkFullName->isChecked());
}

// A "FullName" written by hand as a number the names do not take for long
// names ("3", "-1") makes short names; the dialog opened from the menus shows
// it so, and OK with nothing changed leaves the names as they were.
TEST_F(DialogsTest, NamingOptionsFromTheMenusKeepAHandWrittenFullName) {
    StoreSetting(t.ctx.run.services, QStringLiteral("Save Path"), t.dir.path());
    // Numbers other than 1 that the name builder treats as short names.
    for (const char* value : {"3", "-1", "9"}) {
        SCOPED_TRACE(value);
        StoreSetting(t.ctx.run.services, QStringLiteral("FullName"), QString::fromLatin1(value));
        const QString before = BuildPcFileName(t.ctx.run.services, t.ctx.run.download, QString(), SampleRow(), true);
        EXPECT_TRUE(before.startsWith(QStringLiteral("Spwrt"))) << before.toStdString();
        presenter->onModal = [&](QWidget* w) {
            auto* f = static_cast<frmFormat*>(w);
            EXPECT_FALSE(f->chkFullName->isChecked()) << "shown as long names the names do not make";
            f->cmdOK_Click();
        };
        ShowNamingOptions(t.ctx.windows);
        // The value stays as written rather than being rewritten to a canonical one.
        EXPECT_EQ(t.setting(QStringLiteral("FullName")), QString::fromLatin1(value));
        EXPECT_EQ(BuildPcFileName(t.ctx.run.services, t.ctx.run.download, QString(), SampleRow(), true), before);
    }
}

// Enter on a button the user has reached with Tab presses that button: on
// "Cancel" the change is dropped, as a click on it drops it. In a field it is OK.
TEST_F(DialogsTest, NamingOptionsEnterPressesTheFocusedButtonElseOK) {
    StoreSetting(t.ctx.run.services, QStringLiteral("FullName"), QStringLiteral("1"));
    StoreSetting(t.ctx.run.services, QStringLiteral("Save Path"), t.dir.path());
    const QString before = BuildPcFileName(t.ctx.run.services, t.ctx.run.download, QString(), SampleRow(), true);
    // The user picks an attribute, then presses Enter where `enter` puts the focus.
    auto openAndPressEnter = [&](QRadioButton* frmFormat::*choice, const std::function<QWidget*(frmFormat*)>& enter) {
        presenter->onModal = [&](QWidget* w) {
            auto* f = static_cast<frmFormat*>(w);
            f->show();
            QApplication::setActiveWindow(f);
            EXPECT_TRUE(QTest::qWaitForWindowActive(f, 5000));
            (f->*choice)->click();
            QTest::keyClick(enter(f), Qt::Key_Return);
            EXPECT_FALSE(f->isVisible());
        };
        ShowNamingOptions(t.ctx.windows);
    };
    // Tab focus on Cancel means Enter presses Cancel, so the picked job-name choice is dropped.
    openAndPressEnter(&frmFormat::optUseJobName, [](frmFormat* f) {
        f->cmdCancel->setFocus(Qt::TabFocusReason);
        return f->cmdCancel;
    });
    // The key stays as it was, so the picked choice was never written.
    EXPECT_EQ(t.setting(QStringLiteral("Use job name")), QStringLiteral("None"));
    EXPECT_EQ(BuildPcFileName(t.ctx.run.services, t.ctx.run.download, QString(), SampleRow(), true), before);

    // After a click on Apply, Enter in a field is OK again.
    openAndPressEnter(&frmFormat::optUseUserName, [](frmFormat* f) {
        // A mouse click on Apply stores the change and keeps the dialog open. Focus then goes to a
        // field, where Enter is OK.
        QTest::mouseClick(f->cmdApply, Qt::LeftButton);
        EXPECT_TRUE(f->isVisible());
        f->txtSavePath->setFocus(Qt::MouseFocusReason);
        return f->txtSavePath;
    });
    // User name now leads the name, so the applied choice was kept and OK closed the dialog.
    EXPECT_TRUE(BuildPcFileName(t.ctx.run.services, t.ctx.run.download, QString(), SampleRow(), true)
                    .startsWith(QStringLiteral("JSMITH QSYSPRT")));
}
TEST_F(DialogsTest, TheCheckBoxEnablesTheAttributeChoice) {
    frmFormat& f = NamingOptionsWindow(t.ctx.windows);
    // Both directions are checked, so that enabling is shown to follow the box and not merely to
    // start in one state.
    f.chkFullName->setChecked(false);
    for (QRadioButton* b : {f.optUseFileName, f.optUseUserData}) EXPECT_FALSE(b->isEnabled());
    EXPECT_FALSE(f.Label3->isEnabled());
    f.chkFullName->setChecked(true);
    EXPECT_TRUE(f.optUseJobNumber->isEnabled());
    EXPECT_TRUE(f.Label3->isEnabled());
}

TEST_F(DialogsTest, ApplyStoresOnlyWhatChangedAndAlwaysRebuildsTheWorkDirectory) {
    auto store = std::make_unique<CountingStore>();
    CountingStore* counted = store.get();
    t.ctx.run.services.settings = std::move(store);
    StoreSetting(t.ctx.run.services, QStringLiteral("Save Path"), t.dir.path());
    frmFormat& f = NamingOptionsWindow(t.ctx.windows);
    // Sets and applies the file-name option once, so that the following Apply has nothing new to
    // store.
    f.setOption(f.optUseFileName, true);
    f.cmdApply_Click();
    // A remembered name that a changed naming option would clear.
    StoreSetting(t.ctx.run.services, QStringLiteral("Text file"), QStringLiteral("keep.txt"));
    // Emptied so that the check below can show Apply rebuilt it.
    t.ctx.run.connection.gWorkDir.clear();
    const int before = counted->writes;
    f.cmdApply_Click();
    // Same write count: an Apply with no changes writes nothing, yet it still rebuilds the work
    // directory.
    EXPECT_EQ(counted->writes, before);
    EXPECT_EQ(t.setting(QStringLiteral("Text file")), QStringLiteral("keep.txt"));
    EXPECT_EQ(QFileInfo(t.ctx.run.connection.gWorkDir).path(), t.dir.path() + QStringLiteral("/Default"));

    // Another attribute first: both changed values are stored, the names cleared.
    child<QRadioButton>(&f, "optUseJobName")->click();
    EXPECT_FALSE(f.optUseFileName->isChecked());
    f.cmdApply_Click();
    EXPECT_EQ(t.setting(QStringLiteral("Use job name")), QStringLiteral("True"));
    EXPECT_EQ(t.setting(QStringLiteral("Use file name")), QStringLiteral("False"));
    // A change in naming empties the remembered text file name.
    EXPECT_EQ(t.setting(QStringLiteral("Text file")), QString());
    EXPECT_TRUE(BuildPcFileName(t.ctx.run.services, t.ctx.run.download, QString(), SampleRow(), true)
                    .startsWith(QStringLiteral("QPADEV0001 QSYSPRT")));

    // A typed path is stored as typed; an empty one becomes the temporary folder.
    QDir().mkpath(t.dir.path() + QStringLiteral("/typed"));
    f.txtSavePath->setText(t.dir.path() + QStringLiteral("/typed"));
    f.cmdApply_Click();
    EXPECT_EQ(t.setting(QStringLiteral("Save Path")), t.dir.path() + QStringLiteral("/typed"));
    f.txtSavePath->clear();
    f.cmdOK_Click();
    // An empty path is stored as the system temporary folder when OK is pressed.
    EXPECT_EQ(t.setting(QStringLiteral("Save Path")), SystemTempFolder(t.ctx.run.services));
}

// A folder the work folder may not be in is refused with the message, not
// stored, and the work folder stays where it was, with its files.
TEST_F(DialogsTest, ARefusedFolderIsShownAndTheEarlierWorkFolderStays) {
    StoreSetting(t.ctx.run.services, QStringLiteral("Save Path"), t.dir.path());
    frmFormat& f = NamingOptionsWindow(t.ctx.windows);
    f.cmdApply_Click();
    // The work folder built from Save Path; the file written into it must survive every refusal
    // below.
    const QString work = t.ctx.run.connection.gWorkDir;
    ASSERT_EQ(QFileInfo(work).path(), t.dir.path() + QStringLiteral("/Default"));
    WriteFileBytes(work + QStringLiteral("/Spwrt.txt"), "EARLIER REPORT\r\n");

    const QString shared = t.dir.path() + QStringLiteral("/shared");
    QDir().mkpath(shared + QStringLiteral("/Default"));
    // The refused cases: a Default folder given the permissions of the case labelled "open to
    // all", a Default that is a link, a plain file used as Save Path, and a path whose parent does
    // not exist.
    QFile::setPermissions(shared + QStringLiteral("/Default"), QFileDevice::Permissions(0x7777));
    const QString linked = t.dir.path() + QStringLiteral("/linked");
    QDir().mkpath(linked);
    // The link points at the current work folder, so accepting it would make the new work folder
    // share the earlier files.
    ASSERT_TRUE(QFile::link(work, linked + QStringLiteral("/Default")));
    const QString file = t.dir.path() + QStringLiteral("/a file");
    WriteFileBytes(file, "NOT A FOLDER\r\n");
    const struct {
        const char* what;
        QString savePath;
    } cases[] = {
        {"open to all", shared},
        {"a link", linked},
        {"cannot be made", file},
        // A typing error, a disk not mounted: no folders are made for it.
        {"not there", t.dir.path() + QStringLiteral("/unmounted/reports")},
    };
    f.show();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        f.txtSavePath->setText(c.savePath);
        // The message names Save Path with /Default appended, for example ".../shared/Default".
        t.boxes->expect(QStringLiteral("Directory ") + c.savePath +
                        QStringLiteral("/Default not found.  Please specify a valid directory."));
        f.cmdOK_Click();
        EXPECT_TRUE(t.boxes->done());
        EXPECT_EQ(t.boxes->shown().back().title, QStringLiteral("iSeries Spoolwright"));
        EXPECT_TRUE(f.isVisible());  // open for another choice
        // On a refusal, neither the work folder nor the stored Save Path moves.
        EXPECT_EQ(t.ctx.run.connection.gWorkDir, work);
        EXPECT_EQ(t.setting(QStringLiteral("Save Path")), t.dir.path());
    }
    EXPECT_EQ(ReadFileBytes(work + QStringLiteral("/Spwrt.txt")), "EARLIER REPORT\r\n");
    EXPECT_EQ(ReadFileBytes(file), "NOT A FOLDER\r\n");
    // No folders were created for the missing path.
    EXPECT_FALSE(QFileInfo::exists(t.dir.path() + QStringLiteral("/unmounted")));

    // A fit folder is taken as before.
    QDir().mkpath(t.dir.path() + QStringLiteral("/mine"));
    f.txtSavePath->setText(t.dir.path() + QStringLiteral("/mine"));
    f.cmdOK_Click();
    EXPECT_FALSE(f.isVisible());
    // An acceptable folder gets its Default subfolder as the work folder, and the typed path is
    // stored.
    EXPECT_EQ(QFileInfo(t.ctx.run.connection.gWorkDir).path(), t.dir.path() + QStringLiteral("/mine/Default"));
    EXPECT_EQ(t.setting(QStringLiteral("Save Path")), t.dir.path() + QStringLiteral("/mine"));
}

TEST_F(DialogsTest, CancelStoresNothingAndTheNextOpeningShowsTheStoredChoices) {
    // Short names with date and time as the stored choice; the dialog opened from the menus then
    // changes both and cancels.
    StoreSetting(t.ctx.run.services, QStringLiteral("FullName"), QStringLiteral("0"));
    for (const char* key : {"Use file name", "Use job name", "Use job number", "Use user name", "Use user data"})
        StoreSetting(t.ctx.run.services, QString::fromLatin1(key), QStringLiteral("False"));
    StoreSetting(t.ctx.run.services, QStringLiteral("Use date and time"), QStringLiteral("True"));
    presenter->onModal = [&](QWidget* w) {
        auto* f = static_cast<frmFormat*>(w);
        EXPECT_FALSE(f->chkFullName->isChecked());  // from "FullName" "0"
        f->chkFullName->setChecked(true);
        f->setOption(f->optUseJobName, true);
        child<QPushButton>(f, "cmdCancel")->click();
    };
    ShowNamingOptions(t.ctx.windows);
    EXPECT_EQ(t.setting(QStringLiteral("FullName")), QStringLiteral("0"));
    EXPECT_EQ(t.setting(QStringLiteral("Use job name")), QStringLiteral("False"));
    // A later opening reloads from the stored settings, not from the on-screen state that was
    // cancelled.
    frmFormat& again = NamingOptionsWindow(t.ctx.windows);
    EXPECT_FALSE(again.chkFullName->isChecked());
    EXPECT_TRUE(again.optUseDateandTime->isChecked());
    EXPECT_FALSE(again.optUseJobName->isChecked());
}
