/*
 * Exercises the PDF writer through a fixture that builds a VB2PDF with a fixed file path and
 * clock. It applies the test's options, calls StartPDF, runs the test's writes and calls EndPDF,
 * then returns the file's bytes. The tests check those bytes against a golden file, against
 * expected fragments, with the structure check PdfStructureFault, and by rendering with CheckPdf.
 * Options only take effect when they are set before StartPDF, because the header, the media box,
 * the font and the leading are written there. The last test corrupts the golden file to show that
 * the structure check notices broken lengths and offsets.
 */
#include <gtest/gtest.h>

#include <QLocale>
#include <QTemporaryDir>

#include "client/download/ReportFile.h"
#include "client/download/VB2PDF.h"
#include "tests/support/core/DocumentCheckers.h"
#include "tests/support/core/TransferTestSupport.h"

namespace {
// Each test gets its own temporary directory, so the default out.pdf never meets a file left by
// another test.
class VB2PDFTest : public ::testing::Test {
protected:
    QTemporaryDir dir;
    // A name with a subdirectory that does not exist gives a path the writer cannot create, as in
    // the PcFileError test.
    QString path(const QString& name = QStringLiteral("out.pdf")) { return dir.path() + QLatin1Char('/') + name; }
    // A writer with a fixed clock, as every test compares bytes.
    static void fix(VB2PDF& pdf, const QString& file) {
        pdf.FileName = file;
        // The info dictionary's CreationDate is formatted from this clock, so a fixed time keeps
        // the bytes equal from run to run.
        pdf.Now = [] { return QDateTime(QDate(2024, 1, 31), QTime(14, 5, 9)); };
    }
    // Setup runs before StartPDF because paper size, landscape, spacing and font decide what
    // StartPDF writes. The body is optional, and without it the file holds only what StartPDF and
    // EndPDF produce. The bytes are read only after EndPDF has finished the file.
    std::string write(const std::function<void(VB2PDF&)>& setup, const std::function<void(VB2PDF&)>& body = {}) {
        VB2PDF pdf;
        fix(pdf, path());
        setup(pdf);
        pdf.StartPDF();
        if (body) body(pdf);
        pdf.EndPDF();
        return ReadFileBytes(path());
    }
    static bool has(const std::string& bytes, const std::string& part) { return bytes.find(part) != std::string::npos; }
};
}  // namespace

// The writes cover a new row, a new row with font argument 3, a continuation of that row, a page
// break and single high bytes, so one golden file covers each of these paths.
TEST_F(VB2PDFTest, ADocumentOfTwoPagesIsExactlyItsGoldenFile) {
    const std::string bytes = write(
        [](VB2PDF& pdf) {
            pdf.Creator = QStringLiteral("JSMITH    ");
            pdf.Spacing.bestFit = true;
        },
        [](VB2PDF& pdf) {
            pdf.WritePDF("ACME CORP   SALES (NORTH) \\ 100%", true);
            pdf.WritePDF("   BOLD TOTAL", true, 3);
            // With false the text goes on the current row, which is why CheckPdf expects "   BOLD
            // TOTAL CONTINUED" as one line.
            pdf.WritePDF(" CONTINUED", false);
            pdf.NewPage();
            // Bytes above 0x7F are written unchanged, and CheckPdf expects to read the same bytes
            // back.
            pdf.WritePDF("PAGE 2 \xE9t\xE9 \x80 5", true);
        });
    ExpectGolden(bytes, QStringLiteral("pdf/writer_two_pages.pdf"));
    EXPECT_EQ(PdfStructureFault(bytes), "");
    CheckPdf(path(),
             {.pages = 2,
              .width = 595,
              .height = 842,
              .lines = {"ACME CORP   SALES (NORTH) \\ 100%", "   BOLD TOTAL CONTINUED", "PAGE 2 \xE9t\xE9 \x80 5"}});
}

TEST_F(VB2PDFTest, StartAndEndAloneGiveOneEmptyPage) {
    const std::string bytes = write([](VB2PDF&) {});
    EXPECT_TRUE(bytes.starts_with("%PDF-1.2\r\n%\xE2\xE3\xCF\xD3\r\n"));
    EXPECT_TRUE(bytes.ends_with("%%EOF\r\n"));
    // Even with no writes, the page tree holds one page.
    EXPECT_TRUE(has(bytes, "/Count 1\r\n"));
    EXPECT_TRUE(has(bytes, "/Kids [ 10 0 R ]\r\n"));
    // Twelve objects are written, and /Size counts object 0 as well, which gives 13.
    EXPECT_TRUE(has(bytes, "/Size 13\r\n"));
    EXPECT_TRUE(has(bytes, "12 0 obj\r\n"));
    EXPECT_FALSE(has(bytes, "13 0 obj"));
    // The info dictionary: an absent user is ten blanks, no empty entries.
    EXPECT_TRUE(has(
        bytes, "/CreationDate (D:20240131140509)\r\n/Creator (          )\r\n/Producer (iSeries Spoolwright)\r\n>>"));
    CheckPdf(path(), {.pages = 1, .width = 595, .height = 842});
}

TEST_F(VB2PDFTest, TextAndInfoFieldsAreEscaped) {
    // Only "(", ")" and "\\" are escaped; control bytes, 0xFF and "<&>%" pass through unchanged.
    EXPECT_EQ(EscapePdfText("a(b)c\\d"), "a\\(b\\)c\\\\d");
    EXPECT_EQ(EscapePdfText("\x01\xFF<&>%"), "\x01\xFF<&>%");
    // Report lines are long: a mark anywhere in one is escaped, its neighbours
    // in the character set ("'", "*", "[", "]") are not.
    EXPECT_EQ(EscapePdfText("TOTAL DUE (NET)        1,234.56  ['*'] \\\\SRV\\OUT(2)"),
              "TOTAL DUE \\(NET\\)        1,234.56  ['*'] \\\\\\\\SRV\\\\OUT\\(2\\)");
    // Each mark goes into every column of lines of several lengths, so a mark in the first column,
    // the last column or any column between is checked.
    for (const size_t length : {1, 7, 8, 9, 15, 16, 17, 40, 80}) {
        const std::string line(length, '-');
        for (size_t at = 0; at < length; ++at)
            for (const char mark : {'(', ')', '\\'}) {
                std::string marked = line, escaped = line;
                marked[at] = mark;
                // The expected text puts a backslash before the mark, so the escaped line is one
                // byte longer.
                escaped.replace(at, 1, std::string{'\\', mark});
                EXPECT_EQ(EscapePdfText(marked), escaped) << mark << " in column " << at << " of " << length;
            }
    }
    const std::string bytes = write(
        [](VB2PDF& pdf) {
            pdf.Creator = QStringLiteral("O(NEIL");
            pdf.Title = QStringLiteral("Q1) report");
            pdf.Subject = QStringLiteral("a\\b");
            pdf.Author = QStringLiteral("me");
        },
        [](VB2PDF& pdf) { pdf.WritePDF("((unbalanced", true); });
    // The info entries come in the order Creator, Producer, Title, Subject, Author, and each is
    // escaped like page text.
    EXPECT_TRUE(has(bytes,
                    "/Creator (O\\(NEIL)\r\n/Producer (iSeries Spoolwright)\r\n/Title (Q1\\) report)\r\n"
                    "/Subject (a\\\\b)\r\n/Author (me)\r\n"));
    // A new row is written as T* followed by the escaped string and Tj.
    EXPECT_TRUE(has(bytes, "T* (\\(\\(unbalanced) Tj\r\n"));
    CheckPdf(path(), {.pages = 1, .lines = {"((unbalanced"}});
    // An external PDF info tool reads the title back without its backslash, which shows that the
    // escape is decoded as intended.
    const ToolRun info = RunTool(QStringLiteral("pdfinfo"), {path()});
    EXPECT_TRUE(has(info.out, "Title:           Q1) report")) << info.out;
}

TEST_F(VB2PDFTest, PaperSizesAndLandscape) {
    const struct {
        int code;
        bool landscape;
        int width, height;
    } cases[] = {{1, false, 842, 1190}, {2, false, 595, 842},  {3, false, 421, 595}, {4, false, 792, 1224},
                 {5, false, 1224, 792}, {6, false, 612, 1008}, {7, false, 396, 612}, {8, false, 540, 720},
                 {9, false, 612, 792},  {0, false, 595, 842},  {10, true, 842, 595}, {9, true, 792, 612}};
    // Codes 0 and 2 give the same size. Landscape swaps width and height, so code 9 portrait is
    // 612 x 792 and landscape is 792 x 612.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.code);
        const std::string bytes = write([&](VB2PDF& pdf) {
            pdf.PaperSize = c.code;
            pdf.LandScape = c.landscape;
        });
        EXPECT_TRUE(has(bytes, "/MediaBox [ 0 0 " + std::to_string(c.width) + " " + std::to_string(c.height) + " ]"));
        // The text origin is TopMargin below the top edge.
        EXPECT_TRUE(has(bytes, "1 0 0 1 20 " + std::to_string(c.height - 20) + " Tm\r\n"));
    }
}

// The Tm y value is the page height minus the 20-point top margin: 792 - 20 = 772 in portrait and
// 612 - 20 = 592 in landscape.
TEST_F(VB2PDFTest, TheLeadingFollowsThePdfOptions) {
    const struct {
        const char* what;
        int paper;
        bool bestFit, landscape;
        std::optional<int> vertical;
        const char* tl;
    } cases[] = {{"best fit", 9, true, false, 14, "10 TL"},
                 {"Letter, Auto, portrait", 9, false, false, {}, "10 TL"},
                 {"Letter, Auto, landscape", 9, false, true, {}, "9 TL"},
                 {"Letter, 12", 9, false, true, 12, "12 TL"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        int vertSpace = 0;
        const std::string bytes = write(
            [&](VB2PDF& pdf) {
                pdf.PaperSize = c.paper;
                pdf.LandScape = c.landscape;
                pdf.Spacing = {c.bestFit, c.vertical};
                // StartPDF overwrites VertSpace, and the preset 99 shows that. The body then reads
                // VertSpace: it holds the set vertical spacing, or 10 under best fit or Auto, even
                // in the landscape Auto case whose TL is 9.
                pdf.VertSpace = 99;
            },
            [&](VB2PDF& pdf) { vertSpace = pdf.VertSpace; });
        EXPECT_TRUE(has(
            bytes, "/F1 10 Tf\r\n1 0 0 1 20 " + std::to_string(c.landscape ? 592 : 772) + " Tm\r\n" + c.tl + "\r\n"));
        EXPECT_EQ(vertSpace, c.vertical && !c.bestFit ? *c.vertical : 10);
    }
}

// A new font from 2 to 4 is switched on for one text only, and the page font /F1 is restored
// afterwards. Values of 0, 1 (the current font), 9 and -1 write no switch. A FontType of 7 still
// gives /F1, because /F7 never appears.
TEST_F(VB2PDFTest, AFontOfItsOwnForOneTextOnly) {
    const struct {
        int fontType, newFont;
        const char* written;
    } cases[] = {{1, 3, "/F3 10 Tf\r\nT* (text) Tj\r\n/F1 10 Tf\r\n"},
                 {1, 0, "\r\nT* (text) Tj\r\nET"},
                 {1, 1, "\r\nT* (text) Tj\r\nET"},
                 // Numbers outside 1..4 never reach the file.
                 {1, 9, "\r\nT* (text) Tj\r\nET"},
                 {2, -1, "\r\nT* (text) Tj\r\nET"},
                 {7, 4, "/F4 10 Tf\r\nT* (text) Tj\r\n/F1 10 Tf\r\n"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.newFont);
        const std::string bytes = write([&](VB2PDF& pdf) { pdf.FontType = c.fontType; },
                                        [&](VB2PDF& pdf) { pdf.WritePDF("text", true, c.newFont); });
        EXPECT_TRUE(has(bytes, c.written));
        EXPECT_FALSE(has(bytes, "/F7"));
        EXPECT_FALSE(has(bytes, "/F9"));
        EXPECT_EQ(PdfStructureFault(bytes), "");
    }
    // Without a new row the text goes on where the last one ended.
    const std::string bytes = write([](VB2PDF&) {},
                                    [](VB2PDF& pdf) {
                                        pdf.WritePDF("A  ", true);
                                        pdf.WritePDF("B", false);
                                    });
    // A continuation writes its string without T*, so it follows the previous text on the same
    // row.
    EXPECT_TRUE(has(bytes, "T* (A  ) Tj\r\n(B) Tj\r\nET"));
}

// At 25 rows a page, the 100 lines need exactly 4 pages, and CheckPdf finds every line, so none is
// drawn past the bottom margin.
TEST_F(VB2PDFTest, NothingIsDrawnBelowThePage) {
    // A5 with 22-point lines: 25 rows fit between the margins.
    std::vector<std::string> lines;
    for (int i = 1; i <= 100; ++i) lines.push_back("LINE " + std::to_string(i));
    const std::string bytes = write(
        [](VB2PDF& pdf) {
            pdf.PaperSize = 3;
            pdf.Spacing.vertical = 22;
        },
        [&](VB2PDF& pdf) {
            for (const std::string& l : lines) pdf.WritePDF(l, true);
        });
    CheckPdf(path(), {.pages = 4, .width = 421, .height = 595, .lines = lines});
}

TEST_F(VB2PDFTest, ASpacingTallerThanThePageStillShowsEveryLine) {
    // A settings file may ask for more points between lines than the page has:
    // one line a page then, each on the page.
    const std::vector<std::string> lines = {"FIRST", "SECOND", "THIRD"};
    // Each of these spacings is more than the 595-point page allows between its margins, yet the
    // expected result is one line on each of 3 pages.
    for (const int vertical : {555, 700, 999}) {
        SCOPED_TRACE(vertical);
        write(
            [&](VB2PDF& pdf) {
                pdf.PaperSize = 3;
                pdf.Spacing.vertical = vertical;
            },
            [&](VB2PDF& pdf) {
                for (const std::string& l : lines) pdf.WritePDF(l, true);
            });
        CheckPdf(path(), {.pages = 3, .width = 421, .height = 595, .lines = lines});
    }
}

// At 12 points, 132 columns take 132 x 0.6 x 12 = 950.4 points, which fits the 1224-point width.
// Best fit sets the leading so that all 66 rows fit on one page.
TEST_F(VB2PDFTest, BestFitKeepsAWholeHostPageOnOnePage) {
    // 132 columns on Ledger at 12 points: 66 rows need a leading of 11.
    std::vector<std::string> lines;
    for (int i = 1; i <= 66; ++i) lines.push_back(std::string(120, 'X') + " L" + std::to_string(i));
    const std::string bytes = write(
        [](VB2PDF& pdf) {
            pdf.PaperSize = 5;
            pdf.FontSize = 12;
            pdf.Spacing = {.bestFit = true, .fitLines = 66};
            pdf.FitColumns = 132;
        },
        [&](VB2PDF& pdf) {
            for (const std::string& l : lines) pdf.WritePDF(l, true);
        });
    EXPECT_TRUE(has(bytes, "\r\n11 TL\r\n"));
    CheckPdf(path(), {.pages = 1, .width = 1224, .height = 792, .lines = lines});
}

// The page width is 4158 points of text plus the two 20-point margins, which gives 4198. The
// height of 792 is code 4 turned to landscape.
TEST_F(VB2PDFTest, ColumnsToFitWidenThePage) {
    const std::string line(990, 'W');
    write(
        [](VB2PDF& pdf) {
            pdf.PaperSize = 4;
            pdf.LandScape = true;
            pdf.FontSize = 7;
            pdf.FitColumns = 990;
        },
        [&](VB2PDF& pdf) { pdf.WritePDF(line, true); });
    // 990 x 0.6 x 7 = 4158 points of text between the two margins.
    CheckPdf(path(), {.pages = 1, .width = 4198, .height = 792, .lines = {line}});
}

TEST_F(VB2PDFTest, NumbersDoNotFollowTheLocale) {
    // The previous locale is kept so that it can be restored once the file is written.
    const QLocale before;
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    std::setlocale(LC_ALL, "de_DE.UTF-8");
    // 1500 rows make a file whose lengths and offsets run past a thousand. A German-grouped
    // thousand would put a dot into such a number, and the check for "1.0" looks for that.
    std::vector<std::string> lines(1500, "ROW");
    const std::string bytes = write([](VB2PDF&) {},
                                    [&](VB2PDF& pdf) {
                                        for (const std::string& l : lines) pdf.WritePDF(l, true);
                                    });
    // Both locales are reset before the checks, so CheckPdf and later tests run under the C
    // locale.
    std::setlocale(LC_ALL, "C");
    QLocale::setDefault(before);
    EXPECT_EQ(PdfStructureFault(bytes), "");
    EXPECT_FALSE(has(bytes, "1.0"));
    CheckPdf(path(), {.pages = 19, .lines = lines});
}

TEST_F(VB2PDFTest, AFileThatCannotBeCreatedIsAPcFileError) {
    VB2PDF pdf;
    fix(pdf, path(QStringLiteral("missing/out.pdf")));
    try {
        pdf.StartPDF();
        FAIL() << "no error";
    } catch (const PcFileError& e) {
        // Failing to create the file raises error number 76, and afterwards the writer does not
        // count as open.
        EXPECT_EQ(e.number, 76);
    }
    EXPECT_FALSE(pdf.isOpen());
}

TEST_F(VB2PDFTest, TheStructureCheckCatchesWhatQpdfLetsPass) {
    const std::string good = ReadFileBytes(QStringLiteral(SW_TEST_DATA "/golden/pdf/writer_two_pages.pdf"));
    ASSERT_EQ(PdfStructureFault(good), "");
    // If the search text is missing, the EXPECT_NE above already fails and the bytes are returned
    // unchanged.
    auto replaced = [&](const std::string& from, const std::string& to) {
        std::string b = good;
        const size_t at = b.find(from);
        EXPECT_NE(at, std::string::npos) << from;
        return at == std::string::npos ? b : b.replace(at, from.size(), to);
    };
    const struct {
        const char* what;
        std::string bytes;
    } cases[] = {
        {"a Length one byte too long", replaced("12 0 obj\r\n150\r\n", "12 0 obj\r\n151\r\n")},
        {"a Length one byte too short", replaced("12 0 obj\r\n150\r\n", "12 0 obj\r\n149\r\n")},
        // The last digit of object 1's entry (17 becomes 11).
        {"an xref entry that misses its object", std::string(good).replace(good.find("xref\r\n") + 41, 1, "1")},
        {"startxref one byte off", [&] {
             std::string b = good;
             // The 11 bytes skipped are "startxref" and its CRLF, which leaves "at" on the first
             // digit of the offset.
             const size_t at = b.rfind("startxref\r\n") + 11;
             const size_t end = b.find("\r\n", at);
             return b.replace(at, end - at, std::to_string(std::stoll(b.substr(at, end - at)) + 1));
         }()}};
    for (const auto& c : cases) EXPECT_NE(PdfStructureFault(c.bytes), "") << c.what;
}
