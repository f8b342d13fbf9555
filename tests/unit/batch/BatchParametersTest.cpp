/*
 * Tests how batch command lines become parameters. GetCommandLineArgs splits one line,
 * BatchArguments chooses between several arguments and one whole line, and ReadParameters types
 * and checks each parameter and names the first bad one with a reason. BatchRow lays the
 * parameters out in the fixed columns of a spooled-file row.
 */
#include <gtest/gtest.h>

#include "client/batch/BatchRun.h"

using namespace BatchRun;

// Only commas and tabs separate; blanks are kept inside a value, as in " B".
TEST(BatchCommandLine, OneLineIsSplitAtCommasAndTabsAndEmptyPartsAreDropped) {
    struct Case {
        const char* line;
        QStringList args;
    };
    const Case cases[] = {
        {"", {}},
        {",,\t,\t", {}},
        {"A,,B", {"A", "B"}},
        {"A, B", {"A", " B"}},
        {"\tSETS:x.spw\t,FILE:*ALL,", {"SETS:x.spw", "FILE:*ALL"}},
        {"a b c", {"a b c"}},
    };
    for (const Case& c : cases) EXPECT_EQ(GetCommandLineArgs(QString::fromLatin1(c.line)), c.args) << c.line;
    QStringList many;
    for (int i = 1; i <= 20; ++i) many << QString::number(i);
    // Twenty values are cut to the first 17 by default and to 18 when 18 is passed, so the second
    // argument is the most values returned.
    EXPECT_EQ(GetCommandLineArgs(many.join(QLatin1Char(','))), many.mid(0, 17));
    EXPECT_EQ(GetCommandLineArgs(many.join(QLatin1Char(',')), 18), many.mid(0, 18));
}

// The program's own arguments: several are parameters each, commas and tabs
// included; one is the whole command line of the older, comma-separated form.
TEST(BatchCommandLine, SeveralArgumentsAreAParameterEachAndASingleOneIsTheWholeLine) {
    // With two or more arguments each is kept whole. Exactly one is split like a command line.
    struct Case {
        const char* name;
        QStringList given;
        QStringList args;
    };
    const Case cases[] = {
        {"several keep their commas",
         {"SETS:/x/with,comma.spw", "NAME:Smith, Ann", "FILE:INV,OICE"},
         {"SETS:/x/with,comma.spw", "NAME:Smith, Ann", "FILE:INV,OICE"}},
        {"several keep their tabs and blanks", {"NAME:\ta b ", " FILE:A"}, {"NAME:\ta b ", " FILE:A"}},
        {"one is the whole line", {"SETS:a.spw,FILE:*ALL"}, {"SETS:a.spw", "FILE:*ALL"}},
        {"one of separators only", {",\t,"}, {}},
        {"none", {}, {}},
    };
    for (const Case& c : cases) EXPECT_EQ(BatchArguments(c.given), c.args) << c.name;
    QStringList twenty;
    for (int i = 1; i <= 20; ++i) twenty << QString::number(i);
    // Twenty arguments give 18, one more than the 17 allowed, so ReadParameters sees the excess
    // and refuses it.
    EXPECT_EQ(BatchArguments(twenty).size(), 18) << "an 18th is kept to be refused";
}

// A named value is TYPE:value with the type in any case. A value without a known type goes by
// position: SETS, FILE, JOB, USER, NBR, SEQ, DATE. A failed positional value or an extra argument
// is named by its position, as "3" or "10". The "/srv/a:b.spw" case goes by position, while
// "D:\x.spw" is refused with type "D".
TEST(BatchCommandLine, EachParameterIsTypedByNameOrPlaceAndTheFirstBadOneIsNamed) {
    const QString start = QStringLiteral("2026/12/10 13:00:00");
    struct Case {
        const char* name;
        QStringList args;
        bool ok;
        // A type name for a named parameter, or a position number for a positional or extra one.
        QString badType;  // when not ok
        // Checks the parsed fields; only called when the case expects success.
        std::function<bool(const Parameters&)> holds;
    };
    // Used by refusal cases, whose fields are not checked.
    const auto any = [](const Parameters&) { return true; };
    const Case cases[] = {
        {"named, lower-case type",
         {"sets:x.spw", "file:QSYSPRT"},
         true,
         {},
         [](const Parameters& p) { return p.settings == QStringList{"x.spw"} && p.file == "QSYSPRT   "; }},
        {"positional",
         {"x.spw", "QSYSPRT", "QPADEV0001", "SWUSER", "123456", "3"},
         true,
         {},
         [](const Parameters& p) {
             // FILE and USER are padded to 10 characters, and SEQ "3" becomes four digits and a
             // blank, "0003 ".
             return p.job == "QPADEV0001" && p.user == "SWUSER    " && p.nbr == "123456" && p.seq == "0003 ";
         }},
        {"a blank before a positional value stays",
         {"x.spw", " QSYSPRT"},
         true,
         {},
         [](const Parameters& p) { return p.file == " QSYSPRT  "; }},
        {"DATE with colons is one value",
         {"FILE:A", "DATE:2026/01/02 10:11:12"},
         true,
         {},
         [](const Parameters& p) { return p.date == "2026/01/02 10:11:12"; }},
        {"DATE by position",
         {"x.spw", "A", "J", "U", "1", "2", "2026/01/02 10:11:12"},
         true,
         {},
         [](const Parameters& p) { return p.date == "2026/01/02 10:11:12"; }},
        {"an empty positional value", {"x.spw", "A", " "}, false, "3", any},
        {"a path with a colon by position",
         {"/srv/a:b.spw", "FILE:A"},
         true,
         {},
         [](const Parameters& p) { return p.settings == QStringList{"/srv/a:b.spw"}; }},
        {"a drive letter is a named type", {"D:\\x.spw", "FILE:A"}, false, "D", any},
        {"no DATE: the start time", {"FILE:A"}, true, {}, [start](const Parameters& p) { return p.date == start; }},
        {"*ALL", {"SETS:a.spw", "FILE:*ALL"}, true, {}, [](const Parameters& p) { return p.wholeQueue(); }},
        {"*all is a file name", {"FILE:*all"}, true, {}, [](const Parameters& p) { return !p.wholeQueue(); }},
        {"NAME any length",
         {"FILE:A", "NAME:a very long base name"},
         true,
         {},
         [](const Parameters& p) { return p.name == "a very long base name"; }},
        {"unknown type", {"FILE:A", "COLOUR:blue"}, false, "COLOUR", any},
        {"empty value", {"FILE:"}, false, "FILE", any},
        {"FILE too long is never cut", {"FILE:QSYSPRTXXXX"}, false, "FILE", any},
        {"JOB too long", {"FILE:A", "JOB:ABCDEFGHIJK"}, false, "JOB", any},
        {"SEQ 0", {"FILE:A", "SEQ:0"}, false, "SEQ", any},
        {"SEQ 10000", {"FILE:A", "SEQ:10000"}, false, "SEQ", any},
        {"SEQ not a number", {"FILE:A", "SEQ:x"}, false, "SEQ", any},
        {"DATE in another form", {"FILE:A", "DATE:10.12.2026 13:00"}, false, "DATE", any},
        {"DATE that is no date", {"FILE:A", "DATE:2026/02/30 10:00:00"}, false, "DATE", any},
        {"tenth positional", {"a", "b", "c", "d", "e", "1", "2026/01/02 10:11:12", "h", "i", "j"}, false, "10", any},
        {"no FILE", {"SETS:a.spw"}, false, "FILE", any},
        // Parts of PC file names in "Save Path": no folder of their own.
        {"NAME leading up", {"FILE:A", "NAME:../x"}, false, "NAME", any},
        {"NAME with a folder", {"FILE:A", "NAME:sub/x"}, false, "NAME", any},
        {"NAME with a backslash", {"FILE:A", "NAME:..\\x"}, false, "NAME", any},
        {"DATA with a folder", {"FILE:A", "DATA:../etc"}, false, "DATA", any},
        {"NAME with an escape sequence", {"FILE:A", "NAME:a\x1b[31mb"}, false, "NAME", any},
        {"DATA with a tab", {"FILE:A", "DATA:a\tb"}, false, "DATA", any},
        // The row's values go to the host as they stand.
        {"FILE with an escape sequence", {"FILE:A\x1b[2J"}, false, "FILE", any},
        {"JOB with a tab", {"FILE:A", "JOB:B\tC"}, false, "JOB", any},
        {"USER with a carriage return", {"FILE:A", "USER:U\rV"}, false, "USER", any},
        {"NBR with a NUL", {"FILE:A", QStringLiteral("NBR:12") + QChar(0) + QStringLiteral("4")}, false, "NBR", any},
        // An option of another program is no settings file nor report.
        {"an option first", {"--help"}, false, "1", any},
        {"an option later", {"FILE:A", "-h"}, false, "2", any},
        {"NAME with dots but no folder",
         {"FILE:A", "NAME:v1..2"},
         true,
         {},
         [](const Parameters& p) { return p.name == "v1..2"; }},
    };
    // ok is compared once. holds runs only when success was expected and happened, so an
    // unexpected refusal does not also fail the field check.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Parameters p;
        BadParameter bad;
        const bool ok = ReadParameters(c.args, start, p, bad);
        EXPECT_EQ(ok, c.ok);
        if (!c.ok) {
            EXPECT_EQ(bad.type, c.badType);
        } else if (ok) {
            EXPECT_TRUE(c.holds(p));
        }
    }
    // One FILE and 17 DATA make 18 arguments. The 18th is refused and named by its position.
    QStringList eighteen{"FILE:A"};
    for (int i = 0; i < 17; ++i) eighteen << QStringLiteral("DATA:x");
    Parameters p;
    BadParameter bad;
    EXPECT_FALSE(ReadParameters(eighteen, start, p, bad)) << "an 18th argument is never dropped";
    EXPECT_EQ(bad.type, "18");
}

// Checked columns as start and width: FILE 0/10, USER 11/10, blank 22/25, DATE 47/19, NBR 67/6,
// JOB/SEQ from 74, DATA 92/10. The row is 102 long.
TEST(BatchCommandLine, TheSpooledFileRowHoldsEachParameterInItsColumns) {
    Parameters p;
    BadParameter bad;
    ASSERT_TRUE(ReadParameters({"FILE:QSYSPRT", "JOB:PAYROLL", "USER:SWUSER", "NBR:123456", "SEQ:12",
                                "DATE:2026/01/02 10:11:12", "DATA:MONTHLY"},
                               QString(), p, bad));
    const std::string row = BatchRow(p);
    ASSERT_EQ(row.size(), 102u) << "never trimmed";
    EXPECT_EQ(row.substr(0, 10), "QSYSPRT   ");
    EXPECT_EQ(row.substr(11, 10), "SWUSER    ");
    EXPECT_EQ(row.substr(22, 25), std::string(25, ' '));
    EXPECT_EQ(row.substr(47, 19), "2026/01/02 10:11:12");
    EXPECT_EQ(row.substr(67, 6), "123456");
    EXPECT_EQ(row.substr(74, 13), "PAYROLL/0012 ");
    EXPECT_EQ(row.substr(92, 10), "MONTHLY   ");

    // A missing FILE or USER leaves every other field in its columns.
    Parameters q;
    // Without USER, a 10-character job with SEQ 9999 gives "ABCDEFGHIJ/9999 ", 16 characters from
    // column 74. NBR and DATA still stay in their columns.
    ASSERT_TRUE(ReadParameters({"FILE:A", "NBR:000001", "JOB:ABCDEFGHIJ", "SEQ:9999", "DATA:D"}, QString(), q, bad));
    const std::string r = BatchRow(q);
    EXPECT_EQ(r.substr(67, 6), "000001");
    EXPECT_EQ(r.substr(74, 16), "ABCDEFGHIJ/9999 ");
    EXPECT_EQ(r.substr(92, 10), "D         ");
}

// Every parameter that cannot be used says why, in words a person who wrote
// the command line can act on; an argument that is no parameter lists the
// parameters there are and their forms.
TEST(BatchCommandLine, EveryRefusedParameterSaysWhy) {
    // Each refusal's reason is compared in full. A "/" in JOB, an over-long FILE or NAME, a
    // control character and an impossible or wrongly written date each have their own text.
    const struct {
        QStringList args;
        const char* type;
        const char* why;
    } cases[] = {
        {{"FILE:X", "SEQ:0"}, "SEQ", "(SEQ is the spooled file's number, a whole number from 1 to 9999)"},
        {{"FILE:X", "SEQ:ab"}, "SEQ", "(SEQ is the spooled file's number, a whole number from 1 to 9999)"},
        {{"FILE:X", "JOB:BIL/LING"},
         "JOB",
         "(JOB is the job's name alone, without \"/\": the spooled file's number is SEQ)"},
        {{"FILE:QSYSPRTLONG"},
         "FILE",
         "(11 characters: FILE is the spooled file's name, or *ALL for the whole queue, at most 10 characters)"},
        {{"FILE:X", "NAME:../esc"},
         "NAME",
         "(NAME becomes part of a file name in the save path: it holds no \"/\" or \"\\\")"},
        {{"FILE:X", "DATE:2024/02/30 10:00:00"},
         "DATE",
         "(DATE is a date and time that exist, written yyyy/mm/dd hh:mm:ss, as 2024/01/31 14:05:09)"},
        {{"FILE:X", "DATE:31.01.2024"},
         "DATE",
         "(DATE is a date and time that exist, written yyyy/mm/dd hh:mm:ss, as 2024/01/31 14:05:09)"},
        {{"FILE:X", "USER:"}, "USER", "(no value after the type)"},
        {{"FILE:X", "DATA:a\tb"}, "DATA", "(a value holds no control character)"},
        {{"FILE:X", "NAME:" + QString(251, QLatin1Char('x'))},
         "NAME",
         "(NAME is at most 250 bytes, to leave room for the file's extension)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.args.join(QLatin1Char(',')).toStdString());
        Parameters p;
        BadParameter bad;
        ASSERT_FALSE(ReadParameters(c.args, QStringLiteral("2024/01/31 14:05:09"), p, bad));
        EXPECT_EQ(bad.type, QString::fromLatin1(c.type));
        EXPECT_EQ(bad.why, QString::fromUtf8(c.why));
    }
    // No parameter at all, and an unknown type: the list of the parameters and their forms.
    for (const QStringList& args : {QStringList{"--help"}, QStringList{"FILE:X", "FORMAT:pdf"}}) {
        Parameters p;
        BadParameter bad;
        ASSERT_FALSE(ReadParameters(args, QString(), p, bad));
        EXPECT_TRUE(bad.why.contains(ParameterTypesText())) << bad.why.toStdString();
    }
    // Spot-checks that the types text numbers each parameter by its position and gives its form.
    for (const char* form : {"1 SETS (a settings file)", "6 SEQ (the spooled file's number, 1 to 9999)",
                             "7 DATE (the date and time it was made, yyyy/mm/dd hh:mm:ss)",
                             "2 FILE (the spooled file's name, or *ALL for the whole queue, at most 10 characters)"})
        EXPECT_TRUE(ParameterTypesText().contains(QLatin1String(form))) << form;
}
