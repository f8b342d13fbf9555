/*
 * Tests the fixed-column texts exchanged with the host. SpoolFileRow is built from a spool-list
 * grid row or from fields into a 112-column row. PageNumber parses page text, and
 * SpoolDownloadRequest builds the 124-column download request. Downloaded blocks are split into
 * record slots, and PageLimitOf reads the page count. Columns are addressed 1-based and inclusive,
 * as in the layouts.
 */
#include <gtest/gtest.h>

#include "client/connection/PlainSplfScreen.h"
#include "client/download/SpoolDownload.h"
#include "client/download/SpoolExchange.h"
#include "client/download/SpoolFileRow.h"
#include "tests/support/core/TransferTestSupport.h"

namespace {
// Turns a 1-based inclusive column range into substr arguments, e.g. cols(s, 33, 37) takes 5
// characters from offset 32.
std::string cols(const std::string& s, int first, int last) {
    return s.substr(static_cast<size_t>(first - 1), static_cast<size_t>(last - first + 1));
}

struct Columns {
    int first, last;
    std::string text;
};
// Each mismatch reports its column range, so a failure names the field that moved.
void expectColumns(const std::string& s, const std::vector<Columns>& expected) {
    for (const Columns& c : expected) EXPECT_EQ(cols(s, c.first, c.last), c.text) << c.first << "-" << c.last;
}

// AddGridRow supplies the other columns (user, outq, job number, form…); Pages and Date are then
// overwritten in row 1, so this only fits a screen whose first row is the one just added.
PlainSplfScreen& gridWith(PlainSplfScreen& s, const QString& pages, const QString& job, const QString& date) {
    AddGridRow(s, QStringLiteral("QSYSPRT"), job);
    s.grdSplf().setCellValue(1, QStringLiteral("Pages"), pages);
    s.grdSplf().setCellValue(1, QStringLiteral("Date"), date);
    return s;
}
}  // namespace

TEST(SpoolFileRow, BuiltFromAGridRowAtItsColumns) {
    PlainSplfScreen s;
    gridWith(s, QStringLiteral("    12"), QStringLiteral("QPRTJOB/0003"), QStringLiteral("2009/03/14 08:05:09"));
    const std::string row = SpoolFileRow::fromGrid(s.grdSplf(), 1, QStringLiteral("<Default>")).text();
    // 112 is the row's full width, including the translation name at 103-112.
    ASSERT_EQ(row.size(), 112u);
    // The grid's six-character pages "    12" keep their last five columns at 33-37, and the
    // date-time cell is split into date at 48-57 and time at 59-66.
    expectColumns(row, {{1, 10, "QSYSPRT   "},
                        {12, 21, "JSMITH    "},
                        {23, 32, "PRT01     "},
                        {33, 37, "   12"},
                        {38, 47, "*STD      "},
                        {48, 57, "2009/03/14"},
                        {59, 66, "08:05:09"},
                        {68, 73, "004711"},
                        {75, 91, "QPRTJOB/0003     "},
                        {93, 102, "MONTHLY   "},
                        {103, 112, std::string(10, ' ')}});
    // These are the single separator columns between fields; each must stay blank.
    for (int c : {11, 22, 58, 67, 74, 92}) EXPECT_EQ(row[static_cast<size_t>(c - 1)], ' ') << c;
}

TEST(SpoolFileRow, TranslationNameIsTheEntrysLastTenCharacters) {
    PlainSplfScreen s;
    AddGridRow(s, QStringLiteral("QSYSPRT"), QStringLiteral("QPRTJOB/0003"));
    const std::string row =
        SpoolFileRow::fromGrid(s.grdSplf(), 1, QStringLiteral("From: USA/Canada    To: PC-USA   Q037337437")).text();
    EXPECT_EQ(cols(row, 103, 112), "Q037337437");
}

// The part before the slash is padded to ten characters, and the part after it is zero-padded to
// four ("12" becomes "0012"). With no slash, the number is empty.
TEST(SpoolFileRow, JobNameAndSpooledFileNumberAsTheReadersTakeThem) {
    struct Case {
        const char* job;
        std::string jobName, number;
    } cases[] = {
        {"QPRTJOB/0003", "QPRTJOB   ", "0003"},
        {"ABCDEFGHIJ/0001", "ABCDEFGHIJ", "0001"},
        {"QPRT/12", "QPRT      ", "0012"},
        {"NOSLASH", "NOSLASH   ", ""},
    };
    for (const Case& c : cases) {
        SpoolFileRow::Fields f;
        f.job = c.job;
        const SpoolFileRow row = SpoolFileRow::fromFields(f);
        EXPECT_EQ(row.jobName(), c.jobName) << c.job;
        EXPECT_EQ(row.spooledFileNumber(), c.number) << c.job;
    }
}

// Columns 33-37 hold five digits of the pages; what a person reads holds them all.
TEST(SpoolFileRow, TheShownRowKeepsEveryDigitOfThePages) {
    // As the list gives them, right-aligned.
    for (const char* pages : {"42", "99999", "100000", "1234567"}) {
        SpoolFileRow::Fields f;
        f.file = "QSYSPRT";
        f.outq = "PRT01";
        // Right-justified to six, as the grid holds them; "1234567" already exceeds six and passes
        // through whole.
        f.pages = QString::fromLatin1(pages).rightJustified(6).toStdString();
        f.form = "*STD";
        const SpoolFileRow row = SpoolFileRow::fromFields(f);
        // Checks whole words of the shown text, so "42" cannot match inside a longer number.
        EXPECT_TRUE(row.shownText().simplified().split(u' ').contains(QString::fromLatin1(pages)))
            << row.shownText().toStdString();
        EXPECT_TRUE(row.shownText().contains(QStringLiteral("*STD")));
    }
}

// Only a plain positive integer of at most ten digits counts, with surrounding spaces allowed.
// Signs, decimals, exponents, hex, zero, empty text and "*Start"/"*End" give no value.
TEST(PageNumber, OnlyWholePageNumbersCount) {
    const struct {
        const char* text;
        qint64 page;  // 0: not a page number
    } cases[] = {{"3", 3},      {" 7 ", 7},         {"9999999999", 9999999999LL},
                 {"*Start", 0}, {"*End", 0},        {"-5", 0},
                 {"1.5", 0},    {"1e3", 0},         {"0", 0},
                 {"", 0},       {"12345678901", 0}, {"&H10", 0},
                 {"+4", 0}};
    for (const auto& c : cases) {
        const auto n = PageNumber(QString::fromLatin1(c.text));
        EXPECT_EQ(n.value_or(0), c.page) << c.text;
    }
}

TEST(SpoolDownloadRequest, ColumnsOfTheDownloadRequest) {
    SpoolDownloadRequest req;
    req.row = SampleRow();
    req.fromText = QStringLiteral("3");
    req.toText = QStringLiteral(" *End");
    req.convertMinus = true;
    req.suppressOverprint = true;
    const std::string r = req.build();
    // Layout: blanks at 1-10, the code at 11 (W by default), file, job name, user, job number,
    // spooled file number, the from and to pages zero-padded to ten, the two flag characters, then
    // blanks.
    ASSERT_EQ(r.size(), 124u);
    // " *End" as the to-page becomes 9999999999, the highest ten-digit page; "3" becomes
    // 0000000003.
    expectColumns(r, {{1, 10, std::string(10, ' ')},
                      {11, 11, "W"},
                      {12, 21, "QSYSPRT   "},
                      {22, 31, "QPADEV0001"},
                      {32, 41, "JSMITH    "},
                      {42, 47, "004711"},
                      {48, 51, "0003"},
                      {52, 61, "0000000003"},
                      {62, 71, "9999999999"},
                      {72, 73, "Y1"},
                      {74, 124, std::string(51, ' ')}});
}

TEST(SpoolDownloadRequest, AShortJobNameIsPaddedAndPagesThatNameNoPageAreTheWholeReport) {
    SpoolFileRow::Fields f;
    f.file = "QSYSPRT";
    f.job = "PAYROLL/0012";
    SpoolDownloadRequest req;
    req.row = SpoolFileRow::fromFields(f);
    // Every text PageNumber rejects falls back to the whole report: from-page 1 and to-page
    // 9999999999.
    for (const char* bad : {"*Start", "-5", "1.5", "1e3", "0"}) {
        req.fromText = QString::fromLatin1(bad);
        req.toText = QString::fromLatin1(bad);
        const std::string r = req.build();
        EXPECT_EQ(cols(r, 22, 31), "PAYROLL   ");
        EXPECT_EQ(cols(r, 48, 51), "0012");
        EXPECT_EQ(cols(r, 52, 71), "00000000019999999999") << bad;
        // Flags left unset leave both flag columns blank.
        EXPECT_EQ(cols(r, 72, 73), "  ");
    }
}

TEST(SpoolDownloadRequest, ThePreviewCarriesTheTranslationTableInUpperCase) {
    SpoolFileRow::Fields f;
    f.file = "qsysprt";
    f.job = "qpadev0001/0003";
    f.translation = "q037337437";
    SpoolDownloadRequest req;
    req.code = 'P';
    req.row = SpoolFileRow::fromFields(f);
    req.withTranslation = true;
    req.upperCase = true;
    const std::string r = req.build();
    EXPECT_EQ(cols(r, 11, 21), "PQSYSPRT   ");
    // withTranslation puts the upper-cased translation name at 74-83, where the plain request has
    // blanks.
    EXPECT_EQ(cols(r, 74, 83), "Q037337437");
    EXPECT_EQ(cols(r, 84, 124), std::string(41, ' '));
}

TEST(SpoolRecordSlot, SlotsPerWidthAndBlankSlotsSkipped) {
    const struct {
        const char* code;
        int width, perBlock;
    } widths[] = {{" 80", 80, 11}, {"132", 132, 7}, {"198", 198, 4}, {"990", 990, 1}, {" 81", 0, 0}, {"   ", 0, 0}};
    for (const auto& w : widths) {
        EXPECT_EQ(RecordWidth(w.code), w.width) << w.code;
        EXPECT_EQ(SlotsPerBlock(w.width), w.perBlock) << w.code;
    }
    std::string data(1000, ' ');
    // Each slot is a three-character skip, a one-character spacing, then the text, so 80-wide
    // slots start every 84 bytes. Eleven of them take 924 bytes of this 1000-byte block.
    data.replace(0, 8, "001 LINE");
    data.replace(2 * 84, 8, "   1NEXT");
    std::vector<std::string> seen;
    ForEachRecord(data, 80, [&](const SpoolRecordSlot& s) {
        seen.push_back(std::string(s.skip) + "|" + std::string(s.spacing) + "|" + RightTrim(std::string(s.text)));
        EXPECT_EQ(s.text.size(), 80u);
    });
    // The blank slot at offset 84 is skipped; only the two filled slots are visited.
    EXPECT_EQ(seen, (std::vector<std::string>{"001| |LINE", "   |1|NEXT"}));
}

// The row keeps five columns for pages, but a report of 100,000 pages or more
// is still that long: it must not be stopped as a host that never ends.
TEST(SpoolFileRow, APageLimitHoldsEveryPageTheListNamed) {
    const struct {
        const char* pages;
        qint64 limit;
    } cases[] = {{"    12", 12}, {" 99999", 99999}, {"100001", 100001}, {"999999", 999999}, {"      ", 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.pages);
        PlainSplfScreen s;
        gridWith(s, QString::fromLatin1(c.pages), QStringLiteral("QPRTJOB/0003"),
                 QStringLiteral("2009/03/14 08:05:09"));
        const SpoolFileRow row = SpoolFileRow::fromGrid(s.grdSplf(), 1, QStringLiteral("<Default>"));
        // The limit comes from all six grid characters, so 100001 survives even though the row
        // keeps only five page columns. Blank pages give 0.
        EXPECT_EQ(PageLimitOf(row), c.limit);
        EXPECT_EQ(row.text().size(), 112u);
    }
}
