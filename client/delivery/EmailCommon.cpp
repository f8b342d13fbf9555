/*
 * Shared steps of the e-mail deliveries: writing the report to a work file, starting the mail
 * program or reaching its automation object, and bringing a window to the front before keys are
 * sent. OpenMail is the main path. writeMailFile runs the text or PDF transfer, then the
 * MailOpening row sets the statuses, picks between starting a command through StartMailProgram and
 * reaching an automation object, and says whether the body text is read back. Run state lives in
 * the EmailState that Email takes from the delivery state of the run context. MailDone ends a
 * delivery that succeeded, and attachment folders made by AttachmentFileName are removed again by
 * RemoveAttachmentFile.
 */
#include "EmailCommon.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include "DeliveryState.h"
#include "client/connection/KeyboardLocks.h"
#include "client/connection/SettingValues.h"
#include "client/download/PcFileName.h"
#include "client/download/ProcPDF.h"
#include "client/download/ProcTxt.h"
#include "client/download/RunContext.h"
#include "platform/Codec.h"
#include "platform/MailAutomation.h"
#include "platform/MousePointer.h"
#include "platform/SendKeys.h"

namespace {
// Bounded, not millions of tries: a window that has not
// come after these tries is not coming.
constexpr int kActivationTries = 20;
// With 20 tries and 25 pump rounds after each failed one, a window that never comes costs 500
// pumpOnce calls before activation gives up.
constexpr int kRoundsBetweenTries = 25;

// Calls once up to kActivationTries times and pumps the clock after each failure so the window can
// appear; true as soon as one call succeeds.
bool retry(RunContext& ctx, const std::function<bool()>& once) {
    for (int i = 0; i < kActivationTries; ++i) {
        if (once()) return true;
        for (int r = 0; r < kRoundsBetweenTries; ++r) ctx.services.clock->pumpOnce();
    }
    return false;
}
}  // namespace

EmailState& Email(RunContext& ctx) { return DeliveryOf(ctx).email(); }

// One draft gives its full path. Several give the count, the first draft's folder and only the
// file names, so a.txt and b.txt give "2 drafts written to <folder>: a.txt, b.txt".
QString DraftsWrittenText(const QStringList& drafts) {
    if (drafts.size() == 1) return QStringLiteral("Draft written to %1").arg(QDir::toNativeSeparators(drafts.front()));
    QStringList names;
    for (const QString& d : drafts) names << QFileInfo(d).fileName();
    return QStringLiteral("%1 drafts written to %2: %3")
        .arg(drafts.size())
        .arg(QDir::toNativeSeparators(QFileInfo(drafts.front()).absolutePath()), names.join(QStringLiteral(", ")));
}

namespace EmailKeys {
void send(RunContext& ctx, const QString& keys, bool wait) { SendKeysKeepingLocks(ctx.services, keys, wait); }
// Goes through the same lock-keeping path as send, but the data is wrapped with SendKeys::literal
// first, so its characters are not read as keystroke notation.
void type(RunContext& ctx, const QString& data, bool wait) {
    SendKeysKeepingLocks(ctx.services, SendKeys::literal(data), wait);
}
bool activate(RunContext& ctx, const QString& title) {
    // Without a keyboard service the result is false at once, with no try, so callers send no
    // keys.
    return ctx.services.keyboard && retry(ctx, [&] { return ctx.services.keyboard->activate(title); });
}
bool activateTask(RunContext& ctx, qint64 task) {
    // A task of 0 (a program that did not start) is false without a try.
    return ctx.services.keyboard && task != 0 && retry(ctx, [&] { return ctx.services.keyboard->activateTask(task); });
}
}  // namespace EmailKeys

namespace MailOpenings {
using L = MailOpening::Loading;
// Each row fills the MailOpening fields in their declared order. The Netscape and Outlook Express
// rows start a command with an argument, and the Notes and Outlook rows reach an automation object
// instead.
const MailOpening AttachNetscape{MailFile::Attachment, "Netscape", nullptr, false,  L::BeforeStart,
                                 "-compose",           nullptr,    false,   nullptr};
const MailOpening AttachOutlookExpress{MailFile::Attachment, "Outlook Express", nullptr, false,  L::BeforeStart,
                                       "/mailurl:test",      nullptr,           false,   nullptr};
// Only this row sets notStarted, so only here is a failed start told as a message that is then
// followed by a status.
const MailOpening AttachNotes{
    MailFile::Attachment,      "Notes", "Starting Lotus Notes...",        true, L::AfterStart, nullptr,
    NotesUIWorkspace::kProgId, false,   "Load to Notes did not complete."};
// The Outlook rows set running, so reach tries the running instance before creating one;
// ByDelivery leaves the loading status to the delivery itself.
const MailOpening AttachOutlook{MailFile::Attachment,
                                "Outlook",
                                "Starting Outlook...",
                                false,
                                L::ByDelivery,
                                nullptr,
                                OutlookApplication::kProgId,
                                true,
                                nullptr};
// Outlook Express is pointed at a body file, while the Notes and Outlook body rows have the file's
// text read into OpenedMail::body.
const MailOpening BodyOutlookExpress{MailFile::BodyFile,
                                     "Outlook Express",
                                     "Starting Outlook Express",
                                     false,
                                     L::BeforeStart,
                                     "/mailurl:test",
                                     nullptr,
                                     false,
                                     nullptr};
const MailOpening BodyNotes{MailFile::BodyText,
                            "Notes",
                            "Starting Lotus Notes...",
                            true,
                            L::AfterStart,
                            nullptr,
                            NotesUIWorkspace::kProgId,
                            false,
                            nullptr};
const MailOpening BodyOutlook{MailFile::BodyText,
                              "Outlook",
                              "Starting Outlook...",
                              true,
                              L::ByDelivery,
                              nullptr,
                              OutlookApplication::kProgId,
                              true,
                              nullptr};
}  // namespace MailOpenings

namespace {
// The report as the delivery's work file; empty when the transfer did not
// write it (`stop` says why then).
QString writeMailFile(ReportJob& job, const SpoolFileRow& row, MailFile kind, Outcome& stop) {
    RunContext& ctx = job.ctx;
    setMousePointer(MousePointer::ArrowHourglass);
    job.progress.status(QStringLiteral("Transferring records..."));
    const bool attachment = kind == MailFile::Attachment;
    // PDF is only for attachments, and only when the options ask for it; body work files are
    // always text.
    const bool pdf = attachment && job.options.emailAsPdf;
    // Attachments get a folder of their own; body files are named in the work directory itself.
    QString name =
        attachment ? AttachmentFileName(ctx, row, pdf ? QStringLiteral("pdf") : QString())
                   : BuildPcFileName(ctx.services, ctx.download, MailWorkDir(ctx.services, ctx.connection), row, false);
    const ReportResult transfer = pdf ? ProcPDF(ctx, job.options, job.progress, name, row)
                                      : ProcTxt(ctx, job.options, job.progress, name, job.type.layout, row);
    // The transfer may write under another name than the one asked for, so its name replaces the
    // asked one, even on failure.
    name = transfer.writtenAs;
    if (!transfer) {
        setMousePointer(MousePointer::Normal);
        stop = transfer.outcome;
        return {};
    }
    // The file is noted with the connection only after a successful transfer.
    ctx.connection.noteCreatedFile(name);
    return name;
}

// The work file's lines joined by CR LF; false when it could not be read.
bool readBody(const QString& name, QString& body) {
    QFile f(name);
    if (!f.open(QIODevice::ReadOnly)) return false;
    QString text = Codec::toUnicode(f.readAll().toStdString());
    // Only one trailing CR LF is dropped: "a\r\nb\r\n" becomes "a\r\nb", and an earlier blank line
    // stays.
    if (text.endsWith(QLatin1String("\r\n"))) text.chop(2);
    body = text;
    // The text is already in body, but a read error still makes the result false.
    return f.error() == QFileDevice::NoError;
}

// With running set, a running instance is tried first and its error ignored; otherwise, or when
// that failed, a new object is created, and a failed creation gives null rather than an exception.
std::shared_ptr<AutomationObject> reach(RunContext& ctx, const MailOpening& how) {
    const QString id = QString::fromLatin1(how.progId);
    if (how.running) {
        try {
            return ctx.services.automation->getObject(id);
        } catch (const AutomationError&) {
        }
    }
    try {
        return ctx.services.automation->createObject(id);
    } catch (const AutomationError&) {
        return nullptr;
    }
}
}  // namespace

Failure MailProgramNotStarted(const char* program) {
    return Failure{QString::fromLatin1(program) + QStringLiteral(" could not be started."), MsgIcon::Critical,
                   BoxTitle()};
}

qint64 StartMailProgram(RunContext& ctx, const QStringList& arguments) {
    // The stored command is split like a command line; its first word is the program, and the rest
    // come before the given arguments.
    QStringList args = ProcessStarter::splitCommandLine(Email(ctx).gMailProgram);
    const QString exe = args.isEmpty() ? QString() : args.takeFirst();
    const qint64 task =
        exe.isEmpty() ? 0 : ctx.services.processes->startTask(exe, args + arguments, ProcessStarter::NormalFocus);
    // Any 0, an empty command included, sets the pointer back to normal here, so callers need not.
    if (task == 0) setMousePointer(MousePointer::Normal);
    return task;
}

OpenedMail OpenMail(ReportJob& job, const SpoolFileRow& row, const MailOpening& how, bool start) {
    RunContext& ctx = job.ctx;
    OpenedMail out;
    // A failed transfer leaves file empty and stop set, so the function returns before any status
    // or start.
    out.file = writeMailFile(job, row, how.file, out.stop);
    if (out.file.isEmpty()) return out;
    if (how.hourglass) setMousePointer(MousePointer::Hourglass);
    job.progress.status(how.starting ? QString::fromLatin1(how.starting)
                                     : QStringLiteral("Starting ") + Email(ctx).gMailProgram);
    const QString loading = QStringLiteral("Loading spool file...");
    if (how.loading == MailOpening::BeforeStart) job.progress.status(loading);
    // A row with an argument starts the command; a row without one reaches its object. With start
    // false neither happens, yet the statuses show and a body text is still read.
    if (start && how.argument) {
        out.task = StartMailProgram(ctx, {QString::fromLatin1(how.argument)});
        if (out.task == 0) {
            out.stop = Outcome::Failed(MailProgramNotStarted(how.program));
            return out;
        }
    } else if (start) {
        out.app = reach(ctx, how);
        if (!out.app) {
            // A status that follows the message is shown after it.
            if (how.notStarted) {
                const Failure notStarted = MailProgramNotStarted(how.program);
                // Told carries its own telling: the message, then the pointer normal, then the
                // status, in that order.
                out.stop = Outcome::Told(notStarted);
                out.stop.telling.message(notStarted)
                    .then(FollowUp::PointerNormal)
                    .then(Telling::Shown{&job.progress, Telling::Shown::Status, QString::fromLatin1(how.notStarted)});
            } else {
                // With no status to follow, the pointer is reset here and the failure is left for
                // the caller to tell.
                out.stop = Outcome::Failed(MailProgramNotStarted(how.program));
                setMousePointer(MousePointer::Normal);
            }
            return out;
        }
    }
    if (how.loading == MailOpening::AfterStart) job.progress.status(loading);
    // Only BodyText rows read the file back; a failed read stops with the work file named in the
    // message.
    if (how.file == MailFile::BodyText && !readBody(out.file, out.body)) {
        out.stop =
            Outcome::Failed(Failure{QStringLiteral("The work file ") + out.file + QStringLiteral(" could not be read."),
                                    MsgIcon::Critical, BoxTitle()});
        setMousePointer(MousePointer::Normal);
        return out;
    }
    return out;
}

Outcome MailDone(ReportJob& job, const QString& status, bool focus) {
    job.progress.status(status);
    if (focus) FocusScreen(job);
    setMousePointer(MousePointer::Normal);
    return Outcome::Done();
}

QString ErrorText(int number, const QString& description) {
    // A negative number brings its own minus sign in place of the blank: 5 gives "Error 5 x", and
    // -5 gives "Error-5 x".
    return QStringLiteral("Error") +
           (number < 0 ? QString::number(number) : QStringLiteral(" ") + QString::number(number)) +
           QStringLiteral(" ") + description;
}

QString CompanyName(Services& services) {
    const QString c = services.getSetting(Setting::CompanyName);
    // Only a value IsStored accepts is returned; any other gives an empty name.
    return IsStored(c) ? c : QString();
}

QString AttachmentFileName(RunContext& ctx, const SpoolFileRow& row, const QString& extension) {
    const QString work = MailWorkDir(ctx.services, ctx.connection);
    // A unique attach-XXXXXX subfolder keeps the report's own name free of counters; when it
    // cannot be made, the file goes into the work directory itself.
    QTemporaryDir own(QDir(work).filePath(QStringLiteral("attach-XXXXXX")));
    if (!own.isValid()) return BuildPcFileName(ctx.services, ctx.download, work, row, true, extension);
    // The folder outlives this QTemporaryDir and is noted with the connection;
    // RemoveAttachmentFile deletes it after use.
    own.setAutoRemove(false);
    ctx.connection.noteCreatedFolder(own.path());
    return BuildPcFileName(ctx.services, ctx.download, own.path(), row, true, extension);
}

void RemoveAttachmentFile(RunContext& ctx, const QString& path) {
    QFile::remove(path);
    const QString folder = QFileInfo(path).absolutePath();
    // The folder is removed only when it is not the work directory, which is the fallback case of
    // AttachmentFileName; QDir::rmdir removes only an empty folder.
    if (folder != QFileInfo(MailWorkDir(ctx.services, ctx.connection)).absoluteFilePath()) QDir().rmdir(folder);
}

QString MailWorkDir(Services& services, const ConnectionState& connection) {
    // Without a paths service, the stored directory is used as it stands.
    return services.paths ? services.paths->shortPath(connection.gWorkDir) : connection.gWorkDir;
}

void FocusScreen(ReportJob& job) {
    // When nobody answers, as in a batch run, the screen is not given the focus.
    if (!job.ctx.services.nobodyAnswers()) job.progress.giveFocus();
}
