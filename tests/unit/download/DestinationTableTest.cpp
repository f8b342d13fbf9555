#include <gtest/gtest.h>

#include <QDir>
#include <QFileInfo>

#include "client/delivery/OfficeMailDelivery.h"
#include "client/download/ReportDelivery.h"
#include "client/download/SpoolFileRow.h"
#include "tests/support/core/CoreTestSupport.h"
#include "tests/support/core/ScriptedHost.h"
#include "tests/support/core/TransferTestSupport.h"

// The destinations' table: each row is delivered through the procedure it
// names, laid out as it says, in every run that can deliver it.
namespace {
struct DocumentCase {
    Destination destination;
    const char* file;
    const char* starts;  // how the document written begins
};
const DocumentCase kDocuments[] = {
    {Destination::TextFile, "out.txt", ""},
    {Destination::HtmlDocument, "out.html", "<"},
    {Destination::XmlDocument, "out.xml", "<?xml"},
    {Destination::PdfDocument, "out.pdf", "%PDF"},
};
}  // namespace

// The documents are delivered below the windows: a run without any window
// writes them, and keeps what was there when the host stops answering.
TEST(DestinationTable, EachDocumentIsWrittenWithNoWindowAndAnEarlierOneSurvivesASilentHost) {
    for (const DocumentCase& c : kDocuments) {
        const ProcessType& type = ProcessTypeOf(c.destination);
        SCOPED_TRACE(type.text.toStdString());
        CoreTestContext t;
        std::shared_ptr<ScriptedHost> host = UseScriptedHost(t.ctx);
        DownloadOptions options = TextFileOptions();
        options.destination = type.id;
        options.pdfPaperSize = QStringLiteral("Best fit");
        options.pdfFontSize = QStringLiteral("10");
        options.pdfVertSize = QStringLiteral("Auto");
        options.htmlFontSize = QStringLiteral("10");
        StatusRecorder progress{t.ctx.link};
        RunDeliveries run{t.ctx, progress};

        const QString path = t.dir.path() + QLatin1Char('/') + QString::fromLatin1(c.file);
        host->replies(SpoolReplies::report(SalesReport(), " 80"));
        const ReportOutcome delivered = DeliverReport(run, options, SampleRow(), path);
        ASSERT_EQ(delivered.status, ReportOutcome::Delivered);
        EXPECT_EQ(delivered.target, path);
        const std::string written = ReadFileBytes(path);
        EXPECT_EQ(written.rfind(c.starts, 0), 0u) << written.substr(0, 40);
        EXPECT_GT(written.size(), 100u);

        // The host falls silent in the middle of the next report of that name.
        host->reply(SpoolReplies::report(NumberedRecords(15), " 80")[0]);
        host->script.push_back({ScriptedHost::Step::Silence, {}});
        t.ctx.link.replyTimeoutMs = 200;
        t.boxes->expect(QStringLiteral("Error in SendReceive procedure."));
        EXPECT_EQ(DeliverReport(run, options, SampleRow(), path).status, ReportOutcome::Failed);
        EXPECT_TRUE(t.boxes->done());
        EXPECT_EQ(ReadFileBytes(path), written);
        EXPECT_EQ(QDir(t.dir.path()).entryList(QDir::Files), QStringList{QString::fromLatin1(c.file)});
    }
}

// Every row names its procedure and its layout: the text file's pages, the
// full view's separators, the office programs' page marks, the mail's text;
// the preview, the printer and the documents draw their own pages.
TEST(DestinationTable, EveryRowHasItsDeliveryAndTheLayoutOfItsDocuments) {
    using D = Destination;
    const std::pair<Destination, ProcessCode> layouts[] = {
        {D::ViewFewPages, ProcessCode::Other},      {D::ViewEntireReport, ProcessCode::FullView},
        {D::PcPrinter, ProcessCode::Other},         {D::TextFile, ProcessCode::Text},
        {D::HtmlDocument, ProcessCode::Other},      {D::XmlDocument, ProcessCode::Other},
        {D::PdfDocument, ProcessCode::Other},       {D::NetscapeMail, ProcessCode::Text},
        {D::OutlookExpressMail, ProcessCode::Text}, {D::OutlookMail, ProcessCode::Text},
        {D::LotusNotes, ProcessCode::Text},         {D::MicrosoftExcel, ProcessCode::Office},
        {D::Lotus123, ProcessCode::Office},         {D::MicrosoftWord, ProcessCode::Office},
        {D::MicrosoftWord695, ProcessCode::Office}, {D::LotusWordPro, ProcessCode::Office},
    };
    ASSERT_EQ(std::size(layouts), ProcessTypeTable().size());
    for (const auto& [destination, layout] : layouts) {
        const ProcessType& type = ProcessTypeOf(destination);
        SCOPED_TRACE(type.text.toStdString());
        EXPECT_EQ(type.id, destination);
        EXPECT_NE(type.deliver, nullptr);
        EXPECT_EQ(type.layout, layout);
    }
}

// A run without windows (the batch run's composition) delivers exactly the
// rows marked unattended; a viewer there is refused before the host is asked.
TEST(DestinationTable, ARunWithoutWindowsDeliversExactlyTheUnattendedRows) {
    CoreTestContext t;
    std::shared_ptr<ScriptedHost> host = UseScriptedHost(t.ctx);
    StatusRecorder progress{t.ctx.link};
    OfficeMailDeliveries programs;
    RunDeliveries run{t.ctx, progress, nullptr, nullptr, &programs};
    for (const ProcessType& type : ProcessTypeTable()) {
        SCOPED_TRACE(type.text.toStdString());
        EXPECT_EQ(run.delivers(type), type.unattended);
        if (type.unattended) continue;
        DownloadOptions options = TextFileOptions();
        options.destination = type.id;
        t.boxes->expect(QStringLiteral("Please select a valid application or format to download the spool file to."));
        ReportOutcome out = DeliverReport(run, options, SampleRow());
        TellAll(out.telling, t.ctx.services, t.ctx.link);
        EXPECT_EQ(out.status, ReportOutcome::Failed);
        EXPECT_TRUE(t.boxes->done());
    }
    EXPECT_TRUE(host->requests.empty());
    // Nor does a run without the programs deliver theirs.
    RunDeliveries documentsOnly{t.ctx, progress};
    for (const ProcessType& type : ProcessTypeTable())
        EXPECT_EQ(documentsOnly.delivers(type), type.program == Program::None && type.unattended)
            << type.text.toStdString();
}
