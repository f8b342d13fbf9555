#include <gtest/gtest.h>

#include <algorithm>

#include "tests/unit/download/PagesOfEveryDestination.h"

TEST_F(PagesOfEveryDestination, EveryRecordIsWhereTheTextFilePutsIt) {
    for (bool suppress : {false, true}) {
        SCOPED_TRACE(suppress ? "overprinting suppressed" : "overprinting kept");
        options.suppressOverprinting = suppress;
        // The host leaves the overprint out when it is told to.
        std::vector<Record> records;
        for (const Record& r : fixtures())
            if (!suppress || r.spacing != '0') records.push_back(r);
        const Placement textFile = this->textFile(records);
        ASSERT_EQ(textFile.size(), records.size() - 1);  // the blank record shows nothing
        ASSERT_EQ(textFile[textFile.size() - 6], (Placed{4, 1, "LAST PAGE"}));
        // The text file keeps the host's bytes; a form feed in a record is no page break.
        EXPECT_EQ(textFile[textFile.size() - 3], (Placed{4, 4, "FORM FEED"}));
        EXPECT_EQ(textFile[textFile.size() - 2], (Placed{4, 5, "CONTROL [\x01\x07\x1b\x7f\x81] BYTES"}));
        Placement expected = textFile;
        for (Placed& p : expected) p.text = blanked(p.text);
        // A remembered "Include print control characters" is the text file's alone.
        options.printControl = true;
        options.fcfc = true;
        for (const auto& [destination, got] : everyDestination(records)) {
            SCOPED_TRACE(destination);
            if (destination.starts_with("PDF")) {
                // pdftotext gives the words of a line, one blank between them.
                Placement words = expected;
                for (Placed& p : words) p.text = collapsed(p.text);
                EXPECT_EQ(got, words);
            } else {
                EXPECT_EQ(got, expected);
            }
        }
        options.printControl = options.fcfc = false;
    }
}

TEST_F(PagesOfEveryDestination, AnOverprintTakesALineOfItsOwnAndNeverMakesANewPage) {
    const OverprintCase& c = OverprintReport();
    options.suppressOverprinting = false;
    EXPECT_EQ(textFile(c.records), c.ownLines);
    for (const auto& [destination, got] : everyDestination(c.records)) {
        SCOPED_TRACE(destination);
        Placement expected = c.ownLines;
        if (destination.starts_with("PDF"))
            for (Placed& p : expected) p.text = collapsed(p.text);
        EXPECT_EQ(got, expected);
    }
    // *FCFC prints over the line, as the host does.
    options.printControl = options.fcfc = true;
    EXPECT_EQ(asaPlacement(fileLines(transfer(LayoutOf(Destination::TextFile), c.records))), c.hostLines);
    // *PRTCTL keeps every slot as it came.
    options.fcfc = false;
    std::vector<std::string> asSent;
    for (const Record& r : c.records) asSent.push_back(r.skip + r.spacing + r.text);
    for (std::string& l : asSent) l.erase(l.find_last_not_of(' ') + 1);
    EXPECT_EQ(fileLines(transfer(LayoutOf(Destination::TextFile), c.records)), asSent);
}

// The same, as numbers a user counts in the text file and the office work files.
TEST_F(PagesOfEveryDestination, TheFormsPagesAreTheHostsWithOverprintingKept) {
    options.suppressOverprinting = false;
    options.pageLength = QStringLiteral("66");
    const std::vector<std::string> form = fileLines(transfer(LayoutOf(Destination::TextFile), threePageForm()));
    ASSERT_EQ(form.size(), 198u);
    for (int p = 1; p <= 3; ++p) {
        EXPECT_EQ(form[size_t(66 * p - 1)], "FOOTER OF PAGE " + std::to_string(p));
        EXPECT_EQ(form[size_t(66 * (p - 1) + 3)], "               ________");
    }
    const std::vector<std::string> work = fileLines(transfer(LayoutOf(Destination::MicrosoftExcel), threePageForm()));
    EXPECT_EQ(std::count(work.begin(), work.end(), "\x95"), 2);

    const std::vector<std::string> headings = fileLines(transfer(LayoutOf(Destination::TextFile), kUnderlinedHeadings));
    ASSERT_EQ(headings.size(), 132u);
    EXPECT_EQ(headings[4], "NAME     AMOUNT");
    EXPECT_EQ(headings[5], "____     ______");
    EXPECT_EQ(headings[6], "SMITH     10.00");
    EXPECT_EQ(headings[66], "PAGE 2");

    // A skip to the line the host is on prints over it: no page of its own.
    const std::vector<std::string> bold = fileLines(transfer(LayoutOf(Destination::TextFile), kSkipToItsLine));
    ASSERT_EQ(bold.size(), 132u);
    EXPECT_EQ(bold[5], "TOTAL");
    EXPECT_EQ(bold[65], "FOOTER");
    EXPECT_EQ(bold[67], "PAGE 2");
    EXPECT_EQ(bold[68], "END");

    // The text file's pages stay 66 lines long; every other destination keeps the host's page whole.
    const std::vector<std::string> longPage = fileLines(transfer(LayoutOf(Destination::TextFile), kLongPage));
    ASSERT_EQ(longPage.size(), 3 * 66u);
    EXPECT_EQ(longPage[66 + 4], "LINE 71");
    EXPECT_EQ(longPage[132], "NEXT PAGE");
    for (Destination d : {Destination::MicrosoftExcel, Destination::Lotus123, Destination::MicrosoftWord,
                          Destination::MicrosoftWord695, Destination::LotusWordPro}) {
        const std::string name = ProcessTypeOf(d).text.toStdString();
        const std::vector<std::string> office = fileLines(transfer(LayoutOf(d), kLongPage));
        ASSERT_EQ(office.size(), 74u) << name;
        EXPECT_EQ(office[70], "LINE 71") << name;
        EXPECT_EQ(office[71], "\x95") << name;
    }
}
