/*
 * Drives ProcPDF, ProcHtml and ProcXml against a scripted host and checks the files they leave.
 * The fixture fixes the clock and the PDF and HTML options. Its run() scripts one report, calls a
 * procedure through TellingFailure and keeps the record width returned. Each test then reads the
 * bytes back, either through pdfRows and htmlBody, which reduce the rows to the short "A,B|C" form
 * that layoutCases uses, or through the CheckPdf, CheckHtml and CheckXml checkers. The cases cover
 * print-control layout, page settings, HTML add mode, failures that must keep an earlier document,
 * progress text and every paper size.
 */
#include <gtest/gtest.h>

#include <sys/resource.h>
#include <QDir>
#include <QFileInfo>
#include <QTimer>
#include <algorithm>
#include <csignal>
#include <sstream>

#include "client/download/DocumentDownload.h"
#include "client/download/ProcHtml.h"
#include "client/download/ProcPDF.h"
#include "client/download/ProcXml.h"
#include "client/download/SpoolDownload.h"
#include "platform/SafeOutputFile.h"
#include "tests/support/core/CoreTestSupport.h"
#include "tests/support/core/DocumentCheckers.h"
#include "tests/support/core/ScriptedHost.h"
#include "tests/support/core/TransferTestSupport.h"

using Record = SpoolReplies::Record;

namespace {

// The rows of a PDF's pages: "," between rows, "|" between pages, "_" for a
// blank row.
std::string pdfRows(const std::string& pdf) {
    // Each page is one text object between CRLF-framed BT and ET markers. Inside it only lines
    // starting "T* (" are rows, and their text is taken without that 4-character start and a
    // 4-character tail. A row of one space becomes "_". Example: rows A and B on page one and C on
    // page two give "A,B|C".
    std::string out;
    for (size_t bt = pdf.find("\r\nBT\r\n"); bt != std::string::npos; bt = pdf.find("\r\nBT\r\n", bt + 1)) {
        if (!out.empty()) out += '|';
        const size_t et = pdf.find("\r\nET\r\n", bt);
        std::string rows;
        // bt + 6 steps past the whole six-character "\r\nBT\r\n" marker, to the first line inside
        // the text object.
        size_t from = bt + 6;
        while (from < et) {
            size_t eol = pdf.find("\r\n", from);
            const std::string line = pdf.substr(from, eol - from);
            from = eol + 2;
            if (!line.starts_with("T* (")) continue;
            std::string text = line.substr(4, line.size() - 4 - 4);
            if (!rows.empty()) rows += ',';
            rows += text == " " ? "_" : text;
        }
        out += rows;
    }
    return out;
}

// The same rows as HTML body lines.
std::string htmlBody(const std::string& rows, bool removeBlank) {
    // Expands the pdfRows form into the <Pre> lines ProcHtml writes. Each cell becomes one line,
    // and "_" becomes a single-space line. A '|' adds a blank line, a rule of 46 underscores plus
    // a space, and another blank line. With removeBlank, both blank rows and page rules vanish:
    // "A,_,B|C" gives A, blank, B, blank, rule, blank, C, or just A, B, C.
    std::string out;
    std::string cell;
    auto line = [&](const std::string& t) { out += "<Pre>" + t + "</Pre>\r\n"; };
    for (size_t i = 0; i <= rows.size(); ++i) {
        // A ',' past the end flushes the last cell. An empty trailing cell, as in "  A,", still
        // becomes an empty <Pre></Pre> line.
        const char c = i < rows.size() ? rows[i] : ',';
        if (c != ',' && c != '|') {
            cell += c;
            continue;
        }
        if (cell == "_") {
            if (!removeBlank) line(" ");
        } else {
            line(cell);
        }
        cell.clear();
        if (c == '|' && !removeBlank) {
            line(" ");
            line(std::string(46, '_') + " ");
            line(" ");
        }
    }
    return out;
}

class DocumentsTest : public ::testing::Test {
protected:
    void SetUp() override {
        // A fixed wall time keeps the DateDownloaded element checked in
        // XmlAttributesAndAReportWithoutRecords the same on every run.
        t.clock->setWallTime(QDateTime(QDate(2024, 2, 29), QTime(9, 8, 7)));
        // Options start from TextFileOptions and become a best-fit PDF with 10-point fonts; each
        // test changes single fields from here.
        options.destination = Destination::PdfDocument;
        options.pdfPaperSize = QStringLiteral("Best fit");
        options.pdfFontSize = QStringLiteral("10");
        options.pdfVertSize = QStringLiteral("Auto");
        options.htmlFontSize = QStringLiteral("10");
    }

    CoreTestContext t;
    std::shared_ptr<ScriptedHost> host = UseScriptedHost(t.ctx);
    DownloadOptions options = TextFileOptions();
    StatusRecorder screen{t.ctx.link};
    QString width;

    QString path(const QString& name) { return t.dir.path() + QLatin1Char('/') + name; }
    QString lastStatus() const { return screen.last(); }
    // Files written beside a target and not cleaned away.
    QStringList leftovers() {
        QStringList hidden;
        for (const QString& f : QDir(t.dir.path()).entryList(QDir::Files | QDir::Hidden))
            if (f.startsWith(QLatin1Char('.')) || f.endsWith(QLatin1String(".part"))) hidden << f;
        return hidden;
    }

    // The width code the procedure reports is kept in width, so PdfPageSettingsFromTheOptions can
    // check that the code it sent comes back.
    ReportResult run(DocumentProc p, const QString& file, const std::vector<Record>& records,
                     const std::string& code = " 80") {
        host->replies(SpoolReplies::report(records, code));
        const ReportResult result = TellingFailure(t.ctx, p(t.ctx, options, screen, file, SampleRow()));
        width = result.recordWidth;
        return result;
    }
};

struct RowCase {
    const char* what;
    std::vector<Record> records;
    const char* rows;
};
// Each Record is a skip, a spacing and the text. Traced for "spacing 2 and 3": A lands on row 1;
// spacing 2 leaves row 2 blank and puts B on row 3; spacing 3 leaves rows 4 and 5 blank and puts C
// on row 6, giving "A,_,B,_,_,C". A skip below the current row, such as 001 after row 2, starts a
// new page. Skip 002 after row 2 only takes the next row.
const std::vector<RowCase>& layoutCases() {
    static const std::vector<RowCase> cases = {
        {"a first skip below the page fills blank rows", {{"005", ' ', "A"}, {"   ", '1', "B"}}, "_,_,_,_,A,B"},
        {"a skip below the current line starts a page",
         {{"001", ' ', "A"}, {"   ", '1', "B"}, {"001", ' ', "C"}},
         "A,B|C"},
        {"a skip to the line just written prints over it: the row below, no page",
         {{"001", ' ', "A"}, {"   ", '1', "B"}, {"002", ' ', "C"}},
         "A,B,C"},
        {"spacing 2 and 3", {{"001", ' ', "A"}, {"   ", '2', "B"}, {"   ", '3', "C"}}, "A,_,B,_,_,C"},
        {"blank skip and spacing: the next row each",
         {{"001", ' ', "A"}, {"   ", ' ', "B"}, {"   ", ' ', "C"}, {"004", ' ', "D"}},
         "A,B,C,D"},
        {"spacing 0 still gets a row", {{"001", ' ', "A"}, {"   ", '0', "B"}}, "A,B"},
        {"trailing blanks go, leading stay", {{"001", ' ', "  A  "}, {"   ", '1', ""}}, "  A,"},
    };
    return cases;
}
}  // namespace

TEST_F(DocumentsTest, PdfRowsFollowThePrintControl) {
    for (int removeBlank : {0, 1}) {
        // "Remove blank lines and page breaks" has no effect on a PDF.
        options.removeBlankLines = removeBlank;
        for (const RowCase& c : layoutCases()) {
            SCOPED_TRACE(c.what);
            const QString file = path(QStringLiteral("layout.pdf"));
            ASSERT_TRUE(run(ProcPDF, file, c.records));
            // The same file name is rewritten in every case, so each read sees only this case's
            // document.
            EXPECT_EQ(pdfRows(ReadFileBytes(file)), c.rows);
        }
    }
}

TEST_F(DocumentsTest, HtmlLinesFollowThePrintControlUnlessBlankLinesAreRemoved) {
    for (int removeBlank : {0, 1}) {
        options.removeBlankLines = removeBlank;
        for (const RowCase& c : layoutCases()) {
            SCOPED_TRACE(std::string(c.what) + (removeBlank ? ", blank lines removed" : ""));
            const QString file = path(QStringLiteral("layout.html"));
            ASSERT_TRUE(run(ProcHtml, file, c.records));
            const std::string html = ReadFileBytes(file);
            // 22 is the length of "<div class=Section1>\r\n". Everything after it, the record
            // lines and the three closing tags, must match htmlBody exactly.
            const size_t body = html.find("<div class=Section1>\r\n") + 22;
            EXPECT_EQ(html.substr(body), htmlBody(c.rows, removeBlank) + "</div>\r\n</body>\r\n</html>\r\n");
            CheckHtml(file);
        }
    }
}

// Each case sets paper, font, vertical size, orientation and destination, and names the page size
// plus the font and leading lines the PDF must contain. From the table: best fit puts 80 columns
// on 595 by 842 with an 11-point font, and 990 columns on 4198 by 792 with 7. Letter landscape is
// 792 by 612 with 10 on 9. An unknown paper name falls back to 595 by 842 with 10 on 10. An
// Outlook e-mail destination is treated as best fit despite Letter and landscape, matching best
// fit 198.
TEST_F(DocumentsTest, PdfPageSettingsFromTheOptions) {
    const struct {
        const char* what;
        const char* paper;
        const char* font;
        const char* vert;
        int landscape;
        const char* type;
        const char* code;
        int pageWidth, pageHeight;
        const char* fontAndLeading;
    } cases[] = {
        {"best fit, 80", "Best fit", "10", "Auto", 0, "PDF document", " 80", 595, 842, "/F1 11 Tf|11 TL"},
        {"best fit, 132", "Best fit", "10", "Auto", 1, "PDF document", "132", 1224, 792, "/F1 12 Tf|11 TL"},
        {"best fit, 198", "Best fit", "10", "Auto", 0, "PDF document", "198", 1224, 792, "/F1 9 Tf|9 TL"},
        {"best fit, 990", "Best fit", "10", "Auto", 0, "PDF document", "990", 4198, 792, "/F1 7 Tf|7 TL"},
        {"Letter, landscape, Auto", "Letter", "10", "Auto", 1, "PDF document", " 80", 792, 612, "/F1 10 Tf|9 TL"},
        {"Legal, 8 on 12", "Legal", "8", "12", 0, "PDF document", " 80", 612, 1008, "/F1 8 Tf|12 TL"},
        {"a paper not in the list", "Foolscap", "10", "Auto", 0, "PDF document", " 80", 595, 842, "/F1 10 Tf|10 TL"},
        {"an e-mail attachment is best fit", "Letter", "10", "Auto", 1, "Outlook e-mail", "198", 1224, 792,
         "/F1 9 Tf|9 TL"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        options.pdfPaperSize = QString::fromLatin1(c.paper);
        options.pdfFontSize = QString::fromLatin1(c.font);
        options.pdfVertSize = QString::fromLatin1(c.vert);
        options.pdfLandscape = c.landscape;
        options.destination = DestinationOf(QString::fromLatin1(c.type));
        const QString file = path(QStringLiteral("options.pdf"));
        std::vector<Record> records = WideSalesReport(RecordWidth(c.code));
        ASSERT_TRUE(run(ProcPDF, file, records, c.code));
        EXPECT_EQ(width, QString::fromLatin1(c.code));
        const std::string pdf = ReadFileBytes(file);
        const QStringList parts = QString::fromLatin1(c.fontAndLeading).split(QLatin1Char('|'));
        // The font line must come just before the text matrix that starts the first row at x 20
        // and 20 below the top, e.g. "1 0 0 1 20 822 Tm" on an 842-point page. The leading line
        // follows it.
        EXPECT_NE(pdf.find(parts[0].toStdString() + "\r\n1 0 0 1 20 " + std::to_string(c.pageHeight - 20) + " Tm\r\n" +
                           parts[1].toStdString() + "\r\n"),
                  std::string::npos);
        std::vector<std::string> lines;
        for (const Record& r : records) lines.push_back(r.text);
        CheckPdf(file, {.pages = 3, .width = c.pageWidth, .height = c.pageHeight, .lines = lines});
    }
}

TEST_F(DocumentsTest, APdfNumberThatIsNoNumberIsAFileErrorAndTouchesNothing) {
    // Loops over pointers to the two members, setting one to "ten" while the other stays valid.
    for (QString DownloadOptions::*control : {&DownloadOptions::pdfFontSize, &DownloadOptions::pdfVertSize}) {
        options.pdfPaperSize = QStringLiteral("Letter");
        options.pdfFontSize = QStringLiteral("10");
        options.pdfVertSize = QStringLiteral("Auto");
        options.*control = QStringLiteral("ten");
        const QString file = path(QStringLiteral("keep.pdf"));
        // Afterwards the earlier content must be unchanged and downloadRequests() must still be 0,
        // so the bad number is refused before the host is asked and before the file is replaced.
        WriteFileBytes(file, "EARLIER DOCUMENT");
        t.boxes->expect(QStringLiteral("PC level file error:13   Description: Type mismatch  Path and file: ") + file +
                        QLatin1Char(' '));
        EXPECT_FALSE(TellingFailure(t.ctx, ProcPDF(t.ctx, options, screen, file, SampleRow())));
        EXPECT_EQ(t.boxes->shown().back().title, QStringLiteral("iSeries Spoolwright - ProcPDF"));
        EXPECT_EQ(t.boxes->shown().back().icon, MsgIcon::Exclamation);
        EXPECT_EQ(ReadFileBytes(file), "EARLIER DOCUMENT");
        EXPECT_EQ(host->downloadRequests(), 0);
    }
    EXPECT_TRUE(t.boxes->done());
}

TEST_F(DocumentsTest, HtmlHeaderFontSizeAndEscapes) {
    options.htmlFontSize = QStringLiteral("12");
    const QString file = path(QStringLiteral("head.html"));
    ASSERT_TRUE(run(ProcHtml, file, {{"001", ' ', "A<B & C>D \x01\x81 \xE9"}}));
    const std::string html = ReadFileBytes(file);
    EXPECT_TRUE(
        html.starts_with("<html xmlns:o=\"urn:schemas-microsoft-com:office:office\"\r\n"
                         "xmlns: w = \"urn:schemas-microsoft-com:office:word\"\r\n"
                         "xmlns=\"http://www.w3.org/TR/REC-html40\">\r\n<head>\r\n"));
    // 43 line ends in all: 39 lines before the record, one <Pre> line for the single record, then
    // the closing div, body and html lines.
    EXPECT_EQ(std::count(html.begin(), html.end(), '\n'), 39 + 1 + 3);
    size_t at = 0;
    int sizes = 0;
    while ((at = html.find("\r\n    font-size:12.0pt;\r\n", at + 1)) != std::string::npos) ++sizes;
    // The chosen 12 appears in exactly two font-size declarations of the header.
    EXPECT_EQ(sizes, 2);
    // <, & and > become entities, the two bytes after "D " become spaces, and \xE9 is kept.
    EXPECT_NE(html.find("<Pre>A&lt;B &amp; C&gt;D    \xE9</Pre>\r\n"), std::string::npos);
    CheckHtml(file);
}

TEST_F(DocumentsTest, HtmlAddModeTwiceOntoOneDocument) {
    options.htmlAddToFile = true;
    const QString file = path(QStringLiteral("add.html"));
    // Onto a missing file and onto an empty one: the header comes first.
    for (bool empty : {false, true}) {
        SCOPED_TRACE(empty);
        QFile::remove(file);
        if (empty) WriteFileBytes(file, "");
        ASSERT_TRUE(run(ProcHtml, file, {{"001", ' ', "FIRST"}}));
        EXPECT_TRUE(ReadFileBytes(file).starts_with("<html xmlns:o="));
    }
    const std::string first = ReadFileBytes(file);
    ASSERT_TRUE(run(ProcHtml, file, {{"001", ' ', "SECOND"}}));
    ASSERT_TRUE(run(ProcHtml, file, {{"001", ' ', "THIRD"}}));
    const std::string html = ReadFileBytes(file);
    const std::string separator = "<P>" + std::string(48, '.') + "</P>\r\n<div class=Section1>\r\n";
    // Each addition overwrites the closing "</body>" and "</html>" lines with the same number of
    // spaces, leaving two 7-space lines. It then appends a rule of 48 dots, a new Section1 div
    // with its records, the closing div and fresh closing tags. Those tags are blanked again by
    // the next addition.
    std::string expected = first.substr(0, first.size() - std::string("</body>\r\n</html>\r\n").size()) +
                           "       \r\n       \r\n" + separator +
                           "<Pre>SECOND</Pre>\r\n</div>\r\n       \r\n       \r\n" + separator +
                           "<Pre>THIRD</Pre>\r\n</div>\r\n</body>\r\n</html>\r\n";
    EXPECT_EQ(html, expected);
    CheckHtml(file);
    EXPECT_TRUE(leftovers().isEmpty()) << leftovers().join(QLatin1Char(' ')).toStdString();
}

TEST_F(DocumentsTest, HtmlAddModeKeepsEveryLineOfTheEarlierFile) {
    options.htmlAddToFile = true;
    const QString file = path(QStringLiteral("hand.html"));
    WriteFileBytes(file, "<HTML><BODY>\r\n\r\n<p>kept</p>\r\n\r\n</Body></HTML>");
    ASSERT_TRUE(run(ProcHtml, file, {{"001", ' ', "NEW"}}));
    // The hand-written file's empty lines and content stay where they were. Its closing
    // "</Body></HTML>" line comes back as a line of spaces, followed by the separator's <P>.
    EXPECT_TRUE(ReadFileBytes(file).starts_with("<HTML><BODY>\r\n\r\n<p>kept</p>\r\n\r\n              \r\n<P>"));
}

// Adding to a document that another run is writing: the addition waits and
// adds to the document that run leaves; when that run writes for longer than
// the wait, the addition is refused and the document is that run's. A cancel
// (the user's, a stop signal) ends the wait at once.
TEST_F(DocumentsTest, HtmlAddModeWaitsForAnotherRunsDocument) {
    options.htmlAddToFile = true;
    const QString file = path(QStringLiteral("shared.html"));
    enum Other { Ends, GoesOn, Cancelled };
    for (const Other o : {Ends, GoesOn, Cancelled}) {
        const bool otherEnds = o == Ends;
        SCOPED_TRACE(otherEnds     ? "the other run ends"
                     : o == GoesOn ? "the other run goes on"
                                   : "cancelled while waiting");
        WriteFileBytes(file, "<HTML><BODY>\r\n<p>earlier</p>\r\n</BODY></HTML>\r\n");
        // A SafeOutputFile opened on the same name plays the other run. The test commits it itself
        // whenever ProcHtml's wait has not seen that happen.
        SafeOutputFile other;
        other.open(file, {});
        other.write("<HTML><BODY>\r\n<p>the other run's</p>\r\n</BODY></HTML>\r\n");
        // Zero-delay timers fire only when events are processed, which here means inside
        // ProcHtml's wait. So the commit or the cancel lands while the addition is waiting.
        if (otherEnds) QTimer::singleShot(0, [&] { other.commit(); });
        if (o == Cancelled) QTimer::singleShot(0, [&] { t.ctx.link.requestCancel(); });
        if (!otherEnds)
            t.boxes->expect(QStringLiteral("PC level file error:70   Description: ") + file +
                            QStringLiteral(" is being written by another program") +
                            (o == Cancelled ? QStringLiteral(", and the wait for it was cancelled") : QString()));
        const qint64 waitedBefore = t.clock->waited();
        // Only when the other run ends does the addition succeed. Otherwise the file error 70 box
        // expected above is shown, with the cancellation wording when it was cancelled.
        EXPECT_EQ(bool(run(ProcHtml, file, {{"001", ' ', "MINE"}})), otherEnds);
        // t.clock->waited() counts the time the procedure spent waiting on the test clock, so a
        // cancel must end the wait in under a second.
        if (o == Cancelled) {
            EXPECT_LT(t.clock->waited() - waitedBefore, 1000) << "not the 10 seconds of the wait";
        }
        // After a refusal the other run is still open; committing it here lets the checks below
        // read its document.
        if (other.isOpen()) other.commit();
        const std::string html = ReadFileBytes(file);
        // In every case the other run's content replaces the earlier document, and MINE follows it
        // only when the addition went through.
        EXPECT_TRUE(html.starts_with("<HTML><BODY>\r\n<p>the other run's</p>\r\n")) << html;
        EXPECT_EQ(html.find("MINE") != std::string::npos, otherEnds) << html;
        EXPECT_TRUE(t.boxes->done());
        EXPECT_TRUE(leftovers().isEmpty()) << leftovers().join(QLatin1Char(' ')).toStdString();
    }
}

TEST_F(DocumentsTest, AnEarlierDocumentSurvivesWhateverStopsTheDownload) {
    // A refusal, a lost link, a cancel and a later refusal, in both HTML modes
    // and for PDF and XML: the earlier document stays whole.
    const struct {
        const char* what;
        DocumentProc proc;
        const char* file;
        int htmlAdd;
    } targets[] = {{"PDF", ProcPDF, "keep.pdf", 0},
                   {"XML", ProcXml, "keep.xml", 0},
                   {"HTML replace", ProcHtml, "keep.html", 0},
                   {"HTML add", ProcHtml, "keep.html", 1}};
    enum Stop { Refused, Dropped, Canceled, Denied };
    for (const auto& target : targets) {
        options.htmlAddToFile = target.htmlAdd;
        for (Stop stop : {Refused, Dropped, Canceled, Denied}) {
            SCOPED_TRACE(std::string(target.what) + " " + std::to_string(stop));
            const QString file = path(QString::fromLatin1(target.file));
            WriteFileBytes(file, "EARLIER DOCUMENT\r\n");
            // Replies left unused by the previous case are cleared, so each stop runs on its own
            // script.
            host->script.clear();
            std::vector<std::string> replies = SpoolReplies::report(NumberedRecords(30), " 80");
            switch (stop) {
                case Refused:
                    host->reply(SpoolReplies::reply({}, "(INVALID)", " 80"));
                    t.boxes->expect(QStringLiteral("Spool file is not available."));
                    break;
                case Dropped:
                    host->reply(replies[0]);
                    host->drop();
                    t.boxes->expect(QStringLiteral("Error in SendReceive procedure."));
                    break;
                case Canceled:
                    host->replies(replies);
                    // Cancel while the second block is on its way.
                    host->afterReply = [&, second = int(host->requests.size()) + 1](int n) {
                        if (n == second) t.ctx.link.requestCancel();
                    };
                    t.boxes->expect(QStringLiteral("Operation has been canceled by request of the user."));
                    break;
                case Denied:
                    host->reply(replies[0]);
                    // The same "(INVALID)" reply means an unavailable spool file when it answers
                    // the first request (Refused). After a first block it means an authority
                    // problem.
                    host->reply(SpoolReplies::reply({}, "(INVALID)", " 80"));
                    t.boxes->expect(QStringLiteral("Access denied.  Possible authority problem."));
                    break;
            }
            EXPECT_FALSE(TellingFailure(t.ctx, target.proc(t.ctx, options, screen, file, SampleRow())));
            // Reset before the next case, which would otherwise start already cancelled or cancel
            // again on its second reply.
            host->afterReply = nullptr;
            t.ctx.link.clearCancel();
            EXPECT_EQ(ReadFileBytes(file), "EARLIER DOCUMENT\r\n");
            EXPECT_TRUE(leftovers().isEmpty());
            EXPECT_TRUE(t.boxes->done());
        }
    }
}

TEST_F(DocumentsTest, WithoutAnEarlierDocumentWhatArrivedIsAValidOne) {
    std::vector<std::string> replies = SpoolReplies::report(NumberedRecords(30), " 80");
    const struct {
        DocumentProc proc;
        const char* file;
    } targets[] = {{ProcPDF, "part.pdf"}, {ProcXml, "part.xml"}, {ProcHtml, "part.html"}};
    for (const auto& target : targets) {
        SCOPED_TRACE(target.file);
        host->reply(replies[0]);
        host->drop();
        t.boxes->expect(QStringLiteral("Error in SendReceive procedure."));
        const QString file = path(QString::fromLatin1(target.file));
        EXPECT_FALSE(TellingFailure(t.ctx, target.proc(t.ctx, options, screen, file, SampleRow())));
        // Only the first reply arrived, carrying records 1 to 11 of the 30. So the status counts
        // 11, and the PDF check expects exactly those lines on one page.
        EXPECT_EQ(lastStatus(), QStringLiteral("Transfer to file ") + file +
                                    QStringLiteral(" is incomplete.  11 records transferred."));
        std::vector<std::string> lines;
        for (int i = 1; i <= 11; ++i) lines.push_back("RECORD " + std::to_string(i));
        if (file.endsWith(QLatin1String(".pdf"))) CheckPdf(file, {.pages = 1, .lines = lines});
        if (file.endsWith(QLatin1String(".xml"))) CheckXml(file);
        if (file.endsWith(QLatin1String(".html"))) CheckHtml(file);
        ASSERT_TRUE(t.boxes->done());
    }
}

TEST_F(DocumentsTest, AWriteFailureRemovesThePartAndKeepsTheEarlierDocument) {
    // The file size limit makes the writes fail as a full disk does.
    struct rlimit before {};
    getrlimit(RLIMIT_FSIZE, &before);
    // The file size cap is set only around the procedure call and lifted right after, so the
    // test's own file writes in the next case are not capped. SIGXFSZ is ignored so that passing
    // the cap makes the write fail instead of ending the process.
    const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    const struct {
        DocumentProc proc;
        const char* file;
        const char* title;
    } targets[] = {{ProcPDF, "big.pdf", "iSeries Spoolwright - ProcPDF"},
                   {ProcXml, "big.xml", "iSeries Spoolwright - ProcXml"},
                   {ProcHtml, "big.html", "iSeries Spoolwright - ProcHtml"}};
    for (const auto& target : targets) {
        // With an earlier document it stays; without one no broken file is left.
        for (bool earlier : {true, false}) {
            SCOPED_TRACE(std::string(target.file) + (earlier ? " over an earlier one" : " new"));
            const QString file = path(QString::fromLatin1(target.file));
            QFile::remove(file);
            if (earlier) WriteFileBytes(file, "EARLIER DOCUMENT\r\n");
            t.boxes->expect(QStringLiteral("PC level file error:61   Description: Disk full  Path and file: ") + file +
                            QLatin1Char(' '));
            // 8000 records make a document far larger than the 64 KiB cap, so the cap is reached
            // partway through the download.
            host->replies(SpoolReplies::report(NumberedRecords(8000), " 80"));
            struct rlimit small = before;
            small.rlim_cur = 64 * 1024;
            setrlimit(RLIMIT_FSIZE, &small);
            SpoolFileRow::Fields big = SampleRowFields();
            big.pages = "  200";
            const ReportResult result =
                TellingFailure(t.ctx, target.proc(t.ctx, options, screen, file, SpoolFileRow::fromFields(big)));
            setrlimit(RLIMIT_FSIZE, &before);
            EXPECT_FALSE(result);
            // The disk-full box carries the failing procedure's own title.
            EXPECT_EQ(t.boxes->shown().back().title, QString::fromLatin1(target.title));
            if (earlier)
                EXPECT_EQ(ReadFileBytes(file), "EARLIER DOCUMENT\r\n");
            else
                EXPECT_FALSE(QFileInfo::exists(file));
            EXPECT_TRUE(leftovers().isEmpty()) << leftovers().join(QLatin1Char(' ')).toStdString();
            host->script.clear();
        }
    }
    std::signal(SIGXFSZ, oldHandler);
    EXPECT_TRUE(t.boxes->done());
}

TEST_F(DocumentsTest, AnUnfinishedDocumentWhoseEndDoesNotFitIsNotKept) {
    // The link breaks with no earlier document, and the disk fills up just as
    // the end of what arrived is written: no broken document takes the name.
    struct rlimit before {};
    getrlimit(RLIMIT_FSIZE, &before);
    const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    const std::vector<std::string> replies = SpoolReplies::report(NumberedRecords(30), " 80");
    const struct {
        DocumentProc proc;
        const char* file;
    } targets[] = {{ProcPDF, "cut.pdf"}, {ProcXml, "cut.xml"}, {ProcHtml, "cut.html"}};
    for (const auto& target : targets) {
        SCOPED_TRACE(target.file);
        const QString file = path(QString::fromLatin1(target.file));
        auto brokenRun = [&](const QString& thenBox) {
            host->reply(replies[0]);
            host->drop();
            t.boxes->expect(QStringLiteral("Error in SendReceive procedure."));
            if (!thenBox.isEmpty()) t.boxes->expect(thenBox);
            return TellingFailure(t.ctx, target.proc(t.ctx, options, screen, file, SampleRow()));
        };
        ASSERT_FALSE(brokenRun(QString()));
        // The first broken run, uncapped, measures how large the unfinished document is. It is
        // then removed so the second run also starts with no earlier document.
        const qint64 whole = QFileInfo(file).size();
        ASSERT_GT(whole, 0);
        ASSERT_TRUE(QFile::remove(file));

        struct rlimit small = before;
        // A cap one byte below that size lets everything but the last byte through, e.g. 4999 for
        // a 5000-byte document. So only the end of what arrived fails to fit.
        small.rlim_cur = rlim_t(whole - 1);
        setrlimit(RLIMIT_FSIZE, &small);
        // Two boxes are expected in order: the link error first, then the disk-full error.
        const ReportResult result =
            brokenRun(QStringLiteral("PC level file error:61   Description: Disk full  Path and file: ") + file +
                      QLatin1Char(' '));
        setrlimit(RLIMIT_FSIZE, &before);
        EXPECT_FALSE(result);
        EXPECT_FALSE(QFileInfo::exists(file)) << "a document of " << QFileInfo(file).size() << " bytes was kept";
        EXPECT_TRUE(QDir(t.dir.path()).entryList(QDir::Files).isEmpty());
        EXPECT_TRUE(t.boxes->done());
        host->script.clear();
    }
    std::signal(SIGXFSZ, oldHandler);
}

TEST_F(DocumentsTest, XmlLinesAndPagesInEveryLayout) {
    const std::vector<Record> report = {{"001", ' ', "HEAD"}, {"004", ' ', "FOURTH"}, {"   ", '2', "SIXTH"},
                                        {"   ", ' ', "SAME"}, {"   ", '0', "OVER"},   {"002", ' ', "NEXT PAGE"},
                                        {"  5", '1', "SKIP5"}};
    const struct {
        const char* what;
        int removeBlank;
        const char* code;
        const char* lines;
    } cases[] = {
        {"80 columns", 0, " 80",
         "<Page000001 skip=\"001\" space=\" \">\r\n"
         "<Line001 skip=\"001\" Space=\"1\">HEAD</Line001>\r\n"
         // Every line of a page once, in order: the lines a record leaves empty have elements of their own.
         "<Line002></Line002>\r\n<Line003></Line003>\r\n"
         "<Line004 skip=\"004\" Space=\"1\">FOURTH</Line004>\r\n"
         "<Line005></Line005>\r\n"
         "<Line006 skip=\"000\" Space=\"2\">SIXTH</Line006>\r\n"
         "<Line007 skip=\"000\" Space=\"1\">SAME</Line007>\r\n"
         "<Line008 skip=\"000\" Space=\"0\">OVER</Line008>\r\n"
         "</Page000001>\r\n<Page000002 skip=\"002\" space=\" \">\r\n"
         "<Line001></Line001>\r\n"
         "<Line002 skip=\"002\" Space=\"1\">NEXT PAGE</Line002>\r\n"
         "<Line003></Line003>\r\n<Line004></Line004>\r\n"
         "<Line005 skip=\"  5\" Space=\"1\">SKIP5</Line005>\r\n"
         "</Page000002>\r\n"},
        {"132 columns", 0, "132",
         "<Page000001 skip=\"001\" space=\" \">\r\n"
         "<Line001 skip=\"001\" space=\"1\">HEAD</Line001>\r\n"
         // Every line of a page once, in order: the lines a record leaves empty have elements of their own.
         "<Line002></Line002>\r\n<Line003></Line003>\r\n"
         "<Line004 skip=\"004\" space=\"1\">FOURTH</Line004>\r\n"
         "<Line005></Line005>\r\n"
         "<Line006 skip=\"000\" space=\"2\">SIXTH</Line006>\r\n"
         "<Line007 skip=\"000\" space=\"1\">SAME</Line007>\r\n"
         "<Line008 skip=\"000\" space=\"0\">OVER</Line008>\r\n"
         "</Page000001>\r\n<Page000002 skip=\"002\" space=\" \">\r\n"
         "<Line001></Line001>\r\n"
         "<Line002 skip=\"002\" space=\"1\">NEXT PAGE</Line002>\r\n"
         "<Line003></Line003>\r\n<Line004></Line004>\r\n"
         "<Line005 skip=\"005\" space=\"1\">SKIP5</Line005>\r\n"
         "</Page000002>\r\n"},
        {"blank lines removed", 1, " 80",
         "<Page000001 skip=\"001\" space=\" \">\r\n"
         // One line per record, numbered on without a repeat.
         "<Line0000001 skip=\"001\" Space=\"1\">HEAD</Line0000001>\r\n"
         "<Line0000002 skip=\"004\" Space=\"1\">FOURTH</Line0000002>\r\n"
         "<Line0000003 skip=\"000\" Space=\"2\">SIXTH</Line0000003>\r\n"
         "<Line0000004 skip=\"000\" Space=\"1\">SAME</Line0000004>\r\n"
         "<Line0000005 skip=\"000\" Space=\"0\">OVER</Line0000005>\r\n"
         "<Line0000006 skip=\"002\" Space=\"1\">NEXT PAGE</Line0000006>\r\n"
         "<Line0000007 skip=\"  5\" Space=\"1\">SKIP5</Line0000007>\r\n"
         "</Page000001>\r\n"},
    };
    // Per the table, 80 columns writes the attribute as Space and keeps the skip "  5" as sent,
    // while 132 writes space and pads it to 005. Spacing-only records show skip 000. Removing
    // blank lines gives a single page with one seven-digit-numbered line per record.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        options.removeBlankLines = c.removeBlank;
        const QString file = path(QStringLiteral("lines.xml"));
        ASSERT_TRUE(run(ProcXml, file, report, c.code));
        const std::string xml = ReadFileBytes(file);
        // 9 is the length of "<Pages>\r\n"; the rest must match the case's lines followed by the
        // closing tags.
        const size_t pages = xml.find("<Pages>\r\n") + 9;
        EXPECT_EQ(xml.substr(pages), std::string(c.lines) + "</Pages>\r\n</Report>\r\n");
        CheckXml(file);
    }
}

TEST_F(DocumentsTest, XmlAttributesAndAReportWithoutRecords) {
    const QString file = path(QStringLiteral("empty.xml"));
    // A lone (END) reply is a report without records.
    host->reply(SpoolReplies::reply({}, "(END)", " 80"));
    ASSERT_TRUE(ProcXml(t.ctx, options, screen, file, SampleRow()));
    // The attributes come from SampleRow's fields and DateDownloaded from the clock fixed in
    // SetUp. An empty Pages element still leads to a closed document.
    EXPECT_EQ(ReadFileBytes(file),
              "<?xml version=\"1.0\" encoding=\"windows-1252\"?>\r\n<Report>\r\n<Attributes>\r\n"
              "<SpoolFile>QSYSPRT</SpoolFile>\r\n<JobName>QPADEV0001</JobName>\r\n<User>JSMITH</User>\r\n"
              "<JobNumber>004711</JobNumber>\r\n<Sequence>0003</Sequence>\r\n<UserData>MONTHLY</UserData>\r\n"
              "<DateCreated>2024/01/31 14:05:09</DateCreated>\r\n"
              "<DateDownloaded>2024/02/29 09:08:07</DateDownloaded>\r\n<PageCount>3</PageCount>\r\n"
              "<Forms>*STD</Forms>\r\n</Attributes>\r\n<Pages>\r\n</Pages>\r\n</Report>\r\n");
    EXPECT_EQ(lastStatus(),
              QStringLiteral("Transfer is complete to ") + file + QStringLiteral(".  0 records transferred."));
    CheckXml(file);
    // The same report as PDF and HTML: a valid document without lines.
    host->reply(SpoolReplies::reply({}, "(END)", " 80"));
    ASSERT_TRUE(ProcPDF(t.ctx, options, screen, path(QStringLiteral("empty.pdf")), SampleRow()));
    // The empty report still makes one PDF page, sized 595 by 842 by best fit.
    CheckPdf(path(QStringLiteral("empty.pdf")), {.pages = 1, .width = 595, .height = 842});
    host->reply(SpoolReplies::reply({}, "(END)", " 80"));
    ASSERT_TRUE(ProcHtml(t.ctx, options, screen, path(QStringLiteral("empty.html")), SampleRow()));
    CheckHtml(path(QStringLiteral("empty.html")));
}

TEST_F(DocumentsTest, XmlEscapesAndBlanksWhatParsersRefuse) {
    SpoolFileRow::Fields f = SampleRowFields();
    f.userData = "<A&B>";
    const QString file = path(QStringLiteral("odd.xml"));
    // In the attributes, userData is escaped with entities. In a line, < and > become { and }, &
    // becomes &amp;, the three bytes between the two spaces each become a space, and the final two
    // bytes are kept.
    host->replies(SpoolReplies::report({{"001", ' ', "<TAG> & \x01\x1f\x81 \xE9\x80"}}, " 80"));
    ASSERT_TRUE(ProcXml(t.ctx, options, screen, file, SpoolFileRow::fromFields(f)));
    const std::string xml = ReadFileBytes(file);
    EXPECT_NE(xml.find("<UserData>&lt;A&amp;B&gt;</UserData>\r\n"), std::string::npos);
    EXPECT_NE(xml.find(">{TAG} &amp;     \xE9\x80</Line001>\r\n"), std::string::npos);
    CheckXml(file);
}

// For 120 records the status shows the preparing line first, then exactly two progress lines at 55
// and 110, and the completion count last.
TEST_F(DocumentsTest, ProgressEveryFiftyRecords) {
    host->replies(SpoolReplies::report(NumberedRecords(120), " 80"));
    const QString file = path(QStringLiteral("progress.xml"));
    ASSERT_TRUE(ProcXml(t.ctx, options, screen, file, SampleRow()));
    QStringList progress;
    for (const QString& s : screen.history)
        if (s.startsWith(QLatin1String("Records transferred: "))) progress << s;
    EXPECT_EQ(progress, (QStringList{QStringLiteral("Records transferred: 55   "),
                                     QStringLiteral("Records transferred: 110   ")}));
    EXPECT_EQ(screen.history.first(),
              QStringLiteral("Preparing records for transfer to file ") + file + QStringLiteral(".   "));
    EXPECT_EQ(lastStatus(),
              QStringLiteral("Transfer is complete to ") + file + QStringLiteral(".  120 records transferred."));
}

// Every paper, both ways, every width, at the default font size: every line
// comes back whole and every word lies inside the page; where the report is
// wider than the paper the font shrinks and the status says to what.
struct PaperCase {
    const char* name;
    int width, height;
    bool landscape;
    const char* code;
};
// gtest prints each parameter through this, so a failing case is named by paper, orientation and
// width code.
void PrintTo(const PaperCase& c, std::ostream* os) {
    *os << c.name << (c.landscape ? ", landscape, " : ", portrait, ") << c.code;
}
// 9 papers times both orientations times 4 width codes give 72 cases; each paper is listed with
// its portrait width and height.
std::vector<PaperCase> everyPaperWayAndWidth() {
    const struct {
        const char* name;
        int width, height;
    } papers[] = {{"Wide", 842, 1190},     {"Standard A4", 595, 842}, {"Narrow A5", 421, 595},
                  {"Tabloid", 792, 1224},  {"Ledger", 1224, 792},     {"Legal", 612, 1008},
                  {"Statement", 396, 612}, {"Executive", 540, 720},   {"Letter", 612, 792}};
    std::vector<PaperCase> out;
    for (const auto& paper : papers)
        for (bool landscape : {false, true})
            for (const char* code : {" 80", "132", "198", "990"})
                out.push_back({paper.name, paper.width, paper.height, landscape, code});
    return out;
}

class DocumentsOnPaper : public DocumentsTest, public ::testing::WithParamInterface<PaperCase> {};

TEST_P(DocumentsOnPaper, NothingRunsOffThePaperAtAnyWidth) {
    const PaperCase& paper = GetParam();
    const int columns = RecordWidth(paper.code);
    options.pdfPaperSize = QString::fromLatin1(paper.name);
    options.pdfLandscape = paper.landscape;
    const QString file = path(QStringLiteral("paper.pdf"));
    std::vector<Record> records = WideSalesReport(columns);
    ASSERT_TRUE(run(ProcPDF, file, records, paper.code));
    // Landscape turns the paper, so its height becomes the width the rows must fit across.
    const int across = paper.landscape ? paper.height : paper.width;
    std::vector<std::string> lines;
    for (const Record& r : records) lines.push_back(r.text);
    CheckPdf(file, {.width = across, .height = paper.landscape ? paper.width : paper.height, .lines = lines});
    // At the default 10 points each column is taken as 6 points wide, plus 40. So 80 columns need
    // 520 and fit portrait A4's 595, while 132 need 832 and do not. In that case the status must
    // report the smaller font size.
    const bool fits = 0.6 * 10 * columns + 40 <= across;
    EXPECT_EQ(lastStatus().contains(QStringLiteral(" points instead of 10, so that all ") + QString::number(columns) +
                                    QStringLiteral(" columns fit across the paper.")),
              !fits)
        << lastStatus().toStdString();
}

// gtest names allow no spaces, so the name joins paper, orientation and code with spaces removed:
// Standard A4, portrait, " 80" becomes StandardA4_Portrait_80.
INSTANTIATE_TEST_SUITE_P(EveryPaperWayAndWidth, DocumentsOnPaper, ::testing::ValuesIn(everyPaperWayAndWidth()),
                         [](const ::testing::TestParamInfo<PaperCase>& info) {
                             std::string name = std::string(info.param.name) +
                                                (info.param.landscape ? "_Landscape_" : "_Portrait_") + info.param.code;
                             std::erase(name, ' ');
                             return name;
                         });

// Best fit keeps each page of the host on one page of the PDF, however long.
TEST_F(DocumentsTest, BestFitKeepsEveryHostPageOnOnePdfPage) {
    for (int last : {66, 70, 120, 200}) {
        SCOPED_TRACE(last);
        std::vector<Record> records;
        for (int page = 1; page <= 3; ++page) {
            records.push_back({"001", ' ', "PAGE " + std::to_string(page)});
            records.push_back(
                {(last < 100 ? "0" : "") + std::to_string(last), ' ', "FOOTER OF PAGE " + std::to_string(page)});
        }
        const QString file = path(QStringLiteral("fit.pdf"));
        ASSERT_TRUE(run(ProcPDF, file, records));
        std::vector<std::string> lines;
        for (const Record& r : records) lines.push_back(r.text);
        // However long the host page, the PDF has exactly three pages, one per host page, at best
        // fit's 595 by 842.
        CheckPdf(file, {.pages = 3, .width = 595, .height = 842, .lines = lines});
    }
}

// A host page longer than a PDF page can hold goes on, as tight, on pages of its own.
TEST_F(DocumentsTest, BestFitSetsAHostPageLongerThanAPageHoldsOnPagesAsTight) {
    options.pdfPaperSize = QStringLiteral("Best fit");
    std::vector<Record> records{{"001", ' ', "L1"}};
    for (int i = 2; i <= 600; ++i) records.push_back({"   ", '1', "L" + std::to_string(i)});
    records.push_back({"001", ' ', "NEXT"});
    const QString file = path(QStringLiteral("long.pdf"));
    ASSERT_TRUE(run(ProcPDF, file, records));
    std::vector<size_t> rowsPerPage;
    std::stringstream pages(pdfRows(ReadFileBytes(file)));
    for (std::string page; std::getline(pages, page, '|');)
        rowsPerPage.push_back(size_t(std::count(page.begin(), page.end(), ',')) + 1);
    // Rows per page are the commas plus one. The 600 lines split into 255, 255 and 90, which add
    // up to 600, and NEXT gets a page of its own.
    EXPECT_EQ(rowsPerPage, (std::vector<size_t>{255, 255, 90, 1}));
}
