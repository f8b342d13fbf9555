// A report becomes a workbook or a document, under its own name, and an earlier one stays.
#include <gtest/gtest.h>

#include "tests/e2e/delivery/OfficeFromHostsim.h"

TEST_F(OfficeFromHostsim, AThreePageReportBecomesAWorkbookWithItsPagesOpenedForTheUser) {
    ASSERT_EQ(deliver("Microsoft Excel"), ReportOutcome::Delivered);
    const QString book = out.filePath(QStringLiteral("Spwrt.xlsx"));
    EXPECT_EQ(opened(), QStringList({"xdg-open " + book}));
    const QJsonObject facts = XlsxFacts(book);
    const QStringList a = columnA(facts);
    ASSERT_EQ(a.size(), 6);
    EXPECT_TRUE(a.at(2).startsWith(u"MONTH-END SALES")) << a.at(2).toStdString();
    EXPECT_FALSE(a.join(QString()).contains(QChar(0x2022)));
    QList<int> breaks;
    for (const QJsonValue& b : facts.value(QStringLiteral("rowBreaks")).toArray()) breaks << b.toInt();
    EXPECT_EQ(breaks, QList<int>({2, 4}));
    EXPECT_EQ(screen.status(), QStringLiteral("Load to Excel complete as ") + book + QStringLiteral("."));
}

TEST_F(OfficeFromHostsim, AThreePageReportBecomesADocumentWithItsPagesOpenedForTheUser) {
    ASSERT_EQ(deliver("Microsoft Word"), ReportOutcome::Delivered);
    const QString doc = out.filePath(QStringLiteral("Spwrt.odt"));
    EXPECT_EQ(opened(), QStringList({"xdg-open " + doc}));
    const QJsonObject facts = OdtFacts(doc);
    EXPECT_EQ(facts.value(QStringLiteral("pageBreaks")).toArray().size(), 2);
    EXPECT_EQ(facts.value(QStringLiteral("fontSizes")).toArray(), QJsonArray({QStringLiteral("9pt")}));
    EXPECT_FALSE(
        facts.value(QStringLiteral("lines")).toVariant().toStringList().join(QString()).contains(QChar(0x2022)));
}

// Every character of the code page reaches the document in the column it had
// in the report; the controls, which no reader shows, as blanks.
TEST_F(OfficeFromHostsim, EveryByteOfTheCodePageReachesTheDocumentInItsColumn) {
    std::string printable, controls;
    for (int b = 0x20; b <= 0xFF; ++b)
        if (b != 0x95) printable += char(b);  // 149 is the page mark
    for (int b = 0x01; b < 0x20; ++b)
        if (b != '\t' && b != '\n' && b != '\r' && b != '\f') controls += char(b);
    HostSimFixture::writeSpooledFile(spool.path(), "SALES", "PRT01", QStringLiteral("MONTHEND.splf"),
                                     "name=MONTHEND\njob=MONTHEND\nuser=SWUSER\njobnumber=100001\n[records]\n"
                                     "001 " +
                                         printable + "\n   1" + controls + "|\n");
    ASSERT_EQ(deliver("Microsoft Word"), ReportOutcome::Delivered);
    QString expected;
    for (char16_t c = 0x20; c < 0x7F; ++c) expected += QChar(c);
    expected += QStringLiteral(
        u" \u20ac \u201a\u0192\u201e\u2026\u2020\u2021\u02c6\u2030\u0160\u2039\u0152 \u017d  "
        u"\u2018\u2019\u201c\u201d\u2013\u2014\u02dc\u2122\u0161\u203a\u0153 \u017e\u0178");
    for (char16_t c = 0xA0; c <= 0xFF; ++c) expected += QChar(c);
    const QJsonObject facts = OdtFacts(out.filePath(QStringLiteral("Spwrt.odt")));
    EXPECT_EQ(facts.value(QStringLiteral("lines")).toVariant().toStringList(),
              QStringList({expected, QString(27, QLatin1Char(' ')) + QLatin1Char('|')}));
    EXPECT_TRUE(facts.value(QStringLiteral("pageBreaks")).toArray().isEmpty());
}

// The word processor here writes its own format under its own extension: a
// document of that name from an earlier run is no free name and stays.
TEST_F(OfficeFromHostsim, AnEarlierDocumentOfTheSameNameIsKept) {
    const QString earlier = out.filePath(QStringLiteral("Spwrt.odt"));
    WriteFileBytes(earlier, "EARLIER");
    ASSERT_EQ(deliver("Microsoft Word"), ReportOutcome::Delivered);
    EXPECT_EQ(ReadFileBytes(earlier), "EARLIER");
    ASSERT_EQ(opened().size(), 1);
    const QString doc = opened().at(0).mid(QStringLiteral("xdg-open ").size());
    EXPECT_NE(doc, earlier);
    EXPECT_EQ(OdtFacts(doc).value(QStringLiteral("pageBreaks")).toArray().size(), 2);
}

TEST_F(OfficeFromHostsim, ABatchRunSavesUnderItsNamesAndOpensNothing) {
    t.ctx.run.mode.gBatchMode = true;
    t.ctx.run.mode.gBatchNoDialogs = true;
    frmSaveAs& save = SaveDialog(t.ctx.windows, frmSaveAs::Kind::Text);
    for (const auto& [type, name] :
         {std::pair{"Microsoft Excel", "batch.xlsx"}, std::pair{"Microsoft Word", "batch.doc"}}) {
        save.txtSave->setText(out.filePath(QString::fromLatin1(name)));
        save.setTxtSaveTag(QStringLiteral("1"));
        ASSERT_EQ(deliver(type), ReportOutcome::Delivered) << type;
        EXPECT_TRUE(save.txtSaveTag().isEmpty());
    }
    EXPECT_EQ(XlsxFacts(out.filePath(QStringLiteral("batch.xlsx"))).value(QStringLiteral("rowBreaks")).toArray().size(),
              2);
    EXPECT_EQ(OdtFacts(out.filePath(QStringLiteral("batch.odt"))).value(QStringLiteral("pageBreaks")).toArray().size(),
              2);
    EXPECT_TRUE(opened().isEmpty());
}

TEST_F(OfficeFromHostsim, AHostThatStopsAnsweringLeavesTheEarlierWorkbookAndNoProgramStarted) {
    const QString earlier = out.filePath(QStringLiteral("Spwrt.xlsx"));
    WriteFileBytes(earlier, "EARLIER");
    host->faults().silentAfter = 0;
    t.boxes->expect(QStringLiteral("Error in SendReceive procedure."));
    EXPECT_NE(deliver("Microsoft Excel"), ReportOutcome::Delivered);
    EXPECT_EQ(ReadFileBytes(earlier), "EARLIER");
    EXPECT_TRUE(opened().isEmpty());
}

// A macro workbook or template that is not there stops the Excel and the Word
// delivery, and a run over reports says so as the report's reason, not the
// office program's own error that may follow it; the earlier document of the
// batch name stays. A host that stops answering stops the report before any
// macro is looked for.
TEST_F(OfficeFromHostsim, AMissingMacroFileIsWhyTheReportFailed) {
    t.ctx.run.mode.gBatchMode = true;
    t.ctx.run.mode.gBatchNoDialogs = true;
    // As in a run without windows: no macro dialog, the fields as remembered.
    OfficeWindowsOf(t.ctx.windows);
    Office(t.ctx.run).macroWindows.reset();
    frmSaveAs& save = SaveDialog(t.ctx.windows, frmSaveAs::Kind::Text);
    StoreSetting(t.ctx.run.services, QStringLiteral("Excel macro sheet"), out.filePath(QStringLiteral("gone.xlsm")));
    StoreSetting(t.ctx.run.services, QStringLiteral("Word macro document"), out.filePath(QStringLiteral("gone.dot")));
    screen.setCheck(ScreenCheck::RunMacro, 1);
    const QString wordMissing =
        QStringLiteral("Macro template file by that name not found.  Please specify the full path and file name.");
    const struct {
        const char* name;
        const char* processType;
        const char* saveAs;
        const char* earlier;
        bool hostSilent;
        QString reason;
        QStringList boxes;
    } cases[] = {
        {"Excel, the host answers",
         "Microsoft Excel",
         "batch.xlsx",
         "batch.xlsx",
         false,
         QStringLiteral("Macro workbook by that name not found..."),
         {QStringLiteral("Macro workbook by that name not found..."), QStringLiteral("Error 1004")}},
        {"Word, the host answers", "Microsoft Word", "batch.doc", "batch.odt", false, wordMissing, {wordMissing}},
        {"Excel, the host stops answering",
         "Microsoft Excel",
         "batch.xlsx",
         "batch.xlsx",
         true,
         QStringLiteral("Error in SendReceive procedure."),
         {QStringLiteral("Error in SendReceive procedure.")}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString earlier = out.filePath(QString::fromLatin1(c.earlier));
        WriteFileBytes(earlier, "EARLIER");
        if (c.hostSilent) {
            host->faults().silentAfter = 0;
            ASSERT_TRUE(host->connectJobPort(t.ctx.run));
        }
        for (const QString& box : c.boxes) t.boxes->expect(box);
        save.txtSave->setText(out.filePath(QString::fromLatin1(c.saveAs)));
        save.setTxtSaveTag(QStringLiteral("1"));
        screen.grdSplf().setCellSelected(1, 1, true);
        screen.setText(ScreenText::ProcessType, QString::fromLatin1(c.processType));
        const std::vector<ReportOutcome> outcomes = RunSelectedDownloads(t.ctx.windows);
        ASSERT_EQ(outcomes.size(), 1u);
        EXPECT_EQ(outcomes.front().status, ReportOutcome::Failed);
        // The reason stands on one line, its blanks as one.
        EXPECT_TRUE(outcomes.front().reason.startsWith(c.reason.simplified())) << outcomes.front().reason.toStdString();
        EXPECT_TRUE(t.boxes->done()) << t.boxes->texts().join(QLatin1Char('|')).toStdString();
        EXPECT_EQ(ReadFileBytes(earlier), "EARLIER");
    }
}

// A Word delivery that does not get the report (the host stops answering, the
// user cancels) leaves the document of the batch run's name as it was, and
// starts no word processor.
TEST_F(OfficeFromHostsim, AWordDeliveryThatGetsNoReportKeepsTheEarlierDocument) {
    t.ctx.run.mode.gBatchMode = true;
    t.ctx.run.mode.gBatchNoDialogs = true;
    frmSaveAs& save = SaveDialog(t.ctx.windows, frmSaveAs::Kind::Text);
    const QString earlier = out.filePath(QStringLiteral("batch.odt"));
    WriteFileBytes(earlier, "EARLIER");
    for (const Interruption& c : interruptions()) {
        SCOPED_TRACE(c.name);
        save.txtSave->setText(out.filePath(QStringLiteral("batch.doc")));
        save.setTxtSaveTag(QStringLiteral("1"));
        c.interrupt();
        t.boxes->expect(QString::fromLatin1(c.box));
        EXPECT_NE(deliver("Microsoft Word"), ReportOutcome::Delivered);
        EXPECT_TRUE(t.boxes->done());
        EXPECT_EQ(ReadFileBytes(earlier), "EARLIER");
        EXPECT_EQ(QDir(out.path()).entryList(QDir::Files | QDir::Hidden), QStringList({"batch.odt"}));
        EXPECT_EQ(standIns->running(QStringLiteral("word.application")), nullptr);
        EXPECT_TRUE(opened().isEmpty());
    }
}

// The copies 1-2-3 and WordPro show are named from the report, as the
// workbook and the document of Excel and Word are, never after the counter
// of a work file; 1-2-3 fits its columns.
TEST_F(OfficeFromHostsim, TheCopiesOfLotusAndWordProAreNamedFromTheReport) {
    StoreSetting(t.ctx.run.services, QStringLiteral("FullName"), QStringLiteral("1"));
    const QString name = QStringLiteral("MONTHEND MONTHEND SWUSER 100001 0001 2024-06-30 23-59-01");
    for (const char* type : {"Lotus 123", "Lotus WordPro"}) {
        SCOPED_TRACE(type);
        const QString ext = std::string(type) == "Lotus 123" ? QStringLiteral("xlsx") : QStringLiteral("odt");
        // Twice: the second work file takes a counter; its copy does not.
        ASSERT_EQ(deliver(type), ReportOutcome::Delivered);
        ASSERT_EQ(deliver(type), ReportOutcome::Delivered);
        standIns.reset();  // the programs end: what they hold is shown
        const QDir shown(work.filePath(QStringLiteral("shown")));
        EXPECT_EQ(shown.entryList({QStringLiteral("*.") + ext}, QDir::Files, QDir::Name),
                  (QStringList{name + QStringLiteral(" (2).") + ext, name + QLatin1Char('.') + ext}));
        if (ext == QLatin1String("xlsx")) {
            const QJsonObject widths =
                XlsxFacts(shown.filePath(name + QStringLiteral(".xlsx"))).value(QStringLiteral("widths")).toObject();
            EXPECT_FALSE(widths.isEmpty());
        }
        for (const QString& f : shown.entryList(QDir::Files)) QFile::remove(shown.filePath(f));
        auto desktop = std::make_unique<DesktopAutomation>();
        standIns = std::make_unique<OfficeStandIns>(
            StandInDesk{[this] { return t.processes; }, [this] { return work.filePath(QStringLiteral("shown")); }});
        standIns->registerWith(*desktop);
        t.ctx.run.services.automation = std::move(desktop);
    }
}
