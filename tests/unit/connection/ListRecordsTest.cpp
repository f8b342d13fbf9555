/*
 * Pins the fixed-column text exchanged when listing output queues and spool files. Request
 * builders produce a 124-byte request. Decoders cut a reply into a 1000-byte data area of slots,
 * followed by a 24-byte control area. The helpers lay slots out column by column, so each test
 * states plain fields and compares the decoded rows, entries and block-end states. The selection
 * tests cover how a keyed queue, library and user are normalised before a list is requested, and
 * the caption built from them.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "client/connection/HostLink.h"
#include "client/connection/ListRecords.h"
#include "client/connection/OpenSelection.h"

namespace {
// Fits s to exactly n columns with HostWire::field; every slot and reply helper below is built
// from it.
std::string pad(const std::string& s, size_t n) { return HostWire::field(s, n); }

// A reply: parts laid end to end in the data area, then the control area.
std::string reply(const std::vector<std::string>& parts, const std::string& control) {
    std::string data;
    for (const std::string& s : parts) data += s;
    // Data area 1000 columns, control area 24, so every test reply is 1024 bytes whatever the
    // number of slots.
    return pad(data, 1000) + pad(control, 24);
}

// An output-queue slot is 70 columns: queue 10, library 10, description 50.
std::string outqSlot(const std::string& q, const std::string& lib, const std::string& text) {
    return pad(q, 10) + pad(lib, 10) + pad(text, 50);
}

struct SplfFields {
    std::string file, job, user, jobNo, outq, form, century, date, time, splfNo, pages, userData;
};
// A spool slot is 97 columns. XXXXX and YYY fill columns that no checked field comes from, and
// user data takes the last 10, after column 87.
std::string splfSlot(const SplfFields& f) {
    return pad(f.file, 10) + pad(f.job, 10) + pad(f.user, 10) + pad(f.jobNo, 6) + pad(f.outq, 10) + pad(f.form, 10) +
           pad(f.century, 1) + pad(f.date, 6) + pad(f.time, 6) + "XXXXX" + pad(f.splfNo, 4) + "YYY" + pad(f.pages, 6) +
           pad(f.userData, 10);
}
// Baseline slot: century 1 with date 040315 and time 142207 decodes as 2004/03/15 14:22:07, and
// pages 000120 decodes as three blanks then 120.
SplfFields sample() {
    return {"QSYSPRT", "PAYROLL", "JSMITH", "123456", "PRT01",  "*STD",
            "1",       "040315",  "142207", "0003",   "000120", "MONTH END "};
}
}  // namespace

// The list request is *ALL padded to 10, a Q marker, then the library from column 11, for 124
// bytes in all.
TEST(OutqRequest, TheListAndTheCheckOfAQueueArePaddedToTheirColumnsAndCut) {
    const std::string list = OutqListRequest("QGPL");
    EXPECT_EQ(list.size(), 124u);
    EXPECT_EQ(list, pad("*ALL      QQGPL", 124));
    // The check form pads or cuts the queue to 10 and keeps the library text as keyed.
    EXPECT_EQ(OutqQueryRequest("PRT01", "*LIBL"), pad("PRT01     Q*LIBL", 124));
    // A twelve-letter queue keeps only ABCDEFGHIJ before the Q marker.
    EXPECT_EQ(OutqQueryRequest("ABCDEFGHIJKL", "LIB"), pad("ABCDEFGHIJQLIB", 124));
    // A library text reaching past column 100 is cut there: 101-124 stay blank.
    const std::string longLib = OutqListRequest(std::string(120, 'L'));
    // Columns 11 to 99 hold 89 characters of library before the cut at column 100.
    EXPECT_EQ(longLib.substr(11, 89), std::string(89, 'L'));
    EXPECT_EQ(longLib.substr(100), std::string(24, ' '));
}

// Each row is 72 characters: queue and library each padded to 10 plus a blank, then the 50-column
// description, e.g. QPRINT plus 5 blanks, then QGPL plus 7 blanks.
TEST(OutqSlots, RowsOfABlock) {
    struct Case {
        const char* name;
        std::vector<std::string> parts;
        QStringList rows;
    };
    const std::string q1 = outqSlot("QPRINT", "QGPL", "Default printer");
    // A slot holding only a description still yields a row: 22 blanks, then the description.
    const std::string descOnly = outqSlot("", "", "Only a description");
    const std::string blank(70, ' ');
    // Fourteen 70-column slots use 980 of the 1000 data columns, so all fourteen are read. A blank
    // slot stops the block, so the third q1 after it is never read.
    const Case cases[] = {
        {"one slot", {q1}, {QString::fromLatin1("QPRINT     QGPL       Default printer") + QString(35, ' ')}},
        {"description only counts",
         {descOnly},
         {QString(22, ' ') + QString::fromLatin1(pad("Only a description", 50).c_str())}},
        {"empty slot ends the block", {q1, blank, q1}, {QString::fromLatin1(OutqListSlot::row(q1).toLatin1())}},
        {"no slot", {}, {}},
        {"fourteen full parts", std::vector<std::string>(14, q1), QStringList(14, OutqListSlot::row(q1))},
    };
    for (const Case& c : cases) {
        const QStringList rows = outqListRows(reply(c.parts, "(END)"));
        EXPECT_EQ(rows, c.rows) << c.name;
        // Every row must be exactly 72 characters, whatever its content.
        for (const QString& r : rows) EXPECT_EQ(r.size(), 72) << c.name;
    }
}

TEST(OutqSlots, CheckLibraryIsTheFirstSlotsLibrary) {
    // The check takes the library of the first slot; an invalid reply with no slots gives a null
    // QString.
    EXPECT_EQ(outqCheckLibrary(reply({outqSlot("PRT01", "MYLIB", "x")}, "(END)")), QStringLiteral("MYLIB"));
    EXPECT_EQ(outqCheckLibrary(reply({}, "(INVALID)")), QString());
}

// (MORE) is found even with blanks around it, (INVALID) gives Invalid, and both (END) and a blank
// control area give End.
TEST(ListBlocks, MoreOrInvalidAnywhereInTheControlAreaAndAnythingElseEndsTheList) {
    EXPECT_EQ(listBlockEnd(reply({}, "(MORE)")), ListBlockEnd::More);
    EXPECT_EQ(listBlockEnd(reply({}, "  (MORE)  ")), ListBlockEnd::More);
    EXPECT_EQ(listBlockEnd(reply({}, "(INVALID)")), ListBlockEnd::Invalid);
    EXPECT_EQ(listBlockEnd(reply({}, "(END)")), ListBlockEnd::End);
    EXPECT_EQ(listBlockEnd(reply({}, "")), ListBlockEnd::End);
}

TEST(SpoolListRequestLayout, QueueLibraryAndUserStandInTheirColumnsCutToTheirWidths) {
    const std::string r = SpoolListRequest("PRT01", "QGPL", "*CURRENT");
    // The queue takes 10 columns, then an F marker, the library in 10, and the user from column
    // 21.
    EXPECT_EQ(r, pad("PRT01     FQGPL      *CURRENT", 124));
    // An 11-letter queue and a 12-letter library are each cut to 10; a 90-character user is cut to
    // 79, so that columns 100 to 123 stay blank.
    const std::string cut = SpoolListRequest("ABCDEFGHIJK", "LIBRARYNAME1", std::string(90, 'U'));
    EXPECT_EQ(cut.substr(0, 21), "ABCDEFGHIJFLIBRARYNAM");
    EXPECT_EQ(cut.substr(21, 79), std::string(79, 'U'));
    EXPECT_EQ(cut.substr(100), std::string(24, ' '));
}

TEST(SpoolSlots, DecodesEveryField) {
    struct Case {
        const char* name;
        SplfFields in;
        QString date, pages, job, userData;
    };
    // Starts a case from sample() and applies one change through the lambda.
    auto with = [](auto f) {
        SplfFields s = sample();
        f(s);
        return s;
    };
    // Century 0 maps to 19xx, and 1 or blank to 20xx. Pages lose leading zeros but keep a lone
    // final 0. Job is the trimmed job name, a slash, then the four-digit spool number.
    const Case cases[] = {
        {"sample", sample(), "2004/03/15    14:22:07", "   120", "PAYROLL/0003", "MONTH END "},
        {"century 0 is 19xx", with([](SplfFields& s) {
             s.century = "0";
             s.date = "991231";
         }),
         "1999/12/31    14:22:07", "   120", "PAYROLL/0003", "MONTH END "},
        {"blank century is 20xx", with([](SplfFields& s) {
             s.century = " ";
             s.date = "050101";
         }),
         "2005/01/01    14:22:07", "   120", "PAYROLL/0003", "MONTH END "},
        {"no pages keeps the last 0", with([](SplfFields& s) { s.pages = "000000"; }), "2004/03/15    14:22:07",
         "     0", "PAYROLL/0003", "MONTH END "},
        {"inner zeros stay", with([](SplfFields& s) { s.pages = "012305"; }), "2004/03/15    14:22:07", " 12305",
         "PAYROLL/0003", "MONTH END "},
        {"user data keeps blanks", with([](SplfFields& s) { s.userData = "  AB"; }), "2004/03/15    14:22:07", "   120",
         "PAYROLL/0003", "  AB      "},
        {"trimmed job parts", with([](SplfFields& s) { s.job = " QPADEV01"; }), "2004/03/15    14:22:07", "   120",
         "QPADEV01/0003", "MONTH END "},
    };
    for (const Case& c : cases) {
        SpoolListEntry e;
        // Each slot here is non-blank, so decode must succeed, and the fields left unvaried must
        // decode the same in every case.
        ASSERT_TRUE(SpoolListSlot::decode(splfSlot(c.in), e)) << c.name;
        EXPECT_EQ(e.date, c.date) << c.name;
        EXPECT_EQ(e.pages, c.pages) << c.name;
        EXPECT_EQ(e.job, c.job) << c.name;
        EXPECT_EQ(e.userData, c.userData) << c.name;
        EXPECT_EQ(e.file, QStringLiteral("QSYSPRT")) << c.name;
        EXPECT_EQ(e.user, QStringLiteral("JSMITH")) << c.name;
        EXPECT_EQ(e.jobNumber, QStringLiteral("123456")) << c.name;
        EXPECT_EQ(e.outq, QStringLiteral("PRT01")) << c.name;
        EXPECT_EQ(e.form, QStringLiteral("*STD")) << c.name;
        EXPECT_TRUE(e.refusal().isEmpty()) << c.name;
    }
}

TEST(SpoolSlots, EmptyIsJudgedOnTheFirst87Columns) {
    SpoolListEntry e;
    // Only the first 87 columns decide emptiness. Text in the user data alone still counts as
    // empty, while one non-blank in column 87 makes a real slot.
    EXPECT_FALSE(SpoolListSlot::decode(std::string(87, ' ') + "USERDATA10", e));
    EXPECT_TRUE(SpoolListSlot::decode(std::string(86, ' ') + "1" + std::string(10, ' '), e));
}

TEST(SpoolSlots, BlocksEndAtTheFirstEmptySlot) {
    const std::string s = splfSlot(sample());
    // 97 blanks make one empty spool slot.
    const std::string blank(97, ' ');
    struct Case {
        const char* name;
        std::string reply;
        size_t count;
    };
    // Ten 97-column slots use 970 of the 1000 data columns. A blank slot stops reading, so slots
    // after it are dropped even when the control area says (MORE).
    const Case cases[] = {
        {"ten full", reply(std::vector<std::string>(10, s), "(MORE)"), 10},
        {"third blank ends early", reply({s, s, blank, s, s, s, s, s, s, s}, "(MORE)"), 2},
        {"invalid block", reply({}, "(INVALID)"), 0},
        {"first blank", reply({blank, s}, "(END)"), 0},
    };
    for (const Case& c : cases) EXPECT_EQ(spoolListEntries(c.reply).size(), c.count) << c.name;
}

// Rows of a block that repeat most of the row before (its user, queue,
// date): each row shows its own slot, whichever one field differs.
TEST(SpoolSlots, EachRowOfABlockIsItsOwnSlot) {
    // Rows 1 to 8 each differ from the sample in one field; row 9 differs in three.
    std::vector<SplfFields> rows(10, sample());
    rows[1].file = "QPRTSPLF";
    rows[2].job = "INVOICES";
    rows[3].user = "AJONES";
    rows[4].jobNo = "123457";
    rows[5].outq = "PRT02";
    rows[6].form = "*INV";
    rows[7].century = "0";
    rows[8].time = "142208";
    rows[9].splfNo = "0004";
    rows[9].pages = "000121";
    rows[9].userData = "YEAR END  ";
    std::vector<std::string> slotTexts;
    for (const SplfFields& f : rows) slotTexts.push_back(splfSlot(f));
    const std::vector<SpoolListEntry> entries = spoolListEntries(reply(slotTexts, "(MORE)"));
    ASSERT_EQ(entries.size(), rows.size());
    for (size_t i = 0; i < rows.size(); ++i) {
        SpoolListEntry alone;
        // Decoding a slot on its own is the reference: the block decode must match it row by row,
        // so no row may carry a value over from the row before.
        ASSERT_TRUE(SpoolListSlot::decode(slotTexts[i], alone));
        const SpoolListEntry& e = entries[i];
        EXPECT_EQ(QStringList({e.date, e.file, e.user, e.outq, e.pages, e.form, e.jobNumber, e.job, e.userData,
                               e.jobName, e.splfNumber}),
                  QStringList({alone.date, alone.file, alone.user, alone.outq, alone.pages, alone.form, alone.jobNumber,
                               alone.job, alone.userData, alone.jobName, alone.splfNumber}))
            << "row " << i;
    }
    // Spot checks that the changed job name, the changed spool number and century 0 land on their
    // own rows.
    EXPECT_EQ(entries[2].job, QStringLiteral("INVOICES/0003"));
    EXPECT_EQ(entries[9].job, QStringLiteral("PAYROLL/0004"));
    EXPECT_EQ(entries[7].date.left(2), QStringLiteral("19"));
}

TEST(SpoolSlots, RefusesWhatADownloadCouldNotName) {
    struct Case {
        const char* job;
        const char* number;
        bool refused;
    };
    // A spool number is accepted when it is all digits and not zero, even a short one like 12.
    // Zero, empty, letters or a sign are refused, as is a job name that is empty or holds a slash.
    const Case cases[] = {
        {"PAYROLL", "0001", false}, {"PAYROLL", "9999", false}, {"PAYROLL", "12", false},
        {"PAYROLL", "0000", true},  {"PAYROLL", "", true},      {"PAYROLL", "12A4", true},
        {"PAYROLL", "-001", true},  {"PAY/ROLL", "0001", true}, {"", "0001", true},
    };
    for (const Case& c : cases) {
        SplfFields f = sample();
        f.job = c.job;
        f.splfNo = c.number;
        SpoolListEntry e;
        ASSERT_TRUE(SpoolListSlot::decode(splfSlot(f), e));
        // Refused slots still decode; the refusal is reported only through refusal().
        EXPECT_EQ(!e.refusal().isEmpty(), c.refused) << c.job << " " << c.number;
    }
}

TEST(Selection, NormalisesAndFillsIn) {
    struct Case {
        SpoolSelection in;
        bool valid;
        SpoolSelection out;
    };
    // Input is trimmed and uppercased, and all or current gain a leading asterisk. An empty queue
    // with a user becomes *ALL, and a *ALL queue drops its library. A named queue without a
    // library is invalid, though its user is still filled in. With no queue and no user, nothing
    // changes.
    const Case cases[] = {
        {{"", "", "jsmith"}, true, {"*ALL", "", "JSMITH"}},
        {{"prt01", "", ""}, false, {"PRT01", "", "*ALL"}},
        {{" all ", "qgpl", "current"}, true, {"*ALL", "", "*CURRENT"}},
        {{"prt01", " mylib ", "all"}, true, {"PRT01", "MYLIB", "*ALL"}},
        {{"prt01", "*libl", ""}, true, {"PRT01", "*LIBL", "*ALL"}},
        {{"", "QGPL", ""}, false, {"", "QGPL", ""}},
        {{"", "", ""}, false, {"", "", ""}},
    };
    for (const Case& c : cases) {
        SpoolSelection s = c.in;
        EXPECT_EQ(normaliseSelection(s), c.valid) << c.in.outq.toStdString();
        EXPECT_EQ(s.outq, c.out.outq);
        EXPECT_EQ(s.library, c.out.library);
        EXPECT_EQ(s.user, c.out.user);
    }
    EXPECT_EQ(splfScreenCaption("", "*ALL", "JSMITH"), QStringLiteral("iSeries Spool Files - /*ALL/JSMITH"));
}
