/*
 * Puts a whole report into the body of a new message. ProcEmail streams the spool records through
 * HtmlBodySink into a work file, written as HTML or as plain lines depending on the configured
 * version, and then starts the mail program in compose mode with that file. The other three entry
 * points get the program and the body text through OpenMail and insert it by keystrokes or
 * automation. Every failure path sets the pointer back to normal, and success is reported through
 * MailDone.
 */
#include "EmailBody.h"

#include <QFile>

#include "client/download/PageModel.h"
#include "client/download/PcFileName.h"
#include "client/download/ProcTxt.h"
#include "client/download/ReportFile.h"
#include "client/download/RunContext.h"
#include "client/download/SpoolExchange.h"
#include "platform/Codec.h"
#include "platform/MailAutomation.h"
#include "platform/MousePointer.h"

namespace {
// The report's records as the paragraphs of an HTML body (plain lines for
// Netscape 4.6), on the page model's lines: blank paragraphs for the empty
// lines, two between pages.
class HtmlBodySink : public SpoolRecordSink, private PageCanvas {
public:
    // The page model keeps the layout unless blank lines are to be removed.
    HtmlBodySink(RunContext& ctx, const QString& name, bool plain, bool removeLayout)
        : ctx_(ctx), name_(name), plain_(plain), pages_(PageModelOptions{.layout = !removeLayout}) {}
    // The file is opened only once the exchange accepts the report; the HTML head is written at
    // that point.
    void accepted(const std::string&) override {
        file.open(ctx_, name_, false);
        if (plain_) return;  // Netscape 4.6 takes plain lines, without any HTML head
        for (const char* l :
             {"<HTML>", "<HEAD>", "<META HTTP-EQUIV=\"Content-Type\" CONTENT=\"text/html; charset=windows-1252\">",
              "<META NAME=\"Generator\" CONTENT=\"Microsoft Word\">", "</HEAD>", "<BODY>", "",
              "<FONT FACE=\"Courier New\" SIZE=2><P>&nbsp;</P>"})
            file.writeLine(l);
    }
    // The page model calls back line, emptyLines and pageBreak as records arrive.
    void record(const SpoolRecordSlot& slot) override { pages_.record(slot, *this); }
    void blockDone() override { file.flush(); }
    // Called only after a complete exchange and before commit; in plain mode there is nothing to
    // close.
    void finish() {
        if (plain_) return;
        file.writeLine("</FONT></BODY>");
        file.writeLine("</HTML>");
    }
    ReportFile file;

private:
    void line(const QString& l) { file.writeLine(Codec::fromUnicode(l)); }
    // Plain mode writes a line with one space; HTML mode writes an empty paragraph.
    void blank() { line(plain_ ? QStringLiteral(" ") : QStringLiteral("<P> </P>")); }
    void pageBreak(int) override {
        blank();
        blank();
    }
    void emptyLines(int count) override {
        for (int i = 0; i < count; ++i) blank();
    }
    // The text is escaped before it is wrapped in a paragraph; for example, "A<B" is written as
    // "<P>A&lt;B</P>".
    void line(std::string_view record, int, int) override {
        const QString text = Codec::toUnicode(ShownText(record));
        line(plain_ ? text : QStringLiteral("<P>") + HtmlText(text) + QStringLiteral("</P>"));
    }
    RunContext& ctx_;
    QString name_;
    bool plain_;
    PageModel pages_;
};

Outcome failed(const QString& text, const QString& title = BoxTitle()) {
    setMousePointer(MousePointer::Normal);
    return Outcome::Failed(Failure{text, MsgIcon::Critical, title});
}
}  // namespace

// "&" must be replaced first; otherwise the "&lt;" produced for "<" would turn into "&amp;lt;".
QString HtmlText(const QString& text) {
    QString out = text;
    out.replace(QLatin1Char('&'), QStringLiteral("&amp;"));
    out.replace(QLatin1Char('<'), QStringLiteral("&lt;"));
    out.replace(QLatin1Char('>'), QStringLiteral("&gt;"));
    return out;
}

Outcome ProcEmail(ReportJob& job) {
    const SpoolFileRow& row = job.row;
    RunContext& ctx = job.ctx;
    setMousePointer(MousePointer::ArrowHourglass);
    const QString name =
        BuildPcFileName(ctx.services, ctx.download, MailWorkDir(ctx.services, ctx.connection), row, false);
    job.progress.status(QStringLiteral("Preparing records for transfer to file ") + name + QStringLiteral(".   "));
    // Plain lines are used only when the configured version is exactly "4.6".
    HtmlBodySink sink(ctx, name, ctx.targets.netscapeVersion() == QLatin1String("4.6"), job.options.removeBlankLines);
    ExchangeStyle style;
    style.pageLimit = PageLimitOf(row);
    try {
        // The print-control box is the text file's: it changes nothing the host is asked for here.
        DownloadOptions request = job.options;
        request.printControl = false;
        const ExchangeResult r =
            RunSpoolExchange(ctx, DownloadRequestFor(request, row).build(), style, sink, job.progress);
        // If the exchange never started, there is nothing to clean up, and its outcome is
        // returned.
        if (!r.started()) {
            setMousePointer(MousePointer::Normal);
            return r.outcome();
        }
        // An incomplete transfer discards the file instead of committing it.
        if (!r.complete()) {
            // Less than the whole report never goes to a message.
            sink.file.abandon();
            setMousePointer(MousePointer::Normal);
            return r.outcome();
        }
        sink.finish();
        sink.file.commit();
        ctx.connection.noteCreatedFile(name);
        job.progress.status(QStringLiteral("Transfer is complete to work file") + name + QStringLiteral(".  ") +
                            QString::number(r.records) + QStringLiteral(" records transferred."));
    } catch (const PcFileError& e) {
        sink.file.abandon();
        // The space is added only for non-negative numbers: 53 gives "PC level file error: 53",
        // while -1 gives "PC level file error:-1".
        Failure error{QStringLiteral("PC level file error:") + (e.number < 0 ? QString() : QStringLiteral(" ")) +
                          QString::number(e.number) + QStringLiteral("   Description: ") + e.description +
                          QStringLiteral("  Path and file: ") + name + QLatin1Char(' '),
                      MsgIcon::Exclamation, QStringLiteral("iSeries Spoolwright - ProcEmail"), e.number};
        error.fileError = true;
        error.reason = e.description;
        error.path = name;
        setMousePointer(MousePointer::Normal);
        return Outcome::Failed(error);
    }
    // The program is started only after the file is committed; a task of 0 means it did not start.
    const qint64 task = StartMailProgram(ctx, {QStringLiteral("-compose"), name});
    setMousePointer(MousePointer::Normal);
    return task == 0 ? Outcome::Failed(MailProgramNotStarted("Netscape")) : Outcome::Done();
}

Outcome EmailBodyOutlookExpress(ReportJob& job) {
    const SpoolFileRow& row = job.row;
    RunContext& ctx = job.ctx;
    const OpenedMail opened = OpenMail(job, row, MailOpenings::BodyOutlookExpress, true);
    if (!opened) return opened.stop;
    const QString& name = opened.file;
    const qint64 task = opened.task;
    // 1000 clock rounds are pumped before the task's window is activated.
    for (int i = 0; i < 1000; ++i) ctx.services.clock->pumpOnce();
    if (!EmailKeys::activateTask(ctx, task))
        return failed(QStringLiteral("The Outlook Express window did not come to the front; no keys were sent to it."));
    try {
        EmailKeys::send(ctx, QStringLiteral("+{TAB}"));
        EmailKeys::send(ctx, QStringLiteral("%IT"));
        // The file name is typed between the two key sequences.
        EmailKeys::type(ctx, name);
        EmailKeys::send(ctx, QStringLiteral("%O"));
    } catch (const KeysError& e) {
        return failed(ErrorText(e.number, QString::fromStdString(e.what())));
    }
    for (int i = 0; i < 100; ++i) ctx.services.clock->pumpOnce();
    return MailDone(job, QStringLiteral("Load to email message complete.") + name.trimmed() + QLatin1Char('.'));
}

Outcome EmailBodyNotes(ReportJob& job) {
    const SpoolFileRow& row = job.row;
    RunContext& ctx = job.ctx;
    const OpenedMail opened = OpenMail(job, row, MailOpenings::BodyNotes, true);
    if (!opened) return opened.stop;
    const QString& body = opened.body;
    try {
        QString server, mailFile;
        {
            // The session is scoped so that it is released once the server and mail file have been
            // read, before the memo is composed.
            NotesSession session(ctx.services.automation->createObject(QString::fromLatin1(NotesSession::kProgId)));
            server = session.environmentString(QStringLiteral("MailServer"));
            mailFile = session.environmentString(QStringLiteral("MailFile"));
        }
        NotesUIWorkspace ws(opened.app);
        ws.openMailDatabase(server, mailFile);
        // A new memo is composed and the body text is appended to its Body field.
        ws.composeMemo(server, mailFile).fieldAppendText(QStringLiteral("Body"), body);
    } catch (const AutomationError& e) {
        return failed(e.number == NotesSession::kNotSignedOn
                          ? QStringLiteral("Please login to Lotus Notes first!")
                          // What happened first; the program's own error number after it.
                          : QStringLiteral("An Error has occurred while accessing Lotus Notes:\r\nDescription: ") +
                                e.description + QStringLiteral("\r\nErr. Number: ") + QString::number(e.number),
                      QString::fromLatin1(Services::kAppTitle));
    }
    return MailDone(job, QStringLiteral("Load to Notes email is complete."));
}

Outcome EmailBodyOutlook(ReportJob& job) {
    const SpoolFileRow& row = job.row;
    const OpenedMail opened = OpenMail(job, row, MailOpenings::BodyOutlook, true);
    if (!opened) return opened.stop;
    const QString& body = opened.body;
    try {
        // The item is displayed before its body is set.
        OutlookMailItem item = OutlookApplication(opened.app).createMailItem();
        job.progress.status(QStringLiteral("Loading spool file..."));
        item.display();
        item.setBody(body);
    } catch (const AutomationError& e) {
        job.progress.status(QStringLiteral("Load to email did not complete."));
        return failed(ErrorText(e.number, e.description));
    }
    return MailDone(job, QStringLiteral("Load to email is complete."));
}
