/*
 * Downloads spooled reports from hostsim over loopback as PDF, HTML and XML documents, driven
 * through a plain spool-file screen whose options SetUp fixes. readSplf parses a .splf file into
 * its attributes and record texts, and SplfReport::row turns those attributes into the spool-file
 * row the procedures are given. Each test calls serve to start hostsim on a spool folder, then
 * runs the document procedures through RunDocument and checks the output with the external
 * checkers and golden files. Fault tests set hostsim faults and confirm that a failed download
 * leaves any earlier file untouched and leaves nothing else in the folder.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPushButton>
#include <QTemporaryDir>
#include <map>

#include "client/control/ScreenOptions.h"
#include "client/control/ui/DownloadDriver.h"
#include "client/download/DocumentDownload.h"
#include "client/download/ProcHtml.h"
#include "client/download/ProcPDF.h"
#include "client/download/ProcXml.h"
#include "client/download/SpoolDownload.h"
#include "client/download/ui/DownloadWindows.h"
#include "tests/support/TestSupport.h"
#include "tests/support/core/DocumentCheckers.h"
#include "tests/support/core/HostSimFixture.h"
#include "tests/support/core/TransferTestSupport.h"

namespace {
// A document procedure with the screen's options, its progress going to the
// screen, its failure told.
ReportResult RunDocument(DocumentProc proc, AppContext& ctx, PlainSplfScreen& screen, const QString& file,
                         const SpoolFileRow& row) {
    // Progress reports go to the screen, so the screen's status line shows the completion text.
    ScreenProgress progress(screen);
    return TellingFailure(
        ctx.run, proc(ctx.run, ReadScreenOptions(screen, ctx.run.download.minusSignApplicable()), progress, file, row));
}

// A .splf file as hostsim reads it: its attributes and record lines.
struct SplfReport {
    std::map<std::string, std::string> attributes;
    std::vector<std::string> texts;  // the records' texts, bytes as sent
    SpoolFileRow row() const {
        // Returns an empty string for a missing attribute, so a report without one still builds a
        // row.
        auto a = [&](const char* k) {
            const auto it = attributes.find(k);
            return it == attributes.end() ? std::string() : it->second;
        };
        SpoolFileRow::Fields f;
        f.file = a("name");
        f.user = a("user");
        f.outq = "QPRINT";
        const std::string pages = a("pages");
        // Right-justifies the page count to five columns: "12" becomes "   12"; a count of five or
        // more characters is kept as it is.
        f.pages = std::string(pages.size() < 5 ? 5 - pages.size() : 0, ' ') + pages;
        f.form = a("formtype");
        std::string date = a("date");
        // Host dates use dashes; the row wants slashes: "2024-06-30" becomes "2024/06/30".
        std::replace(date.begin(), date.end(), '-', '/');
        f.date = date;
        f.time = a("time");
        f.jobNumber = a("jobnumber");
        const std::string number = a("number");
        // Pads the spool number to four digits after the job name: job PRINTS, number 1 gives
        // "PRINTS/0001".
        f.job = a("job") + "/" + std::string(4 - number.size(), '0') + number;
        f.userData = a("userdata");
        // The translation column is ten blanks.
        f.translation = std::string(10, ' ');
        return SpoolFileRow::fromFields(f);
    }
};

// Splits the file on '\n' and drops a trailing '\r' from each line. Before the "[records]" line,
// every line holding '=' that does not start with '#' becomes an attribute, split at the first '='
// so the value may contain more. Every line after it is a record, including lines starting with
// '#'. A final newline adds no empty record, because the loop ends once from reaches the end.
SplfReport readSplf(const QString& path) {
    SplfReport r;
    const std::string bytes = ReadFileBytes(path);
    bool records = false;
    size_t from = 0;
    while (from < bytes.size()) {
        size_t nl = bytes.find('\n', from);
        if (nl == std::string::npos) nl = bytes.size();
        std::string line = bytes.substr(from, nl - from);
        from = nl + 1;
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (records) {
            // Drops each record line's first four bytes and keeps the rest as sent; a line of four
            // bytes or fewer gives an empty text.
            r.texts.push_back(line.size() > 4 ? line.substr(4) : std::string());
        } else if (line == "[records]") {
            records = true;
        } else if (!line.starts_with("#") && line.find('=') != std::string::npos) {
            // A key seen twice keeps its last value.
            r.attributes[line.substr(0, line.find('='))] = line.substr(line.find('=') + 1);
        }
    }
    return r;
}

struct Sample {
    const char* splf;  // under samples/
    const char* name;  // golden files documents/<name>.*
    int width;
    int pdfWidth, pdfHeight;  // best fit
};
const Sample kSamples[] = {{"QGPL/QPRINT/01-invoice.splf", "invoice_80", 80, 595, 842},
                           {"PAYLIB/PAYROLL/01-register.splf", "payroll_132", 132, 1224, 792},
                           {"SALESLIB/SALESQ/01-analysis.splf", "sales_198", 198, 1224, 792}};

class DocumentsFromHostsim : public ::testing::Test {
protected:
    void SetUp() override {
        // A fixed wall time keeps anything the documents take from the clock equal to the golden
        // files on every run.
        t.clock->setWallTime(QDateTime(QDate(2024, 2, 29), QTime(9, 8, 7)));
        // Every record as the host holds it, overprints included.
        screen.setCheck(ScreenCheck::SuppressOverprinting, 0);
        screen.setText(ScreenText::ProcessType, QStringLiteral("PDF document"));
        screen.setText(ScreenText::PdfPaperSize, QStringLiteral("Best fit"));
        screen.setText(ScreenText::PdfFontSize, QStringLiteral("10"));
        screen.setText(ScreenText::PdfVertSize, QStringLiteral("Auto"));
        // Choice 0 of HtmlAddReplace is the one the fault test selects when not adding, so HTML
        // documents replace an existing file.
        screen.setChosen(ScreenChoice::HtmlAddReplace, 0, true);
        screen.setText(ScreenText::HtmlFontSize, QStringLiteral("10"));
        t.ctx.run.download.minusSignOffered(false);
        StoreSetting(t.ctx.run.services, QStringLiteral("User"), QStringLiteral("SWUSER"));
    }
    void serve(const QString& spool) {
        // Creates a new hostsim on the given folder; calling serve again replaces the previous
        // fixture.
        host = std::make_unique<HostSimFixture>(HostSimFixtureOptions{.spool = spool, .clock = t.clock});
        ASSERT_TRUE(host->connectJobPort(t.ctx.run));
    }
    QString path(const QString& name) { return t.dir.path() + QLatin1Char('/') + name; }
    bool document(DocumentProc proc, const QString& file, const SpoolFileRow& row) {
        const ReportResult result = RunDocument(proc, t.ctx, screen, file, row);
        // Kept so the sample test can compare the record width the download reported.
        width = result.recordWidth;
        return bool(result);
    }

    // Downloads the report as all three documents; checks each with the
    // independent tools and against its golden file.
    void everyDocument(const SplfReport& report, const QString& name, int pages, int pdfWidth, int pdfHeight) {
        const QString pdf = path(name + QStringLiteral(".pdf"));
        // Each document is checked and compared before the next is made. An ASSERT failure leaves
        // only everyDocument, not the test that called it.
        ASSERT_TRUE(document(ProcPDF, pdf, report.row()));
        CheckPdf(pdf, {.pages = pages, .width = pdfWidth, .height = pdfHeight, .lines = report.texts});
        ExpectGolden(ReadFileBytes(pdf), QStringLiteral("documents/") + name + QStringLiteral(".pdf"));
        const QString html = path(name + QStringLiteral(".html"));
        ASSERT_TRUE(document(ProcHtml, html, report.row()));
        CheckHtml(html);
        ExpectGolden(ReadFileBytes(html), QStringLiteral("documents/") + name + QStringLiteral(".html"));
        const QString xml = path(name + QStringLiteral(".xml"));
        ASSERT_TRUE(document(ProcXml, xml, report.row()));
        CheckXml(xml);
        ExpectGolden(ReadFileBytes(xml), QStringLiteral("documents/") + name + QStringLiteral(".xml"));
    }

    TestContext t;
    PlainSplfScreen& screen = TextFileScreen(t.ctx);
    std::unique_ptr<HostSimFixture> host;
    QString width;
};
}  // namespace

TEST_F(DocumentsFromHostsim, TheSampleReportsAsEveryDocument) {
    serve(HostSimFixture::samples());
    for (const Sample& s : kSamples) {
        SCOPED_TRACE(s.name);
        const SplfReport report = readSplf(HostSimFixture::samples() + QLatin1Char('/') + QString::fromLatin1(s.splf));
        // The expected page count comes from the report's own "pages" attribute; at() throws if it
        // is missing.
        everyDocument(report, QString::fromLatin1(s.name), std::stoi(report.attributes.at("pages")), s.pdfWidth,
                      s.pdfHeight);
        EXPECT_EQ(RecordWidth(width.toStdString()), s.width);
    }
}

TEST_F(DocumentsFromHostsim, AReportOfCharactersThatMustBeEscapedOrBlanked) {
    QTemporaryDir spool;
    // The source file is parsed for the expected texts and also copied unchanged into a fresh
    // spool folder, so hostsim serves exactly those bytes.
    const QString source = QStringLiteral(SW_TEST_DATA "/reports/specials.splf");
    const SplfReport report = readSplf(source);
    HostSimFixture::writeSpooledFile(spool.path(), QStringLiteral("QGPL"), QStringLiteral("QPRINT"),
                                     QStringLiteral("specials.splf"), ReadFileBytes(source));
    serve(spool.path());
    everyDocument(report, QStringLiteral("specials_80"), 1, 595, 842);
    const std::string html = ReadFileBytes(path(QStringLiteral("specials_80.html")));
    // In HTML, '&', '<' and '>' become entities (an existing "&amp;" is escaped again), while
    // parentheses and backslashes stay as they are.
    EXPECT_NE(html.find("<Pre>SPECIALS (PARENS) \\BACKSLASH\\ ((UNBALANCED ) &amp; AMP &lt;TAG&gt; A&gt;B "
                        "&lt;!-- ]]&gt; &amp;amp;</Pre>"),
              std::string::npos);
    const std::string xml = ReadFileBytes(path(QStringLiteral("specials_80.xml")));
    // The report's userdata attribute reaches the XML escaped in the same way.
    EXPECT_NE(xml.find("<UserData>&lt;&amp;&gt;</UserData>"), std::string::npos);
    // Control bytes are blanks that keep the columns after them.
    EXPECT_NE(xml.find(">CONTROL BYTES [        ] END</Line"), std::string::npos);
    const std::string pdf = ReadFileBytes(path(QStringLiteral("specials_80.pdf")));
    // In the PDF text operand, parentheses and backslashes are escaped with a backslash, while
    // '&', '<' and '>' are left alone.
    EXPECT_NE(pdf.find("T* (LAST LINE \\(\\\\\\) & < >) Tj"), std::string::npos);
}

TEST_F(DocumentsFromHostsim, BestFitPagesOfEveryWidthAsPictures) {
    // The three samples and a report of 990 columns, in one spool folder.
    QTemporaryDir spool;
    std::vector<std::pair<QString, QString>> reports;  // picture name, .splf
    for (const Sample& s : kSamples) {
        // Each sample is stored under its width's name, so the pictures are named best_fit_80,
        // best_fit_132 and best_fit_198.
        const QString name = QStringLiteral("best_fit_%1").arg(s.width);
        reports.push_back(
            {name, HostSimFixture::writeSpooledFile(
                       spool.path(), QStringLiteral("QGPL"), QStringLiteral("QPRINT"), name + ".splf",
                       ReadFileBytes(HostSimFixture::samples() + QLatin1Char('/') + QString::fromLatin1(s.splf)))});
    }
    reports.push_back(
        {QStringLiteral("best_fit_990"),
         HostSimFixture::writeSpooledFile(spool.path(), QStringLiteral("QGPL"), QStringLiteral("QPRINT"),
                                          QStringLiteral("wide.splf"), SampleSplf(WideSalesReport(990), 990))});
    serve(spool.path());
    const QString shots = screenshotDir();
    for (const auto& [name, splf] : reports) {
        SCOPED_TRACE(name.toStdString());
        const SplfReport report = readSplf(splf);
        const QString pdf = path(name + QStringLiteral(".pdf"));
        ASSERT_TRUE(document(ProcPDF, pdf, report.row()));
        // Only the lines are checked, since page counts and sizes differ across these reports.
        CheckPdf(pdf, {.lines = report.texts});
        // The first page, for a person to look at.
        const ToolRun r = RunTool(QStringLiteral("pdftoppm"),
                                  {QStringLiteral("-png"), QStringLiteral("-r"), QStringLiteral("60"),
                                   QStringLiteral("-f"), QStringLiteral("1"), QStringLiteral("-l"), QStringLiteral("1"),
                                   QStringLiteral("-singlefile"), pdf, shots + QLatin1Char('/') + name});
        EXPECT_EQ(r.exitCode, 0) << r.err;
        EXPECT_TRUE(QFileInfo::exists(shots + QLatin1Char('/') + name + QStringLiteral(".png")));
    }
}

TEST_F(DocumentsFromHostsim, AHostThatStopsAnsweringKeepsTheEarlierDocument) {
    serve(HostSimFixture::samples());
    const SplfReport report =
        readSplf(HostSimFixture::samples() + QLatin1Char('/') + QString::fromLatin1(kSamples[0].splf));
    // Hostsim goes silent after its first answer, so each download gets only the start of the
    // report.
    host->faults().silentAfter = 1;
    const QString box = QStringLiteral("Error in SendReceive procedure.");

    const struct {
        DocumentProc proc;
        const char* file;
    } targets[] = {{ProcPDF, "stop.pdf"}, {ProcHtml, "stop.html"}, {ProcXml, "stop.xml"}};
    for (const auto& target : targets) {
        SCOPED_TRACE(target.file);
        const QString file = path(QString::fromLatin1(target.file));
        WriteFileBytes(file, "EARLIER DOCUMENT\r\n");
        t.boxes->expect(box);
        EXPECT_FALSE(RunDocument(target.proc, t.ctx, screen, file, report.row()));
        EXPECT_EQ(ReadFileBytes(file), "EARLIER DOCUMENT\r\n");
        // Reconnects, since the failed download leaves the job port unusable for the next run.
        ASSERT_TRUE(host->connectJobPort(t.ctx.run));
        // Without an earlier document, the pages that arrived are one.
        QFile::remove(file);
        t.boxes->expect(box);
        EXPECT_FALSE(RunDocument(target.proc, t.ctx, screen, file, report.row()));
        if (file.endsWith(QLatin1String(".pdf")))
            CheckPdf(file, {.pages = 1, .lines = {report.texts.begin(), report.texts.begin() + 11}});
        if (file.endsWith(QLatin1String(".html"))) CheckHtml(file);
        if (file.endsWith(QLatin1String(".xml"))) CheckXml(file);
        ASSERT_TRUE(host->connectJobPort(t.ctx.run));
    }
    // Only stop.pdf, stop.html and stop.xml remain: a failed download leaves no other file, hidden
    // or not.
    EXPECT_EQ(QDir(t.dir.path()).entryList(QDir::Files | QDir::Hidden).size(), 3);
    EXPECT_TRUE(t.boxes->done());
}

TEST_F(DocumentsFromHostsim, AHostThatNeverEndsOrBreaksOffKeepsTheEarlierDocument) {
    serve(HostSimFixture::samples());
    const SplfReport report =
        readSplf(HostSimFixture::samples() + QLatin1Char('/') + QString::fromLatin1(kSamples[0].splf));
    const struct {
        const char* what;
        void (*fault)(HostSimFaults&);
        const char* box;
    } stops[] = {
        {"(MORE) for ever", [](HostSimFaults& f) { f.endlessMore = true; },
         "The host keeps saying that more of the report follows"},
        {"refused after two blocks", [](HostSimFaults& f) { f.invalidAfterBlocks = 2; }, "Access denied."},
        {"the link breaks inside a reply",
         [](HostSimFaults& f) {
             f.dropAfter = 2;
             f.dropPartialBytes = 300;
         },
         "Error in SendReceive procedure."},
    };
    const struct {
        DocumentProc proc;
        const char* file;
        bool htmlAdd;
    } targets[] = {{ProcPDF, "keep.pdf", false},
                   {ProcHtml, "keep.html", false},
                   {ProcHtml, "keep.html", true},
                   {ProcXml, "keep.xml", false}};
    for (const auto& stop : stops) {
        for (const auto& target : targets) {
            SCOPED_TRACE(std::string(stop.what) + " " + target.file + (target.htmlAdd ? " add" : ""));
            // Faults are cleared before each combination so that only this stop's fault applies.
            host->faults() = {};
            stop.fault(host->faults());
            ASSERT_TRUE(host->connectJobPort(t.ctx.run));
            // Choices 0 and 1 are set opposite each other, so add is selected only for the third
            // target.
            screen.setChosen(ScreenChoice::HtmlAddReplace, 0, !target.htmlAdd);
            screen.setChosen(ScreenChoice::HtmlAddReplace, 1, target.htmlAdd);
            const QString file = path(QString::fromLatin1(target.file));
            WriteFileBytes(file, "EARLIER DOCUMENT\r\n");
            t.boxes->expect(QString::fromLatin1(stop.box));
            EXPECT_FALSE(RunDocument(target.proc, t.ctx, screen, file, report.row()));
            // The earlier document is kept byte for byte, even when HTML was told to add to it.
            EXPECT_EQ(ReadFileBytes(file), "EARLIER DOCUMENT\r\n");
            // The folder holds only the target, so no partial or temporary file is left beside it.
            EXPECT_EQ(QDir(t.dir.path()).entryList(QDir::Files | QDir::Hidden),
                      QStringList{QString::fromLatin1(target.file)});
            // Removed so that the next target's folder listing starts empty.
            QFile::remove(file);
            ASSERT_TRUE(t.boxes->done());
        }
    }
}

TEST_F(DocumentsFromHostsim, TheDriverDeliversEveryDocumentUnderItsAttributeName) {
    serve(HostSimFixture::samples());
    AddGridRow(screen, QStringLiteral("INVOICE"), QStringLiteral("BILLING/0001"));
    SplfGrid& g = screen.grdSplf();
    g.setCellValue(1, QStringLiteral("User"), QStringLiteral("SWUSER"));
    g.setCellValue(1, QStringLiteral("JobNumber"), QStringLiteral("104211"));
    g.setCellValue(1, QStringLiteral("Date"), QStringLiteral("2004/03/15 14:22:07"));
    g.setCellValue(1, QStringLiteral("UserData"), QStringLiteral("MARCH"));
    QTemporaryDir out;
    // FullName set to "1" makes the driver name the file from the grid row's attributes instead of
    // a fixed name.
    StoreSetting(t.ctx.run.services, QStringLiteral("FullName"), QStringLiteral("1"));
    StoreSetting(t.ctx.run.services, QStringLiteral("Save Path"), out.path());
    // Clicks OK on the save-as dialog, accepting the name the driver proposes.
    t.presenter->onModal = [](QWidget* w) { static_cast<frmSaveAs*>(w)->OKButton->click(); };
    // Built from the row: file, job name, user, job number, spool number, then date and time with
    // '/' and ':' turned into '-'. The extension follows the dot.
    const QString base = out.path() + QStringLiteral("/INVOICE BILLING SWUSER 104211 0001 2004-03-15 14-22-07.");
    for (const char* type : {"PDF document", "HTML document", "XML document"}) {
        SCOPED_TRACE(type);
        screen.setText(ScreenText::ProcessType, QString::fromLatin1(type));
        const auto outcomes = RunSelectedDownloads(t.ctx.windows);
        ASSERT_EQ(outcomes.size(), 1u);
        EXPECT_EQ(outcomes[0].status, ReportOutcome::Delivered);
        EXPECT_TRUE(outcomes[0].target.startsWith(base)) << outcomes[0].target.toStdString();
        // The first letter tells the three process types apart: P, H, X.
        if (type[0] == 'P')
            CheckPdf(outcomes[0].target, {.pages = 4, .width = 595, .height = 842, .checkLines = false});
        if (type[0] == 'H') CheckHtml(outcomes[0].target);
        if (type[0] == 'X') CheckXml(outcomes[0].target);
        EXPECT_TRUE(screen.status().startsWith(QStringLiteral("Transfer is complete to ")));
    }
    // Each type produced its own file in the save folder.
    EXPECT_EQ(QDir(out.path()).entryList(QDir::Files | QDir::Hidden).size(), 3);
}
