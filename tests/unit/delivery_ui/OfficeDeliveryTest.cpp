/*
 * Runs each office delivery procedure end to end, from a scripted host through a recording
 * automation layer. Each test then checks the logged calls, the status line, the boxes shown and
 * the files left behind. The fixture feeds a report of two-line pages and runs the chosen
 * procedure through the screen's WindowOfficeMail. It passes the result through TellingFailure, so
 * a failure is shown as a box before run returns. calls() trims the log to the meaningful steps
 * and writes the work and output folders as fixed placeholders, so expectations do not depend on
 * the temporary directory. The cases cover Excel, Word by automation and by DDE, 1-2-3 and
 * WordPro, including refused saves, a missing folder, a silent host, and when a held program is
 * let go.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QLineEdit>

#include "client/control/ScreenOptions.h"
#include "client/delivery/DeliveryState.h"
#include "client/delivery/OfficeDelivery.h"
#include "client/delivery/ui/frmMacro.h"
#include "client/download/RunWindows.h"
#include "client/download/ui/DownloadWindows.h"
#include "platform/DesktopAutomation.h"
#include "platform/OfficeAutomation.h"
#include "standins/OfficeStandIns.h"
#include "tests/support/OfficeFiles.h"
#include "tests/support/TestSupport.h"
#include "tests/support/core/ScriptedHost.h"
#include "tests/support/core/TransferTestSupport.h"

using Record = SpoolReplies::Record;

namespace {
// A report of `pages` pages of two lines each.
std::vector<Record> pagesReport(int pages) {
    std::vector<Record> r;
    for (int p = 1; p <= pages; ++p) {
        // Page p gives two records, "PAGE p" and then "LINE OF PAGE p", so a report of n pages has
        // 2n records. The worksheet test counts its rows on that.
        r.push_back({"001", ' ', "PAGE " + std::to_string(p)});
        r.push_back({"   ", '1', "LINE OF PAGE " + std::to_string(p)});
    }
    return r;
}

// Fields are built in declaration order from t, so t must come first. Every test gets a fresh
// context, host, screen and recording.
class OfficeDeliveryTest : public ::testing::Test {
public:
    TestContext t;
    std::shared_ptr<ScriptedHost> host = UseScriptedHost(t.ctx.run);
    PlainSplfScreen& screen = TextFileScreen(t.ctx);
    RecordingAutomation& office = *t.automation;
    QString out = t.dir.path() + QStringLiteral("/out");

    void SetUp() override {
        // The run gets its own work folder and out becomes the save path, so the report's text
        // lands under <work> and the saved documents under <out>. Neither path is a prefix of the
        // other, so calls() can replace both without mixing them up. Both office programs are
        // marked found, and the page length is Variable.
        t.ctx.run.connection.gWorkDir = t.dir.path() + QStringLiteral("/work");
        QDir().mkpath(t.ctx.run.connection.gWorkDir);
        QDir().mkpath(out);
        StoreSetting(t.ctx.run.services, QStringLiteral("Save Path"), out);
        t.ctx.run.targets.found({.excelVersion = QStringLiteral("16"), .wordVersion = QStringLiteral("16")});
        screen.setText(ScreenText::PageLength, QStringLiteral("Variable"));
    }
    // An office procedure as the screen runs it (with what its windows hold for it).
    using Proc = ReportDelivery;
    // Re-declares deliver and the constructors as public members, so a test can call a procedure
    // the way the screen does, with the screen's windows.
    struct ScreenPrograms : WindowOfficeMail {
        using WindowOfficeMail::deliver;
        using WindowOfficeMail::WindowOfficeMail;
    } programs{t.ctx.windows};
    ReportResult run(Proc proc, const DownloadOptions& options, DownloadProgress& progress, const SpoolFileRow& row) {
        const std::pair<Proc, Destination> rows[] = {{ProcExcel, Destination::MicrosoftExcel},
                                                     {ProcWord_8, Destination::MicrosoftWord},
                                                     {ProcWord_6, Destination::MicrosoftWord695},
                                                     {ProcLotus123, Destination::Lotus123},
                                                     {ProcWordPro, Destination::LotusWordPro}};
        // A procedure that matches no row runs as Excel. The job's process type follows the chosen
        // destination.
        Destination destination = Destination::MicrosoftExcel;
        for (const auto& [p, d] : rows)
            if (p == proc) destination = d;
        ReportJob job{t.ctx.run, ProcessTypeOf(destination), options, progress, row};
        // Unlike a direct programs.deliver, which hands the failure back untold, TellingFailure
        // shows its boxes here, and the box expectations in most tests rely on that.
        return TellingFailure(t.ctx.run, programs.deliver(job, proc));
    }
    ReportResult deliver(Proc proc, int pages = 3, const char* width = " 80") {
        host->replies(SpoolReplies::report(pagesReport(pages), width));
        ScreenProgress progress(screen);
        SpoolFileRow::Fields row = SampleRowFields();
        // The row's page count is right-aligned in six characters and never below 3. For example,
        // one page gives "     3", while the report itself still has one page.
        row.pages = QStringLiteral("%1").arg(std::max(pages, 3), 6).toStdString();
        return run(proc, ReadScreenOptions(screen, t.ctx.run.download.minusSignApplicable()), progress,
                   SpoolFileRow::fromFields(row));
    }
    // The host sends the report's first block and then nothing.
    ReportResult deliverFromAHostThatStops(Proc proc) {
        // One 80-wide slot with the (MORE) sign, then silence, so the transfer fails before any
        // office program is reached.
        host->reply(SpoolReplies::reply({SpoolReplies::slot(80, {"001", ' ', "PART"})}, "(MORE)", " 80"));
        host->script.push_back({ScriptedHost::Step::Silence, {}});
        ScreenProgress progress(screen);
        return run(proc, ReadScreenOptions(screen, false), progress, SampleRow());
    }
    // The recorded calls, without the fetches of objects that the next line
    // uses and the releases; folders shown as <work> and <out>.
    QStringList calls() const {
        const QStringList log = office.log();
        QStringList out;
        for (qsizetype i = 0; i < log.size(); ++i) {
            QString l = log.at(i);
            // A line is dropped when it is a release, an ActiveCell fetch, or a fetch that the
            // next line extends with a dot. For example, "excel.application.Cells" followed by
            // "excel.application.Cells.Select()" keeps only the second.
            if (l.startsWith(u"Release ") || l.endsWith(u".ActiveCell") ||
                (i + 1 < log.size() && log.at(i + 1).startsWith(l + QLatin1Char('.'))))
                continue;
            l.replace(t.ctx.run.connection.gWorkDir, QStringLiteral("<work>"));
            l.replace(this->out, QStringLiteral("<out>"));
            out << l;
        }
        return out;
    }
    QStringList callsWith(const QString& part) const { return calls().filter(part); }
    // The macro dialog: its answer, and the file it names.
    void macroDialog(const QString& file, bool ok) {
        screen.setCheck(ScreenCheck::RunMacro, 1);
        // The next modal window must be the macro dialog. It is given the file and then answered
        // with OK or Cancel.
        t.presenter->onModal = [file, ok](QWidget* w) {
            auto* d = dynamic_cast<MacroDialog*>(w);
            ASSERT_NE(d, nullptr);
            d->txtMacroFileBox->setText(file);
            if (ok)
                d->cmdOK_Click();
            else
                d->cmdCancel_Click();
        };
    }
    void batchName(const QString& name) {
        // A name in the text save dialog with tag "1" makes the next Excel delivery save under
        // that name and skip showing the workbook. The edge cases then expect the tag to be
        // cleared.
        frmSaveAs& save = SaveDialog(t.ctx.windows, frmSaveAs::Kind::Text);
        save.txtSave->setText(name);
        save.setTxtSaveTag(QStringLiteral("1"));
    }
    QString existing(const QString& name, const QByteArray& bytes) {
        // Writes bytes under out and returns the path, so a test can later check that the file
        // kept them.
        const QString f = out + QLatin1Char('/') + name;
        WriteFileBytes(f, bytes.toStdString());
        return f;
    }
    // Empty when nothing was shown, so the startsWith checks simply fail.
    QString lastStatus() const { return screen.statusHistory.isEmpty() ? QString() : screen.statusHistory.last(); }
};
}  // namespace

TEST_F(OfficeDeliveryTest, ExcelThreePagesInteractive) {
    office.install(QStringLiteral("excel.application"), true);
    // The first FindNext fails once, so only the mark found by Find has its row deleted and a page
    // break added. Then come AutoFit, the save as .xlsx, closing, and reopening with AddToMru,
    // because the run is interactive.
    office.fail(QStringLiteral("Cells.FindNext"), 91, QStringLiteral("none"), 1);
    ASSERT_TRUE(deliver(ProcExcel));
    EXPECT_EQ(
        calls().join(QLatin1Char('\n')).toStdString(),
        QStringList(
            {
                "GetObject(, \"excel.application\")",
                "excel.application.Visible = True",
                "excel.application.Workbooks.OpenText(FileName:=\"<work>/Spwrt.txt\", Origin:=2, StartRow:=1, "
                "DataType:=1, FieldInfo:=Array(0, 1))",
                "excel.application.Range(\"A1\").Select()",
                QStringLiteral("excel.application.Cells.Find(What:=\"") + QChar(0x2022) +
                    QStringLiteral("\", After:=excel.application.ActiveCell, LookAt:=1).Activate()"),
                "excel.application.Selection.EntireRow.Delete()",
                "excel.application.ActiveWindow.SelectedSheets.HPageBreaks.Add(Before:=excel.application.ActiveCell)",
                "excel.application.Cells.FindNext(After:=excel.application.ActiveCell) -> error 91",
                "excel.application.Range(\"A1\").Select()",
                "excel.application.Cells.Select()",
                "excel.application.Selection.Columns.AutoFit()",
                "excel.application.Range(\"A1\").Select()",
                "excel.application.ActiveWorkbook.SaveAs(FileName:=\"<out>/Spwrt.xlsx\", FileFormat:=51, "
                "Password:=\"\", WriteResPassword:=\"\", ReadOnlyRecommended:=False, CreateBackup:=False)",
                "excel.application.ActiveWorkbook.Close()",
                "excel.application.Workbooks.Open(FileName:=\"<out>/Spwrt.xlsx\", AddToMru:=True)",
            })
            .join(QLatin1Char('\n'))
            .toStdString());
    // The completion status names the saved workbook's full path.
    EXPECT_EQ(lastStatus(), QStringLiteral("Load to Excel complete as ") + out + QStringLiteral("/Spwrt.xlsx."));
}

TEST_F(OfficeDeliveryTest, ExcelEdgeCases) {
    struct Case {
        const char* name;
        std::function<void(OfficeDeliveryTest&)> setup;
        int pages;
        QStringList present, absent;
    };
    const Case cases[] = {
        {"NoMarks", [](auto&) {}, 1, {}, {"Delete", "HPageBreaks", "FindNext"}},
        {"DefaultParsing",
         [](auto& f) { f.screen.setChosen(ScreenChoice::Parse, 1, true); },
         1,
         {"DataType:=2)"},
         {"FieldInfo"}},
        {"WizardDropsBlankTopRowsThenTextToColumns",
         [](auto& f) {
             f.screen.setChosen(ScreenChoice::Parse, 2, true);
             // The first read of ActiveCell.Value is empty and the next is "PAGE 1", so one blank
             // top row is dropped before the column wizard and text to columns run.
             f.office.answer(QStringLiteral("ActiveCell.Value"), QString(), 1)
                 .answer(QStringLiteral("ActiveCell.Value"), QStringLiteral("PAGE 1"));
         },
         1,
         {"Columns(\"A:A\").Select()", "Dialogs(422).Show()", "DataType:=1, FieldInfo:=Array(0, 1)"},
         {}},
        {"RunSilent",
         [](auto& f) { f.screen.setCheck(ScreenCheck::RunSilent, 1); },
         1,
         {"SaveAs"},
         {"Visible", "AddToMru"}},
        {"BatchName",
         [](auto& f) { f.batchName(f.out + QStringLiteral("/batch.xlsx")); },
         1,
         {"SaveAs(FileName:=\"<out>/batch.xlsx\""},
         {"Visible", "AddToMru"}},
        {"MacroCancelled",
         [](auto& f) { f.macroDialog(f.out + QStringLiteral("/m.xlsm"), false); },
         1,
         {"SaveAs"},
         {"Run(", "Workbooks.Open(FileName:=\"<out>/m.xlsm\")"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        OfficeDeliveryTest& f = *this;
        office.clearLog();
        // Each case starts from parse choice 0, silent and macro off, with Excel installed and
        // Find failing once. A one-page report therefore has no mark handled, and setup changes
        // just one option.
        screen.setChosen(ScreenChoice::Parse, 0, true);
        screen.setCheck(ScreenCheck::RunSilent, 0);
        screen.setCheck(ScreenCheck::RunMacro, 0);
        office.install(QStringLiteral("excel.application"), true);
        office.fail(QStringLiteral("Cells.Find"), 91, QStringLiteral("none"), 1);
        c.setup(f);
        ASSERT_TRUE(deliver(ProcExcel, c.pages));
        const QString all = calls().join(QLatin1Char('\n'));
        for (const QString& p : c.present) EXPECT_TRUE(all.contains(p)) << p.toStdString() << "\n" << all.toStdString();
        for (const QString& a : c.absent) EXPECT_FALSE(all.contains(a)) << a.toStdString() << "\n" << all.toStdString();
        // Whatever the case, the batch tag is cleared once the delivery ends, so a batch name
        // never carries into the next report.
        EXPECT_TRUE(SaveDialog(t.ctx.windows, frmSaveAs::Kind::Text).txtSaveTag().isEmpty());
    }
}

TEST_F(OfficeDeliveryTest, ExcelMacroIsQuotedAndReportedUnavailableThenTheWorkbookIsSaved) {
    office.install(QStringLiteral("excel.application"), true);
    // The workbook's name holds a space, so Run must quote it as 'my macros.xlsm'.
    const QString book = existing(QStringLiteral("my macros.xlsm"), "macros");
    macroDialog(book, true);
    office.fail(QStringLiteral("Run"), OfficeMacros::kUnavailable, OfficeMacros::unavailableText());
    t.boxes->expect(QStringLiteral("macros are not available on this platform"));
    // Run fails as unavailable and a box says so, yet the delivery still saves once and succeeds.
    // The macro workbook is opened exactly once.
    ASSERT_TRUE(deliver(ProcExcel));
    EXPECT_EQ(callsWith(QStringLiteral("Workbooks.Open(FileName:=\"<out>/my macros.xlsm\")")).size(), 1);
    EXPECT_EQ(callsWith(QStringLiteral("Run(")),
              QStringList({"excel.application.Run(\"'my macros.xlsm'!Macro1\") -> error 32810"}));
    EXPECT_EQ(callsWith(QStringLiteral("SaveAs")).size(), 1);
    EXPECT_TRUE(t.boxes->done());
}

TEST_F(OfficeDeliveryTest, ExcelFailuresKeepTheEarlierWorkbook) {
    // The workbook written here must survive each of the three failures below.
    const QString earlier = existing(QStringLiteral("Spwrt.xlsx"), "EARLIER");
    // Not installed: told once, nothing else.
    t.boxes->expect(QStringLiteral("Excel could not be started."));
    EXPECT_FALSE(deliver(ProcExcel));
    // The save itself fails: its error, no completion status.
    office.install(QStringLiteral("excel.application"), true);
    office.fail(QStringLiteral("SaveAs"), 1004, QStringLiteral("Cannot access the file"));
    t.boxes->expect(QStringLiteral("Error 1004 Cannot access the file"));
    EXPECT_FALSE(deliver(ProcExcel));
    EXPECT_FALSE(lastStatus().startsWith(u"Load to Excel complete"));
    // The host stops answering: Excel is not contacted.
    office.clearLog();
    t.boxes->expect(QStringLiteral("Error in SendReceive procedure."));
    EXPECT_FALSE(deliverFromAHostThatStops(ProcExcel));
    EXPECT_TRUE(office.log().isEmpty());
    EXPECT_EQ(ReadFileBytes(earlier), "EARLIER");
}

TEST_F(OfficeDeliveryTest, WordEdgeCases) {
    struct Case {
        const char* name;
        std::function<void(OfficeDeliveryTest&)> setup;
        const char* width;
        QStringList present, absent;
    };
    // The find-and-replace step, absent when blank lines are removed.
    const QString replace = QStringLiteral("Selection.Find.Execute(Replace:=2)");
    const Case cases[] = {
        {"Eighty",
         [](auto&) {},
         " 80",
         {"Visible = True", "WindowState = 0", "Selection.Font.Size = 9", replace, "Selection.HomeKey(Unit:=6)",
          "Documents.Open(FileName:=\"<work>/Spwrt.txt\"", "ActiveDocument.SaveAs(FileName:=\"<out>/Spwrt.doc\"",
          "AddToRecentFiles:=True"},
         {"Run("}},
        {"Wide", [](auto&) {}, "132", {"Selection.Font.Size = 6"}, {"Size = 9"}},
        {"RemoveBlankLines",
         [](auto& f) { f.screen.setCheck(ScreenCheck::RemoveBlankLines, 1); },
         " 80",
         {"SaveAs"},
         {"Font.Size", "Execute"}},
        {"RunSilent",
         [](auto& f) { f.screen.setCheck(ScreenCheck::RunSilent, 1); },
         " 80",
         {"SaveAs"},
         {"Visible", "Documents.Open(FileName:=\"<out>"}},
        {"MacroCheckedIsNotSaved",
         [](auto& f) {
             f.macroDialog(QString(), false);
             f.office.fail(QStringLiteral("Run"), OfficeMacros::kUnavailable, OfficeMacros::unavailableText());
             f.t.boxes->expect(QStringLiteral("macros are not available on this platform"));
         },
         " 80",
         {"Run(MacroName:=\"Macro1\") -> error 32810"},
         {"SaveAs", "AddIns"}},
        {"AddInAlreadyLoaded",
         [](auto& f) {
             f.macroDialog(f.existing(QStringLiteral("t.dot"), "dot"), true);
             f.office.fail(QStringLiteral("AddIns.Add"), WordApplication::kAddInAlreadyLoaded);
         },
         " 80",
         {"AddIns.Add(FileName:=\"<out>/t.dot\", Install:=True) -> error 5681", "Run(MacroName:=\"'t.dot'!Macro1\")"},
         {"SaveAs"}},
        {"Autoformat",
         [](auto& f) { f.screen.setCheck(ScreenCheck::Autoformat, 1); },
         " 80",
         {"Selection.Document.Kind = 0", "Selection.Range.AutoFormat()"},
         {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        office.clearLog();
        // All four boxes are reset before each case, so no option carries over from the case
        // before.
        for (const ScreenCheck box :
             {ScreenCheck::RemoveBlankLines, ScreenCheck::RunSilent, ScreenCheck::RunMacro, ScreenCheck::Autoformat})
            screen.setCheck(box, 0);
        office.install(QStringLiteral("word.application"), true);
        c.setup(*this);
        // Two pages at the case's width. "132" sets font size 6 where " 80" sets 9.
        ASSERT_TRUE(deliver(ProcWord_8, 2, c.width));
        const QString all = calls().join(QLatin1Char('\n'));
        for (const QString& p : c.present) EXPECT_TRUE(all.contains(p)) << p.toStdString() << "\n" << all.toStdString();
        for (const QString& a : c.absent) EXPECT_FALSE(all.contains(a)) << a.toStdString() << "\n" << all.toStdString();
        // Every expected box, such as the unavailable macro, must have been shown.
        EXPECT_TRUE(t.boxes->done());
    }
}

TEST_F(OfficeDeliveryTest, WordTemplateThatCannotLoadStopsAndAFailedSaveIsNoSuccess) {
    const QString earlier = existing(QStringLiteral("Spwrt.doc"), "EARLIER");
    office.install(QStringLiteral("word.application"), true);
    macroDialog(existing(QStringLiteral("t.dot"), "dot"), true);
    // An AddIns.Add failure other than the already-loaded one stops the delivery before any
    // document is opened. The box gives its number and description.
    office.fail(QStringLiteral("AddIns.Add"), 5096, QStringLiteral("bad template"));
    t.boxes->expect(QStringLiteral("). Error:  5096 Description: bad template"));
    EXPECT_FALSE(deliver(ProcWord_8));
    EXPECT_TRUE(callsWith(QStringLiteral("Documents.Open")).isEmpty());
    // With the macro off, a failing SaveAs returns false and leaves no completion status.
    screen.setCheck(ScreenCheck::RunMacro, 0);
    office.fail(QStringLiteral("SaveAs"), 5152, QStringLiteral("cannot save"));
    t.boxes->expect(QStringLiteral("Error 5152 Description: cannot save"));
    EXPECT_FALSE(deliver(ProcWord_8));
    EXPECT_FALSE(lastStatus().startsWith(u"Load to Word complete"));
    EXPECT_EQ(ReadFileBytes(earlier), "EARLIER");
    EXPECT_TRUE(t.boxes->done());
}

// A save into a folder that is gone: the box says so first, and then the
// naming options open, so that the user can choose another folder. The
// earlier document stays. A host that stops answering opens nothing.
TEST_F(OfficeDeliveryTest, ASaveIntoAMissingFolderIsToldBeforeTheNamingOptionsOpen) {
    // Counts the times the naming options would open, instead of opening them.
    struct NamingOptionsSeen : RunWindows {
        int& shown;
        explicit NamingOptionsSeen(int& s) : shown(s) {}
        void showNamingOptions(std::optional<int>) override { ++shown; }
    };
    int namingOptions = 0;
    t.ctx.run.installRunWindows(std::make_unique<NamingOptionsSeen>(namingOptions));
    QList<int> atTheBox;
    // Each box records how often the naming options had opened by then, so {0} shows that the box
    // came first.
    t.boxes->onShow = [&](const QString&) { atTheBox << namingOptions; };
    // The save path names a folder that does not exist, and no delivery may create it.
    StoreSetting(t.ctx.run.services, QStringLiteral("Save Path"), out + QStringLiteral("/gone"));
    struct Case {
        const char* name;
        Proc proc;
        const char* program;
        bool hostStops;
        const char* box;
        int namingOptionsAfter;
    };
    const Case cases[] = {
        {"Excel", ProcExcel, "excel.application", false, "Can not locate the directory you want to use", 1},
        {"Word", ProcWord_8, "word.application", false, "Can not locate the directory you want to use", 1},
        {"the host stops answering", ProcExcel, "excel.application", true, "Error in SendReceive procedure.", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString earlier = existing(QStringLiteral("Spwrt.xlsx"), "EARLIER");
        namingOptions = 0;
        atTheBox.clear();
        office.install(QString::fromLatin1(c.program), true);
        // SaveAs fails as well, yet for Excel and Word the expected box is the one about the
        // missing folder.
        office.fail(QStringLiteral("SaveAs"), 1004, QStringLiteral("Cannot access the file"));
        t.boxes->expect(QString::fromLatin1(c.box));
        if (c.hostStops) {
            EXPECT_FALSE(deliverFromAHostThatStops(c.proc));
        } else {
            EXPECT_FALSE(deliver(c.proc));
        }
        EXPECT_TRUE(t.boxes->done());
        EXPECT_EQ(atTheBox, QList<int>{0});
        // The naming options open once after the box for Excel and Word, and never when the host
        // stops answering.
        EXPECT_EQ(namingOptions, c.namingOptionsAfter);
        EXPECT_FALSE(lastStatus().startsWith(u"Load to")) << lastStatus().toStdString();
        EXPECT_EQ(ReadFileBytes(earlier), "EARLIER");
        EXPECT_FALSE(QFileInfo::exists(out + QStringLiteral("/gone")));
    }
}

// A visible office program shows what it holds when the delivery lets go of
// it: when loading the report into it or saving the document fails, that is
// told first, and the program is let go after the box. The earlier document stays. A host that stops answering
// never reaches the program.
TEST_F(OfficeDeliveryTest, AProgramTheReportFailedInIsLetGoAfterTheBox) {
    struct Case {
        const char* name;
        Proc proc;
        const char* program;
        const char* failing;  // the step that fails
        bool hostStops;
        const char* box;
    };
    const Case cases[] = {
        {"Excel cannot load", ProcExcel, "excel.application", "Workbooks.OpenText", false, "Error 1004 Cannot load"},
        {"Excel cannot save", ProcExcel, "excel.application", "ActiveWorkbook.SaveAs", false, "Error 1004 Cannot load"},
        {"Word cannot save", ProcWord_8, "word.application", "ActiveDocument.SaveAs", false,
         "Error 1004 Description: Cannot load"},
        {"1-2-3 cannot load", ProcLotus123, "Lotus123.Workbook", "Application.OpenDocument", false,
         "Error 1004 Cannot load"},
        {"the host stops answering", ProcExcel, "excel.application", "Workbooks.OpenText", true,
         "Error in SendReceive procedure."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString earlier = existing(QStringLiteral("Spwrt.xlsx"), "EARLIER");
        const QString program = QString::fromLatin1(c.program);
        office.clearLog();
        office.install(program);
        office.fail(QString::fromLatin1(c.failing), 1004, QStringLiteral("Cannot load"));
        const QString letGo = QStringLiteral("Release ") + program;
        QList<bool> letGoAtTheBox;
        // At each box, notes whether the program's release is already in the log. {false} then
        // shows that the box came before the release.
        t.boxes->onShow = [&](const QString&) { letGoAtTheBox << office.log().contains(letGo); };
        t.boxes->expect(QString::fromLatin1(c.box));
        if (c.hostStops) {
            EXPECT_FALSE(deliverFromAHostThatStops(c.proc));
            // A stopped host leaves the log empty: the program is never even fetched.
            EXPECT_TRUE(office.log().isEmpty()) << office.log().join(QLatin1Char('|')).toStdString();
        } else {
            EXPECT_FALSE(deliver(c.proc));
            EXPECT_EQ(letGoAtTheBox, QList<bool>{false});
            EXPECT_TRUE(office.log().contains(letGo));
        }
        EXPECT_TRUE(t.boxes->done());
        EXPECT_FALSE(lastStatus().startsWith(u"Load to")) << lastStatus().toStdString();
        EXPECT_EQ(ReadFileBytes(earlier), "EARLIER");
    }
}

// The procedure tells nobody: its failure comes back in its telling, and the
// program stays held until the caller has told it.
TEST_F(OfficeDeliveryTest, AFailedLoadComesBackUntoldWithTheProgramHeldUntilItIsTold) {
    office.install(QStringLiteral("excel.application"));
    office.fail(QStringLiteral("Workbooks.OpenText"), 1004, QStringLiteral("Cannot load"));
    host->replies(SpoolReplies::report(pagesReport(3), " 80"));
    ScreenProgress progress(screen);
    ReportJob job{t.ctx.run, ProcessTypeOf(Destination::MicrosoftExcel),
                  ReadScreenOptions(screen, t.ctx.run.download.minusSignApplicable()), progress, SampleRow()};
    // Called without TellingFailure: the result is false, no box has been shown and the program is
    // still held. Only TellAll shows the box and then lets the program go.
    ReportResult result = programs.deliver(job, ProcExcel);
    EXPECT_FALSE(result);
    EXPECT_TRUE(t.boxes->shown().empty());
    const QString letGo = QStringLiteral("Release excel.application");
    EXPECT_FALSE(office.log().contains(letGo));
    t.boxes->expect(QStringLiteral("Error 1004 Cannot load"));
    TellAll(result.outcome.telling, t.ctx.run.services, t.ctx.run.link);
    EXPECT_TRUE(t.boxes->done());
    EXPECT_TRUE(office.log().contains(letGo));
}

TEST_F(OfficeDeliveryTest, TheParseChoiceGivesLotusItsTextOrAutoParseOption) {
    const struct {
        int parse;
        const char* option;
    } cases[] = {{0, "$Text"}, {1, "$AutoParse"}, {2, nullptr}};
    for (const auto& c : cases) {
        office.clearLog();
        office.install(QStringLiteral("Lotus123.Workbook"), true);
        screen.setChosen(ScreenChoice::Parse, c.parse, true);
        ASSERT_TRUE(deliver(ProcLotus123));
        QStringList expected{"GetObject(, \"Lotus123.Workbook\")", "Lotus123.Workbook.Application.Visible = True",
                             "Lotus123.Workbook.Application.TextCodepage = \"$Windows\""};
        // Parse choices 0 and 1 set a Lotus parse option, and 2 sets none. The text file's name
        // carries the choice as three digits, except for 0: 2 gives Spwrt002.txt, 0 gives
        // Spwrt.txt.
        if (c.option)
            expected << QStringLiteral("Lotus123.Workbook.Application.TextColumnParseOption = \"%1\"")
                            .arg(QLatin1String(c.option));
        expected << "Lotus123.Workbook.Application.TextColumnParseUserDefined = \"\""
                 << "Lotus123.Workbook.Activate()"
                 << QStringLiteral(
                        "Lotus123.Workbook.Application.OpenDocument(\"<work>/Spwrt%1.txt\", , \"Text "
                        "(TXT;PRN;CSV;DAT;OUT;ASC)\", , False, True, True)")
                        .arg(c.parse == 0 ? QString() : QStringLiteral("%1").arg(c.parse, 3, 10, QLatin1Char('0')));
        EXPECT_EQ(calls().join(QLatin1Char('\n')).toStdString(), expected.join(QLatin1Char('\n')).toStdString());
        // 1-2-3 saves nothing. The status names the temporary text file and says when it is
        // removed.
        EXPECT_TRUE(lastStatus().startsWith(u"Load to Lotus 123 complete under temporary file name "));
        EXPECT_TRUE(lastStatus().endsWith(u"(removed when iSeries Spoolwright ends)."));
    }
}

TEST_F(OfficeDeliveryTest, WordProIsKeptFoundAgainAndCreatedOnceMoreWhenClosed) {
    office.install(QStringLiteral("WordPro.Application"));
    // Find answers 0 twice, then 1.
    office.answer(QStringLiteral("Find"), 0, 2).answer(QStringLiteral("Find"), 1, 1);
    ASSERT_TRUE(deliver(ProcWordPro, 3, "132"));
    // Three pages at width 132 give two typed page breaks between them and one font size of 6.2.
    // WordPro is created once and stays held after the report.
    EXPECT_EQ(callsWith(QStringLiteral("Type(\"[ctrlEnter]\")")).size(), 2);
    EXPECT_EQ(callsWith(QStringLiteral("Text.Font.Size = 6.2")).size(), 1);
    EXPECT_EQ(callsWith(QStringLiteral("CreateObject")).size(), 1);
    EXPECT_TRUE(DeliveryOf(t.ctx.run).wordProAppHeld());
    // Second delivery: the same object; then the user closed it: created again, once.
    screen.statusHistory.clear();
    office.clearLog();
    office.answer(QStringLiteral("Find"), 1, 1);
    ASSERT_TRUE(deliver(ProcWordPro, 1));
    // A second delivery reuses the held object, so there is no new-instance status and no
    // CreateObject.
    EXPECT_FALSE(screen.statusHistory.contains(QStringLiteral("Starting a new instance of WordPro.")));
    EXPECT_TRUE(callsWith(QStringLiteral("CreateObject")).isEmpty());
    office.clearLog();
    // A failing SetLastUsedFilter stands for the user having closed the program. It is created
    // once more, and the report opened once.
    office.fail(QStringLiteral("SetLastUsedFilter"), 462, QStringLiteral("gone"));
    office.answer(QStringLiteral("Find"), 1, 1);
    ASSERT_TRUE(deliver(ProcWordPro, 1));
    EXPECT_EQ(callsWith(QStringLiteral("CreateObject")).size(), 1);
    EXPECT_EQ(callsWith(QStringLiteral("OpenDocument")).size(), 1);
}

// The run's end lets the WordPro it kept go, once: the program is no longer
// held open by a run that has ended.
TEST_F(OfficeDeliveryTest, TheWordProKeptForTheRunIsLetGoWhenTheRunEnds) {
    office.install(QStringLiteral("WordPro.Application"));
    office.answer(QStringLiteral("Find"), 0, 2).answer(QStringLiteral("Find"), 1, 1);
    ASSERT_TRUE(deliver(ProcWordPro, 3, "132"));
    // The run's WordPro stays held between reports, so no release appears yet.
    EXPECT_TRUE(office.logged(QStringLiteral("Release")).isEmpty()) << "kept between reports";
    DeliveryState& delivery = DeliveryOf(t.ctx.run);
    delivery.releaseWordProApp();
    EXPECT_EQ(office.logged(QStringLiteral("Release")), QStringList({"Release WordPro.Application"}));
    EXPECT_FALSE(delivery.wordProAppHeld());
    office.clearLog();
    // A second release finds nothing held and logs nothing, so the program is let go only once.
    delivery.releaseWordProApp();
    EXPECT_TRUE(office.log().isEmpty());
}

TEST_F(OfficeDeliveryTest, Word6StartsWordOnceWhenItDoesNotAnswerThenSendsTheCommands) {
    office.installDde(QStringLiteral("Winword"), QStringLiteral("System"));
    // DDEInitiate fails twice and then answers.
    office.fail(QStringLiteral("DDEInitiate"), 282, QStringLiteral("no answer"), 2);
    t.registry->setString(QStringLiteral("HKLM\\SOFTWARE\\Classes\\Word.Document.6\\Shell\\open\\command"), QString(),
                          QStringLiteral("/opt/word6/winword /w %1"));
    // The program path is not checked for existence, so the registered command can be started.
    t.processes->checkPathsExist = false;
    // The empty macro dialog is cancelled, yet the expected DDE commands still include a
    // ToolsMacro run of Macro1.
    macroDialog(QString(), false);
    ASSERT_TRUE(deliver(ProcWord_6));
    EXPECT_EQ(t.processes->commandLines(), QStringList({"/opt/word6/winword /w"}));
    EXPECT_EQ(calls().join(QLatin1Char('\n')).toStdString(),
              QStringList({"DDEInitiate(\"Winword\", \"System\") -> error 282",
                           "DDEInitiate(\"Winword\", \"System\") -> error 282", "DDEInitiate(\"Winword\", \"System\")",
                           "DDEExecute(\"[FileOpen .Name = \"\"<work>/Spwrt.txt\"\"]\")",
                           "DDEExecute(\"[ToolsMacro .Name = \"\"Macro1\"\", .Run, .Show = 0, .Description = \"\"\"\", "
                           ".NewName = \"\"\"\"]\")",
                           "DDETerminate(\"Winword\", \"System\")"})
                  .join(QLatin1Char('\n'))
                  .toStdString());
    // A Word that never answers: bounded, and said.
    office.clearLog();
    // A count of -1 makes every try fail.
    office.fail(QStringLiteral("DDEInitiate"), 282, QStringLiteral("no answer"), -1);
    screen.setCheck(ScreenCheck::RunMacro, 0);
    t.boxes->expect(QStringLiteral("MS Word does not answer."));
    EXPECT_FALSE(deliver(ProcWord_6));
    // The first try plus ddeRetryLimit retries, then the box and false.
    EXPECT_EQ(callsWith(QStringLiteral("DDEInitiate")).size(), Office(t.ctx.run).ddeRetryLimit + 1);
    EXPECT_TRUE(t.boxes->done());
}

TEST_F(OfficeDeliveryTest, AWorksheetTakesItsLimitOfPageBreaksAndEveryMarkRowStillGoes) {
    // The spreadsheet of this platform, saving a real workbook.
    auto desktop = std::make_unique<DesktopAutomation>();
    // The platform's own office programs are registered with a desktop automation that really
    // writes the workbook, so XlsxFacts can read it back.
    OfficeStandIns standIns(StandInDesk{[this] { return t.processes; }, [this] { return t.dir.filePath("shown"); }});
    standIns.registerWith(*desktop);
    t.ctx.run.services.automation = std::move(desktop);
    screen.setCheck(ScreenCheck::RunSilent, 1);
    // 1030 pages give 2060 rows. The last page's heading sits at row index 2058, and no row keeps
    // the mark.
    constexpr int kPages = 1030;
    ASSERT_TRUE(deliver(ProcExcel, kPages));
    const QString book = out + QStringLiteral("/Spwrt.xlsx");
    const QJsonObject facts = XlsxFacts(book);
    const QJsonArray rows = facts.value(QStringLiteral("rows")).toArray();
    ASSERT_EQ(rows.size(), 2 * kPages);
    EXPECT_EQ(rows.at(2 * kPages - 2).toArray().at(0).toString(), QStringLiteral("PAGE %1").arg(kPages));
    for (const QJsonValue& r : rows) ASSERT_NE(r.toArray().at(0).toString(), QString(QChar(0x2022)));
    const QJsonArray breaks = facts.value(QStringLiteral("rowBreaks")).toArray();
    // Only 1023 breaks fit: the first after row 2, the last after row 2046. That leaves rows 2047
    // to 2060, 14 rows or 7 pages, after the last break, as the status says.
    ASSERT_EQ(breaks.size(), 1023);
    EXPECT_EQ(breaks.first().toInt(), 2);
    EXPECT_EQ(breaks.last().toInt(), 2 * 1023);
    EXPECT_EQ(lastStatus(),
              QStringLiteral("Load to Excel complete as ") + book +
                  QStringLiteral(".  A worksheet holds no more than 1023 page breaks; its printed page is made to "
                                 "hold 2 rows, as many as the longest page above the last break, so each of "
                                 "the 7 pages after it still prints on a page of its own."));
    // Run silent: no process is started to show the saved workbook.
    EXPECT_TRUE(t.processes->commandLines().isEmpty());
}
