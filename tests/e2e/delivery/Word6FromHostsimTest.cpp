// Word 6/95 started from its open command, showing the report.
#include <gtest/gtest.h>

#include "tests/e2e/delivery/OfficeFromHostsim.h"

TEST_F(Word6FromHostsim, WordIsStartedFromItsOpenCommandAndShowsTheDocumentWithItsPages) {
    useRealTime();
    ASSERT_EQ(deliver("Microsoft Word 6/95"), ReportOutcome::Delivered);
    EXPECT_EQ(started->pids.size(), 1u);  // not answering, started once, then answering
    EXPECT_EQ(screen.status(), QStringLiteral("File has been loaded to Word."));
    const QStringList shown = opener.shown(20000);
    ASSERT_EQ(shown.size(), 1);
    EXPECT_TRUE(shown.first().startsWith(shownFolder() + QLatin1Char('/')));
    EXPECT_TRUE(shown.first().endsWith(u".odt"));
    const QJsonObject facts = OdtFacts(shown.first());
    const QStringList lines = facts.value(QStringLiteral("lines")).toVariant().toStringList();
    ASSERT_EQ(lines.size(), 6);
    EXPECT_TRUE(lines.at(2).startsWith(u"MONTH-END SALES")) << lines.at(2).toStdString();
    EXPECT_FALSE(lines.join(QString()).contains(QChar(0x2022)));
    EXPECT_EQ(facts.value(QStringLiteral("pageBreaks")).toArray(), QJsonArray({2, 4}));

    // Word keeps running: the next report goes to the same program.
    ASSERT_EQ(deliver("Microsoft Word 6/95"), ReportOutcome::Delivered);
    EXPECT_EQ(started->pids.size(), 1u);
}

// Every line where the text file has it, the empty lines a page begins with
// too, in the size the Word delivery gives 80 columns, named after the report.
TEST_F(Word6FromHostsim, TheDocumentHoldsEveryLineOfTheTextFile) {
    HostSimFixture::writeSpooledFile(
        spool.path(), "SALES", "PRT01", QStringLiteral("MONTHEND.splf"),
        "name=MONTHEND\njob=MONTHEND\nuser=SWUSER\njobnumber=100001\nnumber=1\nwidth=80\nformtype=*STD\n"
        "date=2024-06-30\ntime=23:59:01\nuserdata=JUNE\n[records]\n"
        "001 PAGE 1 HEAD\n   3  NORTH  1000.00\n"
        "003 PAGE 2 BELOW TWO EMPTY LINES\n   1  SOUTH  2000.00\n"
        "001 PAGE 3 HEAD\n   3  AFTER TWO EMPTY LINES\n");
    // The text file of the same report: its pages, line by line.
    const QString textFile = work.filePath(QStringLiteral("reference.txt"));
    DownloadOptions options = TextFileOptions();
    options.pageLength = QStringLiteral("Variable");
    StatusRecorder progress{t.ctx.run.link};
    ASSERT_TRUE(ProcTxt(t.ctx.run, options, progress, textFile, ProcessCode::Text,
                        SpoolFileRow::fromGrid(screen.grdSplf(), 1, QString())));
    QList<QStringList> textPages{{}};
    for (const QString& l : QString::fromLatin1(ReadFileBytes(textFile)).split(QStringLiteral("\r\n"))) {
        if (l == QStringLiteral("\f"))
            textPages.append(QStringList{});
        else
            textPages.last() << l;
    }
    if (textPages.last().endsWith(QString())) textPages.last().removeLast();  // the file's last line end
    ASSERT_EQ(textPages.size(), 3);
    ASSERT_EQ(textPages[1].value(0), QString());

    // Long names: the document is named as the other office programs name theirs.
    StoreSetting(t.ctx.run.services, QStringLiteral("FullName"), QStringLiteral("1"));
    useRealTime();
    ASSERT_EQ(deliver("Microsoft Word 6/95"), ReportOutcome::Delivered);
    const QStringList shown = opener.shown(20000);
    ASSERT_EQ(shown.size(), 1);
    EXPECT_TRUE(QFileInfo(shown.first()).fileName().startsWith(u"MONTHEND MONTHEND SWUSER 100001"))
        << shown.first().toStdString();
    const QJsonObject facts = OdtFacts(shown.first());
    const QStringList lines = facts.value(QStringLiteral("lines")).toVariant().toStringList();
    QList<QStringList> wordPages;
    QList<int> breaks;
    for (const QJsonValue& b : facts.value(QStringLiteral("pageBreaks")).toArray()) breaks << b.toInt();
    for (qsizetype i = 0; i < lines.size(); ++i) {
        if (i == 0 || breaks.contains(int(i))) wordPages.append(QStringList{});
        wordPages.last() << lines.at(i);
    }
    EXPECT_EQ(wordPages, textPages);
    EXPECT_EQ(facts.value(QStringLiteral("fontSizes")).toArray(), QJsonArray({QStringLiteral("9pt")}));
}

TEST_F(Word6FromHostsim, AHostThatStopsAnsweringStartsNoWordAndShowsNothing) {
    host->faults().silentAfter = 0;
    t.boxes->expect(QStringLiteral("Error in SendReceive procedure."));
    EXPECT_NE(deliver("Microsoft Word 6/95"), ReportOutcome::Delivered);
    EXPECT_TRUE(started->pids.empty());
    EXPECT_TRUE(opener.shown().isEmpty());
    EXPECT_FALSE(QFileInfo::exists(shownFolder()));
}

// A macro template that is not there: its message is the one box and the
// report's reason, not the word processor's refusal, and no document is shown.
TEST_F(Word6FromHostsim, AMissingMacroTemplateIsWhyTheReportFailed) {
    useRealTime();
    OfficeWindowsOf(t.ctx.windows);
    Office(t.ctx.run).macroWindows.reset();
    StoreSetting(t.ctx.run.services, QStringLiteral("Word macro document"), out.filePath(QStringLiteral("gone.dot")));
    screen.setCheck(ScreenCheck::RunMacro, 1);
    const QString missing =
        QStringLiteral("Macro template file by that name not found.  Please specify the full path and file name.");
    t.boxes->expect(missing);
    screen.grdSplf().setCellSelected(1, 1, true);
    screen.setText(ScreenText::ProcessType, QStringLiteral("Microsoft Word 6/95"));
    const std::vector<ReportOutcome> outcomes = RunSelectedDownloads(t.ctx.windows);
    ASSERT_EQ(outcomes.size(), 1u);
    EXPECT_EQ(outcomes.front().status, ReportOutcome::Failed);
    EXPECT_EQ(outcomes.front().reason, missing.simplified());
    EXPECT_TRUE(t.boxes->done()) << t.boxes->texts().join(QLatin1Char('|')).toStdString();
    EXPECT_TRUE(opener.shown().isEmpty());
}

namespace {
std::string reportOf(int width, int pages, int lines) {
    std::string s =
        "name=MONTHEND\njob=MONTHEND\nuser=SWUSER\njobnumber=100001\nnumber=1\nwidth=" + std::to_string(width) +
        "\nformtype=*STD\ndate=2024-06-30\ntime=23:59:01\nuserdata=JUNE\n[records]\n";
    for (int p = 1; p <= pages; ++p)
        for (int l = 1; l <= lines; ++l) {
            std::string text = "PAGE " + std::to_string(p) + " LINE " + std::to_string(l) + " ";
            while (int(text.size()) < width - 1) text += char('A' + text.size() % 26);
            text += '|';
            s += (l == 1 ? "001 " : "   1") + text + "\n";
        }
    return s;
}
}  // namespace

// A report of 198 columns: every line whole on a line of its landscape page,
// in the size that fits it, three host pages on three pages; a copy the user
// keeps under the same name stays as it was.
TEST_F(Word6FromHostsim, AWideReportKeepsEveryLineWholeAndAnEarlierCopyStays) {
    const QString earlier = shownFolder() + QStringLiteral("/Spwrt.odt");
    ASSERT_TRUE(QDir().mkpath(shownFolder()));
    WriteFileBytes(earlier, "EARLIER");
    const std::string report = reportOf(198, 3, 40);
    HostSimFixture::writeSpooledFile(spool.path(), "SALES", "PRT01", QStringLiteral("MONTHEND.splf"), report);
    useRealTime();
    ASSERT_EQ(deliver("Microsoft Word 6/95"), ReportOutcome::Delivered);
    const QStringList shown = opener.shown(20000);
    ASSERT_EQ(shown.size(), 1);
    EXPECT_NE(shown.first(), earlier);
    EXPECT_EQ(ReadFileBytes(earlier), "EARLIER");
    const QJsonObject facts = OdtFacts(shown.first());
    QStringList expected;
    for (const QString& line : QString::fromStdString(report).split(u'\n'))
        if (line.contains(u'|')) expected << line.mid(4);
    EXPECT_EQ(facts.value(QStringLiteral("lines")).toVariant().toStringList(), expected);
    EXPECT_EQ(facts.value(QStringLiteral("pageBreaks")).toArray(), QJsonArray({40, 80}));
    EXPECT_EQ(facts.value(QStringLiteral("fontSizes")).toArray(), QJsonArray({QStringLiteral("6pt")}));
    // A character of a fixed-pitch face is 0.6 of its size wide.
    const QJsonObject page = facts.value(QStringLiteral("page")).toObject();
    EXPECT_EQ(page.value(QStringLiteral("orientation")).toString(), QStringLiteral("landscape"));
    const double room = page.value(QStringLiteral("page-width")).toDouble() -
                        page.value(QStringLiteral("margin-left")).toDouble() -
                        page.value(QStringLiteral("margin-right")).toDouble();
    EXPECT_GE(room, 198 * 0.6 * 6);
}

// A report that does not arrive, cancelled or from a host that stops
// answering, starts no word processor, shows nothing and leaves the copy the
// user kept.
TEST_F(Word6FromHostsim, AReportThatDoesNotArriveStartsNoWordAndLeavesTheEarlierCopy) {
    const QString earlier = shownFolder() + QStringLiteral("/Spwrt.odt");
    ASSERT_TRUE(QDir().mkpath(shownFolder()));
    WriteFileBytes(earlier, "EARLIER");
    for (const Interruption& c : interruptions()) {
        SCOPED_TRACE(c.name);
        c.interrupt();
        t.boxes->expect(QString::fromLatin1(c.box));
        EXPECT_NE(deliver("Microsoft Word 6/95"), ReportOutcome::Delivered);
        EXPECT_TRUE(t.boxes->done());
        EXPECT_TRUE(started->pids.empty());
        EXPECT_TRUE(opener.shown().isEmpty());
        EXPECT_EQ(QDir(shownFolder()).entryList(QDir::Files | QDir::Hidden), QStringList({"Spwrt.odt"}));
        EXPECT_EQ(ReadFileBytes(earlier), "EARLIER");
    }
}

// An empty report is an empty text file: the document shown holds no line either.
TEST_F(Word6FromHostsim, AnEmptyReportShowsADocumentAsEmptyAsItsTextFile) {
    HostSimFixture::writeSpooledFile(
        spool.path(), "SALES", "PRT01", QStringLiteral("MONTHEND.splf"),
        "name=MONTHEND\njob=MONTHEND\nuser=SWUSER\njobnumber=100001\nnumber=1\nwidth=80\n[records]\n");
    useRealTime();
    ASSERT_EQ(deliver("Microsoft Word 6/95"), ReportOutcome::Delivered);
    const QStringList shown = opener.shown(20000);
    ASSERT_EQ(shown.size(), 1);
    const QJsonObject facts = OdtFacts(shown.first());
    EXPECT_EQ(facts.value(QStringLiteral("lines")).toVariant().toStringList().join(QString()), QString());
    EXPECT_TRUE(facts.value(QStringLiteral("pageBreaks")).toArray().isEmpty());
}
