/*
 * Mails one report automatically to the recipients it names. runAutoSend transfers the report into
 * a work file, splits it at its directive lines into parts, and groups the parts into messages.
 * Each part is written as a text or PDF file and handed to an AutoMailer subclass, which drives
 * the mail program through automation objects (OutlookMailer) or keystrokes (OutlookExpressMailer,
 * NotesMailer). For each message the order is begin, then open for OutlookExpressMailer, then one
 * attach per part, then send, or keep when the message may not go. abandon follows any failure,
 * and finish runs once after the last message. Subject, body text and the Notes objects live in
 * the run's EmailState, so they carry over from one message to the next.
 */
#include "EmailAuto.h"

#include <QFile>
#include <QFileInfo>
#include <QScopeGuard>

#include "EmailTextFiles.h"
#include "MailDirectives.h"
#include "PartFile.h"
#include "client/download/PcFileName.h"
#include "client/download/ProcTxt.h"
#include "client/download/RunContext.h"
#include "platform/Codec.h"
#include "platform/Keyboard.h"
#include "platform/LineReader.h"
#include "platform/MailAutomation.h"
#include "platform/MousePointer.h"

namespace {
using namespace MailDirectives;

// More recipients than one message may carry.
constexpr int kRecipientTable = 200;

// A mail program as the automatic e-mail drives it. Every step throws the
// program's error (AutomationError, KeysError) or returns false after it
// has told the user itself.
class AutoMailer {
public:
    // email is bound to the run's EmailState, so the subject and body defaults and the Notes
    // objects outlive this mailer and reach the next report of the run.
    explicit AutoMailer(ReportJob& r) : job(r), ctx(r.ctx), email(Email(r.ctx)) {}
    virtual ~AutoMailer() = default;
    // The address-list form the splitter writes for each part; OutlookMailer asks for Long, and
    // the two keystroke mailers ask for Short.
    virtual ListForm form() const = 0;
    // Passed to TextPartFile as its trim flag; only OutlookMailer returns true.
    virtual bool trimsText() const { return false; }
    // When true, runAutoSend removes each message's part files after the message, whether it went
    // or not; OutlookExpressMailer returns false, so its part files stay on disk.
    virtual bool deletesParts() const { return true; }
    // Before the first part of a message.
    virtual bool begin() = 0;
    // Called once per part, in part order, after begin; returns false only after the user has been
    // told.
    virtual bool attach(const QString& partFile) = 0;
    // last is true only for the report's final message, so a mailer can treat that message
    // differently (OutlookMailer does this for the subject).
    virtual bool send(const QStringList& addresses, const QString& list, bool last) = 0;
    // Addresses the message as send does but does not send it: abandon
    // then leaves it to the user as a draft.
    virtual bool keep(const QStringList& addresses, const QString& list, bool last) = 0;
    // Runs once per report, after every message has been tried, including after failures or a
    // cancel.
    virtual void finish() {}
    // A message that was not sent is let go (the mail program keeps it for the user).
    virtual void abandon() {}
    // Why a message did not go, for the report's closing message; the
    // program is left ready for the next message.
    virtual QString describe(const CaughtError& e) {
        // A send the mail layer refused says itself what happened.
        return e.number == kNotSent ? e.description : ErrorText(e.number, e.description);
    }
    // The error number whose own description describe passes through unchanged; every other number
    // is formatted by ErrorText.
    static constexpr int kNotSent = -2147467259;

protected:
    // Returns false so that begin or open can return this result directly; runAutoSend then counts
    // the failure without a text, because the user has already been told here.
    bool cannotStart(const char* program) {
        setMousePointer(MousePointer::Normal);
        ctx.services.report(Failure{QString::fromLatin1(program) + QStringLiteral(" could not be started."),
                                    MsgIcon::Critical, BoxTitle()});
        return false;
    }
    // The defaults of Outlook Express and Notes, stored for the run.
    void storeDefaults() {
        // Fills only empty fields, so values the user set are kept. For example, with company
        // "Acme" and an empty body, the body becomes "Please find report(s) from Acme attached.";
        // with no company name the subject stays empty.
        const QString company = CompanyName(ctx.services);
        if (email.gEmailSubject.isEmpty()) email.gEmailSubject = company;
        if (email.gEmailMessage.isEmpty())
            email.gEmailMessage = company.isEmpty() ? QStringLiteral("Please find report(s) attached.")
                                                    : QStringLiteral("Please find report(s) from ") + company +
                                                          QStringLiteral(" attached.");
    }
    // Pumps the clock n times to give the started program time; it does not check the program's
    // state.
    void rounds(int n) {
        for (int i = 0; i < n; ++i) ctx.services.clock->pumpOnce();
    }
    // Passes ok through; on false, the failure text names the window title that was looked for.
    bool activated(bool ok, const QString& title, const char* program) {
        if (ok) return true;
        ctx.services.report(
            Failure{QStringLiteral("The %1 window \"%2\" did not come to the front; no keys were sent to it.")
                        .arg(QLatin1String(program), title),
                    MsgIcon::Critical, BoxTitle()});
        return false;
    }

    ReportJob& job;
    RunContext& ctx;
    EmailState& email;
};

// Drives the mail program through automation objects: app_ is taken once and kept for all messages
// of the report, and item_ is a new mail item for each message.
class OutlookMailer : public AutoMailer {
public:
    using AutoMailer::AutoMailer;
    ListForm form() const override { return ListForm::Long; }
    bool trimsText() const override { return true; }
    bool begin() override {
        // Attaches to a running instance first and creates one only if that throws; this happens
        // only on the first begin, because finish is what clears app_.
        if (!app_) {
            job.progress.status(QStringLiteral("Starting Outlook..."));
            setMousePointer(MousePointer::Hourglass);
            const QString id = QString::fromLatin1(OutlookApplication::kProgId);
            try {
                app_ = ctx.services.automation->getObject(id);
            } catch (const AutomationError&) {
                try {
                    app_ = ctx.services.automation->createObject(id);
                } catch (const AutomationError&) {
                    return cannotStart("Outlook");
                }
            }
        }
        // Each message gets a fresh item; send and abandon reset item_, so no message reuses an
        // earlier one.
        item_ = app_->object(QStringLiteral("CreateItem"), {0});
        return true;
    }
    bool attach(const QString& partFile) override {
        job.progress.status(QStringLiteral("Loading spool file..."));
        OutlookMailItem item(item_);
        // The item is displayed before the file is attached, on every part.
        item.display();
        item.attach(partFile);
        return true;
    }
    bool send(const QStringList& addresses, const QString& list, bool last) override {
        // keep fills the recipients, subject and body, and always returns true, so its result is
        // not checked.
        keep(addresses, list, last);
        OutlookMailItem(item_).send();
        item_.reset();
        return true;
    }
    bool keep(const QStringList& addresses, const QString&, bool last) override {
        OutlookMailItem item(item_);
        for (const QString& a : addresses) item.addRecipient(a);
        // The last message takes the subject as the options dialog shows it.
        QString subject = email.gEmailSubject;
        // Only for the last message: an empty subject is read through readSubject, and line ends
        // are stripped in either case. Earlier messages use gEmailSubject as it stands.
        if (last)
            subject = EmailTextFiles::stripLineEnds(
                email.gEmailSubject.isEmpty() ? EmailTextFiles::readSubject(ctx.services) : email.gEmailSubject);
        const QString company = CompanyName(ctx.services);
        const QString from = company.isEmpty() ? QString() : QStringLiteral(" from ") + company;
        // When the subject is still empty, it falls back to a fixed text. For example, with
        // company "Acme" the subject is "Attached reports from Acme", and with no company it is
        // "Attached reports".
        item.setSubject(subject.isEmpty() ? QStringLiteral("Attached reports") + from : subject);
        item.setBody(email.gEmailMessage.isEmpty()
                         ? QStringLiteral("Please find reports attached") + from + QLatin1Char('.')
                         : email.gEmailMessage);
        return true;
    }
    void finish() override {
        item_.reset();
        app_.reset();
    }
    void abandon() override { item_.reset(); }

private:
    std::shared_ptr<AutomationObject> app_, item_;
};

// Drives the mail program by keystrokes into a started process. begin does nothing because the
// window is opened by open, which runAutoSend calls directly since it needs the address list.
// task_ holds the started task, and 0 means none.
class OutlookExpressMailer : public AutoMailer {
public:
    using AutoMailer::AutoMailer;
    ListForm form() const override { return ListForm::Short; }
    bool deletesParts() const override { return false; }
    bool begin() override { return true; }
    bool open(const QString& list) {
        job.progress.status(QStringLiteral("Starting Outlook Express..."));
        setMousePointer(MousePointer::Hourglass);
        // The first word of the configured command line is the program and the rest are arguments,
        // with "/mailurl:test" appended. When no command is configured, a fixed default path is
        // used.
        QStringList args = ProcessStarter::splitCommandLine(ctx.targets.outlookExpressCommand());
        const QString program =
            args.isEmpty() ? QStringLiteral("C:\\Program Files\\Outlook Express\\MSIMN.EXE") : args.takeFirst();
        task_ = ctx.services.processes->startTask(program, args << QStringLiteral("/mailurl:test"),
                                                  ProcessStarter::NormalFocus);
        // startTask returning 0 means that nothing started.
        if (task_ == 0) return cannotStart("Outlook Express");
        rounds(500);
        storeDefaults();
        // Each keystroke goes to the focused field, so the order matters: list, two tabs, subject,
        // one tab, body. The window must therefore be in front before typing starts.
        if (!activated(EmailKeys::activateTask(ctx, task_), QStringLiteral("New Message"), "Outlook Express"))
            return false;
        rounds(500);
        EmailKeys::type(ctx, list, false);
        EmailKeys::send(ctx, QStringLiteral("{TAB}"));
        EmailKeys::send(ctx, QStringLiteral("{TAB}"));
        EmailKeys::type(ctx, email.gEmailSubject);
        EmailKeys::send(ctx, QStringLiteral("{TAB}"));
        EmailKeys::type(ctx, email.gEmailMessage);
        return true;
    }
    bool attach(const QString& partFile) override {
        job.progress.status(QStringLiteral("Loading spool file..."));
        // The window is activated again for each part, because focus may have moved since open;
        // title() is used only in the failure text.
        if (!activated(EmailKeys::activateTask(ctx, task_), title(), "Outlook Express")) return false;
        rounds(500);
        EmailKeys::send(ctx, QStringLiteral("%IA"));
        EmailKeys::type(ctx, partFile);
        EmailKeys::send(ctx, QStringLiteral("{ENTER}"));
        job.progress.status(QStringLiteral("Load to Outlook Express email is complete."));
        return true;
    }
    // The list was typed when the window opened; the window left open is
    // handed to the user when the run ends.
    bool keep(const QStringList&, const QString&, bool) override { return true; }
    // After the closing keys, task_ is cleared; the next message's open starts a new task.
    bool send(const QStringList&, const QString&, bool) override {
        if (!activated(EmailKeys::activateTask(ctx, task_), title(), "Outlook Express")) return false;
        rounds(500);
        EmailKeys::send(ctx, QStringLiteral("%FE"));
        task_ = 0;
        return true;
    }
    qint64 task_ = 0;

private:
    // Used only in failure messages: the subject when one is set, else "New Message".
    QString title() const {
        return email.gEmailSubject.isEmpty() ? QStringLiteral("New Message") : email.gEmailSubject;
    }
};

// Drives the mail program by automation and keystrokes. The workspace is created once per run and
// reused, while the session and the memo document are created per message and dropped after send
// or abandon. releaseNotes at finish, or on any error, clears all of them.
class NotesMailer : public AutoMailer {
public:
    using AutoMailer::AutoMailer;
    ListForm form() const override { return ListForm::Short; }
    bool begin() override {
        if (email.gNotesWorkspace) return true;
        job.progress.status(QStringLiteral("Starting Notes..."));
        setMousePointer(MousePointer::Hourglass);
        try {
            email.gNotesWorkspace =
                ctx.services.automation->createObject(QString::fromLatin1(NotesUIWorkspace::kProgId));
        } catch (const AutomationError&) {
            return cannotStart("Notes");
        }
        return true;
    }
    bool attach(const QString& partFile) override {
        // The session is created lazily, on the first part of a message; the mail server and mail
        // file come from its environment settings.
        if (!email.gNotesSession)
            email.gNotesSession = ctx.services.automation->createObject(QString::fromLatin1(NotesSession::kProgId));
        NotesSession session(email.gNotesSession);
        const QString server = session.environmentString(QStringLiteral("MailServer"));
        const QString mailFile = session.environmentString(QStringLiteral("MailFile"));
        const QString version = session.version();
        job.progress.status(QStringLiteral("Loading spool file..."));
        // A memo is composed only when none is open, so the first part opens it and later parts of
        // the same message attach to it.
        if (!email.gNotesUIDocument) {
            NotesUIWorkspace ws(email.gNotesWorkspace);
            ws.openMailDatabase(server, mailFile);
            email.gNotesUIDocument = email.gNotesWorkspace->object(QStringLiteral("ComposeDocument"),
                                                                   {server, mailFile, QStringLiteral("Memo")});
        }
        if (!activated(activateNotes(), QStringLiteral("Lotus Notes"), "Lotus Notes")) return false;
        // The extra Shift+Tab is used only before mail has started in this download, and only for
        // versions that extraTab accepts; it is sent both before and after the attaching keys so
        // that focus ends where it started.
        const bool extra = !ctx.download.mailStarted() && extraTab(version);
        EmailKeys::send(ctx, QStringLiteral("+{TAB}"));
        if (extra) EmailKeys::send(ctx, QStringLiteral("+{TAB}"));
        EmailKeys::send(ctx, QStringLiteral("^{END}"), false);
        // The separator and the attach keys go first, then the file name is typed, then "%r" is
        // sent and focus is moved back with Shift+Tab.
        for (const char* k : {"{Enter}", "{Enter}", "__________", "{Enter}", "%FA"})
            EmailKeys::send(ctx, QString::fromLatin1(k));
        EmailKeys::type(ctx, partFile);
        EmailKeys::send(ctx, QStringLiteral("%r"));
        EmailKeys::send(ctx, QStringLiteral("+{TAB}"));
        if (extra) EmailKeys::send(ctx, QStringLiteral("+{TAB}"));
        job.progress.status(QStringLiteral("Load to Notes email is complete."));
        return true;
    }
    bool send(const QStringList& addresses, const QString& list, bool last) override {
        // keep types the addresses, subject and body; the closing keys are sent only if that
        // succeeded. Afterwards the memo and session are dropped so that the next message composes
        // its own.
        if (!keep(addresses, list, last)) return false;
        EmailKeys::send(ctx, QStringLiteral("%AS"));
        EmailKeys::send(ctx, QStringLiteral("{Enter}"));
        email.gNotesUIDocument.reset();
        email.gNotesSession.reset();
        return true;
    }
    bool keep(const QStringList&, const QString& list, bool) override {
        // The defaults are stored first, so the subject and body typed below are empty only when
        // there is no company name.
        storeDefaults();
        if (!activated(activateNotes(), QStringLiteral("Lotus Notes"), "Lotus Notes")) return false;
        EmailKeys::type(ctx, list);
        // Three tabs move focus from the address field to the subject.
        for (int i = 0; i < 3; ++i) EmailKeys::send(ctx, QStringLiteral("{TAB}"));
        EmailKeys::type(ctx, email.gEmailSubject);
        EmailKeys::send(ctx, QStringLiteral("{TAB}"));
        // Ctrl+Home moves to the start of the field before the body text is typed.
        EmailKeys::send(ctx, QStringLiteral("^{HOME}"));
        EmailKeys::type(ctx, email.gEmailMessage);
        return true;
    }
    // The memo is let go, so that the next message gets one of its own.
    void abandon() override {
        email.gNotesUIDocument.reset();
        email.gNotesSession.reset();
    }
    void finish() override { email.releaseNotes(); }
    // Releases every Notes object, so the next message's begin creates a new workspace. A
    // not-signed-on error becomes the login request; any other error shows its description and
    // number.
    QString describe(const CaughtError& e) override {
        email.releaseNotes();
        return e.number == NotesSession::kNotSignedOn
                   ? QStringLiteral("Please login to Lotus Notes first!")
                   // What happened first; the program's own error number after it.
                   : QStringLiteral("An Error has occurred while accessing Lotus Notes:\r\nDescription: ") +
                         e.description + QStringLiteral("\r\nError number: ") + QString::number(e.number);
    }

private:
    // Tries to activate the window, pumps 500 rounds if that fails, and tries one more time.
    bool activateNotes() {
        const QString title = QStringLiteral("Lotus Notes");
        if (EmailKeys::activate(ctx, title)) return true;
        rounds(500);
        return EmailKeys::activate(ctx, title);
    }
    // Matches by prefix: "Release 6.5" matches "Release 6", while "Release 5.0.10" matches none of
    // the entries.
    static bool extraTab(const QString& v) {
        for (const char* r : {"Release 5.0.2", "Release 5.0.8", "Release 5.0.9", "Release 5.0.12", "Release 6"})
            if (v.startsWith(QLatin1String(r))) return true;
        return false;
    }
};

// A text that ends as a sentence does (a server's reply may not).
QString Sentence(const QString& text) {
    // Examples: "Timed out" becomes "Timed out.", "Done!" is kept as is, and an empty or blank
    // text stays empty.
    const QString t = text.trimmed();
    return t.isEmpty() || t.endsWith(u'.') || t.endsWith(u'!') || t.endsWith(u'?') ? t : t + QLatin1Char('.');
}

// The work file's lines, read in blocks: a report of any length is split
// and written into its parts without being held.
class WorkLines {
public:
    // If the file cannot be opened, next returns false straight away, so the splitter sees an
    // empty file.
    explicit WorkLines(const QString& path) { file_.open(path); }
    bool next(QString& line, qint64& at) {
        std::string_view bytes;
        // The offset is taken before the line is read, so a Part's from offset points at its first
        // line.
        at = file_.pos();
        if (!file_.isOpen() || !file_.next(bytes)) return false;
        line = Codec::toUnicode(bytes);
        return true;
    }
    // The lines of one part, one after another.
    std::function<bool(QString&)> linesOf(const Part& part) {
        // All parts share this one reader, so only one part can be read at a time, and the split
        // must be complete before any part is read. The returned function stops after lineCount
        // lines or at end of file.
        if (file_.isOpen()) file_.seek(part.from);
        return [this, left = part.lineCount](QString& line) mutable {
            qint64 at = 0;
            return left-- > 0 && next(line, at);
        };
    }

private:
    LineReader file_;
};

// Writes one part; the error text, or empty when the file is complete.
// `path` becomes the name written.
QString writePart(WorkLines& work, const Part& part, bool asPdf, bool trim, bool removeLayout, QString& path,
                  const QString& width) {
    // PDF keeps the page layout unless removeLayout is set; a text part file trims only when the
    // mailer asks for it.
    std::unique_ptr<PartFile> out = asPdf ? MakePdfPartFile(!removeLayout) : std::make_unique<TextPartFile>(trim);
    // An open failure returns the error before anything is written, and path is left unchanged.
    if (!out->open(path, width)) return out->error();
    layout(work.linesOf(part), removeLayout, [&](const Row& r) {
        if (r.kind == Row::PageBreak)
            out->newPage();
        else
            out->line(r.text);
    });
    // path is read after close, because the part file may have written under another name than the
    // one it was given.
    const bool whole = out->close();
    path = out->path();
    return whole ? QString() : out->error();
}

Outcome runAutoSend(ReportJob& job, AutoMailer& mailer, const SpoolFileRow& row) {
    RunContext& ctx = job.ctx;
    PointerGuard pointer(MousePointer::ArrowHourglass);
    job.progress.status(QStringLiteral("Transferring records..."));
    const QString workDir = MailWorkDir(ctx.services, ctx.connection);
    QString workFile = BuildPcFileName(ctx.services, ctx.download, workDir, row, false);
    // ProcTxt may write under another name, so writtenAs replaces the name that was built.
    const ReportResult transfer = ProcTxt(ctx, job.options, job.progress, workFile, ProcessCode::AutoMail, row);
    workFile = transfer.writtenAs;
    // A failed transfer leaves no work file behind, and its outcome is returned unchanged.
    if (!transfer) {
        QFile::remove(workFile);
        return transfer.outcome;
    }
    ctx.connection.noteCreatedFile(workFile);
    // The parts are read from the work file as they are written: it goes when the report is done.
    const auto removeWorkFile = qScopeGuard([&workFile] { QFile::remove(workFile); });
    WorkLines work(workFile);
    const Split split =
        MailDirectives::split([&work](QString& line, qint64& at) { return work.next(line, at); }, mailer.form());
    const QString report = QString::fromStdString(row.fileName()).trimmed();
    // directives counts the directive lines found. Zero means the report has none; more than zero
    // with no parts means no directive line had any lines under it.
    if (split.parts.empty()) {
        const QString why = split.directives == 0
                                ? QStringLiteral("No MAILTO: line was found in report %1; nothing was mailed.")
                                : QStringLiteral(
                                      "No MAILTO: line of report %1 has a part behind it; nothing "
                                      "was mailed.");
        job.progress.status(why.arg(report));
        return Outcome::Failed(Failure{why.arg(report), MsgIcon::Exclamation, BoxTitle()});
    }

    const auto groups = messages(split.parts);
    EmailState& email = Email(ctx);
    // Drafts added by this report are the ones after this index.
    const qsizetype draftsBefore = email.drafts.size();
    int sent = 0, failed = 0;
    // Why messages did not go, each text once, with how many it stopped.
    QStringList why;
    QList<int> whyCount;
    // Every failure is counted, but an empty text adds no reason because the user has already been
    // told. Repeated texts are merged, so three messages failing alike give one line, "3 messages:
    // ...".
    const auto fail = [&](const QString& text) {
        ++failed;
        if (text.isEmpty()) return;
        const qsizetype i = why.indexOf(text);
        if (i >= 0) {
            ++whyCount[i];
        } else {
            why << text;
            whyCount << 1;
        }
    };
    // Every message is tried: one that does not go is kept as a draft, and
    // the people of the other lists still get theirs.
    for (size_t g = 0; g < groups.size(); ++g) {
        // Addresses are merged across the message's parts, in order of first appearance and
        // without duplicates.
        QStringList addresses;
        for (const Part& p : groups[g])
            for (const QString& a : p.addresses)
                if (!addresses.contains(a)) addresses << a;
        // Too many recipients, or none: the message is made but not sent, and kept as a draft.
        const bool tooMany = addresses.size() > kRecipientTable;
        const bool nobody = addresses.isEmpty();
        // The user's Cancel stops the report: what is left is not tried.
        if (ctx.link.cancelRequested()) {
            failed += static_cast<int>(groups.size() - g);
            break;
        }
        QStringList partFiles;
        // Lets the code below tell whether this message already recorded a reason.
        const int failedBefore = failed;
        bool ok = true;
        try {
            ok = mailer.begin();
            // OutlookExpressMailer needs the address list before any part, so it is opened here
            // with the first part's list.
            auto* oe = dynamic_cast<OutlookExpressMailer*>(&mailer);
            if (ok && oe) ok = oe->open(groups[g].front().list);
            for (const Part& p : groups[g]) {
                if (!ok) break;
                QString partFile =
                    AttachmentFileName(ctx, row, job.options.emailAsPdf ? QStringLiteral("pdf") : QString());
                const QString error = writePart(work, p, job.options.emailAsPdf, mailer.trimsText(),
                                                job.options.removeBlankLines, partFile, transfer.recordWidth);
                // The file is noted and listed before the error check, so that a part that failed
                // to write is removed like the others.
                ctx.connection.noteCreatedFile(partFile);
                partFiles << partFile;
                if (!error.isEmpty()) {
                    fail(QStringLiteral("The part file %1 could not be written: %2").arg(partFile, error));
                    ok = false;
                    break;
                }
                ok = mailer.attach(partFile);
            }
            // A message with no recipients or with too many still gets its parts attached; keep
            // addresses it instead of sending it, ok becomes false so send is skipped, and abandon
            // leaves the message as a draft.
            if (ok && (tooMany || nobody)) {
                fail(nobody
                         ? QStringLiteral(
                               "A MAILTO: line of report %1 has no address right after the keyword; the pages "
                               "under it were not mailed.")
                               .arg(report)
                         : QStringLiteral("Report %1 names %2 recipients for one message; a message takes at most %3. "
                                          "That message was not mailed.")
                               .arg(report)
                               .arg(addresses.size())
                               .arg(kRecipientTable));
                mailer.keep(addresses, groups[g].front().list, g + 1 == groups.size());
                ok = false;
            }
            // send runs only when every earlier step succeeded; last is true for the final
            // message.
            ok = ok && mailer.send(addresses, groups[g].front().list, g + 1 == groups.size());
            if (ok) ++sent;
        } catch (const AutomationError& e) {
            fail(mailer.describe({e.number, e.description}));
            ok = false;
        } catch (const KeysError& e) {
            fail(mailer.describe({e.number, QString::fromStdString(e.what())}));
            ok = false;
        }
        if (!ok) {
            // A failure that recorded no reason was already reported by the mailer, so it is
            // counted once with an empty text.
            if (failed == failedBefore) fail({});  // the user has been told
            mailer.abandon();
        }
        if (mailer.deletesParts())
            for (const QString& f : partFiles) RemoveAttachmentFile(ctx, f);
    }
    mailer.finish();
    const int total = static_cast<int>(groups.size());
    const QStringList drafts = email.drafts.mid(draftsBefore);
    email.draftsShown = email.drafts.size();
    QString status;
    std::optional<Failure> told;
    // For example, 2 of 3 messages sent gives the status "...: 2 of 3 messages sent.", followed by
    // one line per reason and then the drafts written.
    if (failed) {
        status =
            QStringLiteral("Load to email attachment did not complete: %1 of %2 messages sent.").arg(sent).arg(total);
        QString text = QStringLiteral("%1 of %2 messages of report %3 were sent.").arg(sent).arg(total).arg(report);
        // Each reason a sentence of its own: the batch line runs them together.
        for (qsizetype i = 0; i < why.size(); ++i)
            text += QStringLiteral("\r\n") +
                    (whyCount[i] > 1 ? QStringLiteral("%1 messages: ").arg(whyCount[i]) : QString()) + Sentence(why[i]);
        if (!drafts.isEmpty()) {
            status += QLatin1Char(' ') + DraftsWrittenText(drafts) + QLatin1Char('.');
            text += QStringLiteral("\r\n") + DraftsWrittenText(drafts) + QLatin1Char('.');
        }
        // The status of the messages sent comes after it.
        told = Failure{text, MsgIcon::Critical, BoxTitle()};
    } else {
        // The count reads, for example, "1 message sent" or "2 messages sent".
        const QString count =
            QStringLiteral("%1 message%2 sent").arg(sent).arg(sent == 1 ? QString() : QStringLiteral("s"));
        status = QStringLiteral("Load to email attachment is complete: ") + count + QLatin1Char('.');
        // How many went, for the run's line of the report.
        ctx.download.replaceDeliveryNote(count + QStringLiteral(" to the recipients the report names."));
    }
    if (!failed) {
        job.progress.status(status);
        pointer.release();
        setMousePointer(MousePointer::Normal);
        FocusScreen(job);
        return Outcome::Done();
    }
    pointer.release();
    // The user is shown the message first, then the status, and then the pointer is set back to
    // normal; the focus step is added only when someone is there to answer.
    Outcome stop = Outcome::Told(told);
    stop.telling.message(*told)
        .then(Telling::Shown{&job.progress, Telling::Shown::Status, status})
        .then(FollowUp::PointerNormal);
    if (!ctx.services.nobodyAnswers()) stop.telling.then(Telling::Shown{&job.progress, Telling::Shown::Focus, {}});
    return stop;
}
}  // namespace

// Each entry point builds its mailer for this report only; the Notes objects survive in
// EmailState, but OutlookMailer's app_ is released at finish.
Outcome ProcAttachOAMS(ReportJob& job) {
    const SpoolFileRow& row = job.row;
    OutlookMailer m(job);
    return runAutoSend(job, m, row);
}

Outcome ProcAttachIEAMS(ReportJob& job) {
    const SpoolFileRow& row = job.row;
    OutlookExpressMailer m(job);
    return runAutoSend(job, m, row);
}

Outcome ProcAttachNotesAMS(ReportJob& job) {
    const SpoolFileRow& row = job.row;
    NotesMailer m(job);
    return runAutoSend(job, m, row);
}
