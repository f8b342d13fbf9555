// The office programs' pages and lines are the host's, as the text file has them.
#include <gtest/gtest.h>

#include "tests/e2e/delivery/OfficeFromHostsim.h"

namespace {
// Records of the host's print control and of characters that must stay text,
// each with the page and line the text file gives it.
struct PlacedRecord {
    const char* record;  // skip (3), spacing (1), text
    int page, line;
    const char* shown;  // what a reader must see on that line
};
const std::vector<PlacedRecord>& placedRecords() {
    static const std::vector<PlacedRecord> r = {
        {"001 HEAD", 1, 1, "HEAD"},
        {"   1SECOND", 1, 2, "SECOND"},
        {"005 SKIP BELOW", 1, 5, "SKIP BELOW"},
        {"005 SKIP TO THE SAME", 1, 6, "SKIP TO THE SAME"},
        {"003 SKIP ABOVE", 2, 3, "SKIP ABOVE"},
        {"   2SPACING 2", 2, 5, "SPACING 2"},
        {"   0OVERPRINT", 2, 6, "OVERPRINT"},
        {"   1\x95", 2, 7, "\u2022"},
        {"   1A \x95 INSIDE", 2, 8, "A \u2022 INSIDE"},
        {"   1FORM\fFEED", 2, 9, "FORM FEED"},
        {"   1CONTROL[\x01\x1b]", 2, 10, "CONTROL[  ]"},
        {"001 LAST", 3, 1, "LAST"},
    };
    return r;
}

// (page, line, text) of every line that shows something, from a list of
// lines and the indexes (0-based) of the lines that start a page.
QStringList placed(const QStringList& lines, const QList<int>& pageStarts) {
    QStringList out;
    int page = 1, first = 0;
    for (int i = 0; i < lines.size(); ++i) {
        if (pageStarts.contains(i)) {
            ++page;
            first = i;
        }
        QString text = lines[i];
        while (text.endsWith(QLatin1Char(' '))) text.chop(1);
        if (!text.isEmpty()) out << QStringLiteral("%1/%2 %3").arg(page).arg(i - first + 1).arg(text);
    }
    return out;
}
}  // namespace

TEST_F(OfficeFromHostsim, TheWorkbookAndTheDocumentHaveTheTextFilesPagesAndLines) {
    std::string splf = "name=MONTHEND\njob=MONTHEND\nuser=SWUSER\njobnumber=100001\n[records]\n";
    QStringList expected;
    for (const PlacedRecord& r : placedRecords()) {
        splf += std::string(r.record) + "\n";
        expected << QStringLiteral("%1/%2 %3").arg(r.page).arg(r.line).arg(QString::fromUtf8(r.shown));
    }
    HostSimFixture::writeSpooledFile(spool.path(), "SALES", "PRT01", QStringLiteral("MONTHEND.splf"), splf);
    // A remembered print-control tick is the text file's: the work files do not take it.
    screen.setCheck(ScreenCheck::PrintControl, 1);
    screen.setChosen(ScreenChoice::PrintControlFormat, 1, true);
    screen.setCheck(ScreenCheck::SuppressOverprinting, 0);

    ASSERT_EQ(deliver("Microsoft Excel"), ReportOutcome::Delivered);
    const QJsonObject book = XlsxFacts(out.filePath(QStringLiteral("Spwrt.xlsx")));
    QList<int> rowStarts;  // a break after row n: row n + 1 starts a page
    for (const QJsonValue& b : book.value(QStringLiteral("rowBreaks")).toArray()) rowStarts << b.toInt();
    EXPECT_EQ(placed(columnA(book), rowStarts), expected);

    ASSERT_EQ(deliver("Microsoft Word"), ReportOutcome::Delivered);
    const QJsonObject doc = OdtFacts(out.filePath(QStringLiteral("Spwrt.odt")));
    QList<int> lineStarts;
    for (const QJsonValue& b : doc.value(QStringLiteral("pageBreaks")).toArray()) lineStarts << b.toInt();
    EXPECT_EQ(placed(doc.value(QStringLiteral("lines")).toVariant().toStringList(), lineStarts), expected);

    // WordPro turns the marks into page breaks itself; what it shows is its document.
    ASSERT_EQ(deliver("Lotus WordPro"), ReportOutcome::Delivered);
    const QDir shown(work.filePath(QStringLiteral("shown")));
    const QStringList shownDocs = shown.entryList({QStringLiteral("*.odt")}, QDir::Files);
    ASSERT_EQ(shownDocs.size(), 1);
    const QJsonObject pro = OdtFacts(shown.filePath(shownDocs.first()));
    lineStarts.clear();
    for (const QJsonValue& b : pro.value(QStringLiteral("pageBreaks")).toArray()) lineStarts << b.toInt();
    EXPECT_EQ(placed(pro.value(QStringLiteral("lines")).toVariant().toStringList(), lineStarts), expected);
}

// A form whose amount is underlined by an overprint and whose footer stands
// on the host page's last line: three host pages are three pages in each
// office program, with overprinting kept and "Lines per page" 66.
TEST_F(OfficeFromHostsim, AFormWithAnOverprintKeepsItsThreePagesInEveryOfficeProgram) {
    std::string splf = "name=MONTHEND\njob=MONTHEND\nuser=SWUSER\njobnumber=100001\n[records]\n";
    QStringList expected;
    for (int p = 1; p <= 3; ++p) {
        splf += "001 ACME FORM  PAGE " + std::to_string(p) + "\n   2AMOUNT DUE  1,234.50\n   0            ________\n" +
                "066 FOOTER OF PAGE " + std::to_string(p) + "\n";
        expected << QStringLiteral("%1/1 ACME FORM  PAGE %1").arg(p)
                 << QStringLiteral("%1/3 AMOUNT DUE  1,234.50").arg(p)
                 << QStringLiteral("%1/4             ________").arg(p)
                 << QStringLiteral("%1/66 FOOTER OF PAGE %1").arg(p);
    }
    HostSimFixture::writeSpooledFile(spool.path(), "SALES", "PRT01", QStringLiteral("MONTHEND.splf"), splf);
    screen.setText(ScreenText::PageLength, QStringLiteral("66"));
    screen.setCheck(ScreenCheck::SuppressOverprinting, 0);
    const auto starts = [](const QJsonValue& breaks) {
        QList<int> out;
        for (const QJsonValue& b : breaks.toArray()) out << b.toInt();
        return out;
    };

    ASSERT_EQ(deliver("Microsoft Excel"), ReportOutcome::Delivered);
    const QJsonObject book = XlsxFacts(out.filePath(QStringLiteral("Spwrt.xlsx")));
    EXPECT_EQ(starts(book.value(QStringLiteral("rowBreaks"))), QList<int>({66, 132}));
    EXPECT_EQ(placed(columnA(book), {66, 132}), expected);
    EXPECT_EQ(book.value(QStringLiteral("printed")).toObject().value(QStringLiteral("down")).toInt(), 3);

    ASSERT_EQ(deliver("Microsoft Word"), ReportOutcome::Delivered);
    const QJsonObject doc = OdtFacts(out.filePath(QStringLiteral("Spwrt.odt")));
    EXPECT_EQ(placed(doc.value(QStringLiteral("lines")).toVariant().toStringList(),
                     starts(doc.value(QStringLiteral("pageBreaks")))),
              expected);

    const QDir shown(work.filePath(QStringLiteral("shown")));
    for (const char* type : {"Lotus WordPro", "Lotus 123"}) {
        SCOPED_TRACE(type);
        for (const QString& f : shown.entryList(QDir::Files)) QFile::remove(shown.filePath(f));
        ASSERT_EQ(deliver(type), ReportOutcome::Delivered);
        const QStringList copies = shown.entryList(QDir::Files);
        ASSERT_EQ(copies.size(), 1);
        if (copies.first().endsWith(QStringLiteral(".odt"))) {
            const QJsonObject pro = OdtFacts(shown.filePath(copies.first()));
            EXPECT_EQ(placed(pro.value(QStringLiteral("lines")).toVariant().toStringList(),
                             starts(pro.value(QStringLiteral("pageBreaks")))),
                      expected);
        } else {
            // 1-2-3 keeps each page mark as a hidden row that starts a printed page.
            const QJsonObject sheet = XlsxFacts(shown.filePath(copies.first()));
            EXPECT_EQ(sheet.value(QStringLiteral("printed")).toObject().value(QStringLiteral("down")).toInt(), 3);
            EXPECT_EQ(starts(sheet.value(QStringLiteral("rowBreaks"))).size(), 2);
        }
    }
}

// A host page longer than the page length goes on to a page of its own in
// the workbook where the text file has it.
TEST_F(OfficeFromHostsim, AHostPageLongerThanThePageLengthIsOnePrintedPageOfTheWorkbook) {
    std::string splf = "name=MONTHEND\njob=MONTHEND\nuser=SWUSER\njobnumber=100001\n[records]\n001 FIRST PAGE\n";
    for (int l = 2; l <= 70; ++l) splf += "   1LINE " + std::to_string(l) + "\n";
    splf += "001 SECOND PAGE\n   2LAST\n";
    HostSimFixture::writeSpooledFile(spool.path(), "SALES", "PRT01", QStringLiteral("MONTHEND.splf"), splf);
    screen.setText(ScreenText::PageLength, QStringLiteral("66"));
    // The text file's pages keep their 66 lines: the host's first page goes on to a second.
    const QString text = out.filePath(QStringLiteral("MONTHEND.txt"));
    screen.setText(ScreenText::ProcessType, QStringLiteral("Text file"));
    const DownloadOptions options = ReadScreenOptions(screen, false);
    ScreenProgress progress(screen);
    ASSERT_TRUE(ProcTxt(t.ctx.run, options, progress, text, ProcessCode::Text,
                        SpoolFileRow::fromGrid(screen.grdSplf(), 1, options.translation)));
    const QStringList textLines =
        QString::fromLatin1(QByteArray::fromStdString(ReadFileBytes(text))).split(QStringLiteral("\r\n"));
    ASSERT_EQ(textLines.size(), 3 * 66 + 1);
    EXPECT_EQ(textLines.at(66 + 3), QStringLiteral("LINE 70"));
    EXPECT_EQ(textLines.at(132), QStringLiteral("SECOND PAGE"));

    // The workbook breaks where the host begins a page, and prints the long page on one.
    ASSERT_EQ(deliver("Microsoft Excel"), ReportOutcome::Delivered);
    const QJsonObject book = XlsxFacts(out.filePath(QStringLiteral("Spwrt.xlsx")));
    QList<int> rowBreaks;
    for (const QJsonValue& b : book.value(QStringLiteral("rowBreaks")).toArray()) rowBreaks << b.toInt();
    EXPECT_EQ(rowBreaks, QList<int>({70}));
    EXPECT_EQ(columnA(book).at(70), QStringLiteral("SECOND PAGE"));
    const QJsonObject printed = book.value(QStringLiteral("printed")).toObject();
    EXPECT_EQ(printed.value(QStringLiteral("down")).toInt(), 2);
    EXPECT_EQ(printed.value(QStringLiteral("starts")).toArray(), QJsonArray({1, 71}));
}
