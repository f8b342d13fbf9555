/*
 * Attaches a downloaded report to an e-mail message in one of four mail programs: two are driven
 * by key sequences from a table, two through automation objects. Each entry point opens the
 * message or reuses the open one through OpenMail and stores the program's objects in the run's
 * EmailState. It then runs the attaching steps inside trapped, which turns a program error into a
 * failed Outcome. With attach-multiples, the first report opens a message, later reports reuse it,
 * and ctx.download.startMail marks it started so that opening reads false for the next report.
 */
#include "EmailAttach.h"

#include <QFile>

#include "client/download/RunContext.h"
#include "platform/MailAutomation.h"
#include "platform/MousePointer.h"

namespace {
// Opens a new message, or reuses the one of the earlier report.
bool opening(ReportJob& job) { return !job.options.attachMultiples || !job.ctx.download.mailStarted(); }
// No later report of the download goes into this message.
bool lastOfMessage(ReportJob& job) { return !job.options.attachMultiples || job.ctx.download.selectedCount() < 2; }

Failure genericError(int number, const QString& description) {
    return Failure{ErrorText(number, description), MsgIcon::None, BoxTitle()};
}

// The mouse pointer is set back to normal before the failure is returned.
Outcome notActivated(const QString& program, const QString& window) {
    setMousePointer(MousePointer::Normal);
    return Outcome::Failed(
        Failure{QStringLiteral("The %1 window \"%2\" did not come to the front; the report was not attached.")
                    .arg(program, window),
                MsgIcon::Critical, BoxTitle()});
}

// The body's outcome; a program's error stops it with what `stop` makes of it.
template <class F>
Outcome trapped(F body, const std::function<Outcome(int, const QString&)>& stop) {
    // Only AutomationError and KeysError are caught, and any other exception passes through. Each
    // catch sets stopped, so the dereference below always has a value; the pointer reset runs only
    // on this error path.
    std::optional<Outcome> stopped;
    try {
        return body();
    } catch (const AutomationError& e) {
        stopped = stop(e.number, e.description);
    } catch (const KeysError& e) {
        stopped = stop(e.number, QString::fromStdString(e.what()));
    }
    setMousePointer(MousePointer::Normal);
    return *stopped;
}
}  // namespace

namespace {
// The keys that attach the file in the compose window of a started program.
struct KeysAttach {
    const char* program;
    const char* window;       // for the message when it does not come
    int roundsBefore;         // window events let run before the keys
    const char* menuKeys;     // opens the program's attach dialog
    const char* confirmKeys;  // after the file name
    int roundsAfter;
    const char* done;    // completion status, before the file name
    bool startedAtOnce;  // the message counts as open once the program runs
    bool focus;          // the screen gets the focus back
};
// No event rounds run around these keys, the message counts as started only once the keys have
// gone, and focus returns to the screen.
const KeysAttach kNetscapeKeys{
    "Netscape", "Composition", 0, "%FHF", "{Enter}", 0, "Load to email attachment complete under temporary file name ",
    false,      true};
// Lets 1000 event rounds run before the keys and 100 after them; the message counts as started as
// soon as the program runs, and focus is not given back.
const KeysAttach kOutlookExpressKeys{"Outlook Express",
                                     "New Message",
                                     1000,
                                     "%IA",
                                     "%A",
                                     100,
                                     "Load to email attachment complete under file name ",
                                     true,
                                     false};

Outcome attachByKeys(ReportJob& job, const SpoolFileRow& row, const MailOpening& how, const KeysAttach& k) {
    RunContext& ctx = job.ctx;
    const OpenedMail opened = OpenMail(job, row, how, opening(job));
    if (!opened) return opened.stop;
    const QString& file = opened.file;
    EmailState& email = Email(ctx);
    if (opening(job)) {
        // The compose task is stored only for the first report, so later reports of the same
        // message activate that earlier task.
        email.composeTask = opened.task;
        // Once marked here, a message whose keys later fail still counts as started, so the next
        // report reuses it instead of opening another.
        if (k.startedAtOnce) ctx.download.startMail();
    }
    return trapped(
        [&] {
            for (int i = 0; i < k.roundsBefore; ++i) ctx.services.clock->pumpOnce();
            // The message of an earlier report is activated by its task too:
            // keys never go to whatever window is in front.
            if (!EmailKeys::activateTask(ctx, email.composeTask))
                return notActivated(QString::fromLatin1(k.program), QString::fromLatin1(k.window));
            EmailKeys::send(ctx, QString::fromLatin1(k.menuKeys));
            EmailKeys::type(ctx, file);
            EmailKeys::send(ctx, QString::fromLatin1(k.confirmKeys));
            for (int i = 0; i < k.roundsAfter; ++i) ctx.services.clock->pumpOnce();
            // Marks the message as started once the keys have gone, which the table entries
            // without startedAtOnce rely on.
            ctx.download.startMail();
            // The status is the done text, then the trimmed file name and a full stop.
            return MailDone(job, QString::fromLatin1(k.done) + file.trimmed() + QLatin1Char('.'), k.focus);
        },
        [](int n, const QString& d) { return Outcome::Failed(genericError(n, d)); });
}
}  // namespace

Outcome EmailAttachNetscape(ReportJob& job) {
    const SpoolFileRow& row = job.row;
    return attachByKeys(job, row, MailOpenings::AttachNetscape, kNetscapeKeys);
}

Outcome EmailAttachOutlookExpress(ReportJob& job) {
    const SpoolFileRow& row = job.row;
    return attachByKeys(job, row, MailOpenings::AttachOutlookExpress, kOutlookExpressKeys);
}

Outcome EmailAttachNotes(ReportJob& job) {
    const SpoolFileRow& row = job.row;
    RunContext& ctx = job.ctx;
    const OpenedMail opened = OpenMail(job, row, MailOpenings::AttachNotes, opening(job));
    if (!opened) return opened.stop;
    const QString& file = opened.file;
    EmailState& email = Email(ctx);
    if (opening(job)) email.gNotesWorkspace = opened.app;
    // step records how far the attach got; the error handler puts it in its message, so a bad tab
    // count is reported with step 18.
    QString step = QStringLiteral("12");
    // The program is let go and the status says it did not complete, after the message.
    auto notesError = [&](int n, const QString& d) {
        // The not-signed-on error number gets a short message of its own; any other error shows
        // its description, number and step.
        const Failure told{n == NotesSession::kNotSignedOn
                               ? QStringLiteral("Please login to Lotus Notes first!")
                               // What happened first; the program's own error number after it.
                               : QStringLiteral("An Error has occurred while accessing Lotus Notes:\r\nDescription: ") +
                                     d + QStringLiteral("\r\nError number: ") + QString::number(n) +
                                     QStringLiteral(" Step:") + step,
                           MsgIcon::Critical, QString::fromLatin1(Services::kAppTitle)};
        Outcome stop = Outcome::Told(told);
        // The three objects are handed to the outcome with std::move before the release call, so
        // the outcome takes them over before the message is shown.
        stop.telling.message(told)
            .hold(std::move(email.gNotesUIDocument))
            .hold(std::move(email.gNotesWorkspace))
            .hold(std::move(email.gNotesSession))
            .then(Telling::Shown{&job.progress, Telling::Shown::Status,
                                 QStringLiteral("Load to Notes did not complete.")});
        email.releaseNotes();
        return stop;
    };
    return trapped(
        [&] {
            step = QStringLiteral("13");
            QString server, mailFile;
            // A session object is created only for the first report of a message; without a
            // session, the server and mail file stay empty.
            if (opening(job))
                email.gNotesSession = ctx.services.automation->createObject(QString::fromLatin1(NotesSession::kProgId));
            if (email.gNotesSession) {
                NotesSession s(email.gNotesSession);
                server = s.environmentString(QStringLiteral("MailServer"));
                mailFile = s.environmentString(QStringLiteral("MailFile"));
            }
            step = QStringLiteral("16");
            if (opening(job)) {
                NotesUIWorkspace(email.gNotesWorkspace).openMailDatabase(server, mailFile);
                email.gNotesUIDocument = email.gNotesWorkspace->object(QStringLiteral("ComposeDocument"),
                                                                       {server, mailFile, QStringLiteral("Memo")});
            }
            const QString window = QStringLiteral("Lotus Notes");
            // If the window does not come to the front, the objects are released and the failure
            // is returned directly, without the error handler's message.
            if (!EmailKeys::activate(ctx, window)) {
                email.releaseNotes();
                return notActivated(QStringLiteral("Lotus Notes"), window);
            }
            step = QStringLiteral("18");
            bool ok = false;
            // Both tab counts must be whole numbers. A blank or non-numeric tabs, or a non-blank
            // non-numeric tabs2, raises error 13, which is reported with step 18; a blank tabs2
            // counts as 0.
            const int n = job.options.tabs.toInt(&ok);
            if (!ok) throw AutomationError(13, QStringLiteral("Type mismatch"));
            const int n2 = job.options.tabs2.trimmed().isEmpty() ? 0 : job.options.tabs2.toInt(&ok);
            if (!ok) throw AutomationError(13, QStringLiteral("Type mismatch"));
            // The sign of the count picks the key and its size the repeats: 3 sends "+{TAB}" three
            // times, -2 sends "{TAB}" twice, and 0 sends nothing.
            auto tabs = [&](int count) {
                for (int i = 0; i < std::abs(count); ++i)
                    EmailKeys::send(ctx, count > 0 ? QStringLiteral("+{TAB}") : QStringLiteral("{TAB}"));
            };
            EmailKeys::send(ctx, QStringLiteral("+{TAB}"));
            tabs(n);
            for (const char* k : {"^{END}", "{Enter}", "{Enter}", "__________", "{Enter}", "%FA"})
                EmailKeys::send(ctx, QString::fromLatin1(k));
            EmailKeys::type(ctx, file);
            EmailKeys::send(ctx, QStringLiteral("%r"));
            EmailKeys::send(ctx, QStringLiteral("+{TAB}"));
            tabs(n2);
            EmailKeys::send(ctx, QStringLiteral("{RIGHT}"));
            // The objects are released only after the last report of a message; otherwise the next
            // report reuses them.
            if (lastOfMessage(job)) email.releaseNotes();
            ctx.download.startMail();
            return MailDone(job, QStringLiteral("Load to Notes email is complete."));
        },
        notesError);
}

Outcome EmailAttachOutlook(ReportJob& job) {
    const SpoolFileRow& row = job.row;
    RunContext& ctx = job.ctx;
    const OpenedMail opened = OpenMail(job, row, MailOpenings::AttachOutlook, opening(job));
    if (!opened) return opened.stop;
    const QString& file = opened.file;
    EmailState& email = Email(ctx);
    if (opening(job)) email.gOutlookApp = opened.app;
    return trapped(
        [&] {
            // A mail item is created only for the first report; later reports of the message
            // attach to the same item.
            if (opening(job)) email.gOutlookMailItem = email.gOutlookApp->object(QStringLiteral("CreateItem"), {0});
            job.progress.status(QStringLiteral("Loading spool file..."));
            OutlookMailItem item(email.gOutlookMailItem);
            item.display();
            item.attach(file);
            if (lastOfMessage(job)) email.releaseOutlook();
            ctx.download.startMail();
            return MailDone(job, QStringLiteral("Load to email attachment is complete."));
        },
        // The message is let go after the message box: it becomes a draft, which is told after it.
        [&](int n, const QString& d) {
            const Failure told = genericError(n, d);
            Outcome stop = Outcome::Told(told);
            // The item and the application are handed to the outcome before the release call, so
            // the outcome takes them over.
            stop.telling.message(told).hold(std::move(email.gOutlookMailItem)).hold(std::move(email.gOutlookApp));
            email.releaseOutlook();
            return stop;
        });
}
