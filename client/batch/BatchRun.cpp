#include "BatchRun.h"

#include <fcntl.h>
#include <unistd.h>
#include <QDateTime>
#include <QFileInfo>
#include <QSocketNotifier>
#include <algorithm>
#include <csignal>
#include <cstdio>
#include <exception>
#include <map>
#include <optional>
#include <set>

#include "client/connection/Connect.h"
#include "client/connection/ListSplfGrid.h"
#include "client/connection/Lists.h"
#include "client/connection/OpenSelection.h"
#include "client/connection/SettingValues.h"
#include "client/connection/UnattendedConnectView.h"
#include "client/connection/WorkDirectory.h"
#include "client/delivery/DeliveryState.h"
#include "client/delivery/EmailCommon.h"
#include "client/delivery/MailSetup.h"
#include "client/delivery/OfficeMailDelivery.h"
#include "client/delivery/OfficeSetup.h"
#include "client/download/BatchNaming.h"
#include "client/download/BatchParameters.h"
#include "client/download/PcFileName.h"
#include "client/download/ProcPDF.h"
#include "client/download/ProcessTypes.h"
#include "client/download/RememberedSettings.h"
#include "client/download/RunContext.h"
#include "client/download/SpoolDownload.h"
#include "client/download/SpoolFileRow.h"
#include "client/download/TargetDiscovery.h"
#include "platform/Clock.h"
#include "platform/DesktopPaths.h"
#include "platform/FileMachineRegistry.h"
#include "platform/FtpClientRunner.h"
#include "platform/IniSettingsStore.h"
#include "platform/MousePointer.h"
#include "platform/QProcessStarter.h"
#include "platform/ReadingSettingsStore.h"
#include "platform/RunFolder.h"
#include "platform/StopSignals.h"

namespace {
using namespace BatchRun;

// The progress texts of a status bar nobody sees.
struct NoProgress : DownloadProgress {
    void status(const QString&) override {}
};

// A run stopped by SIGTERM, SIGINT or SIGHUP (cron's end, a closed terminal,
// Ctrl+C, `timeout`, which signals the run and then its process group) ends
// as a cancel does: the report in hand leaves an earlier file as it was and
// nothing in the work folder, the rest are named as not delivered. Every
// signal is caught (StopSignals.h): a repeated one ends it the same way,
// never skipping the clean-up.
bool gStopTold = false;  // the run's messages have said that it was stopped

// While it lives, a stop signal cancels the link's transfer (the event loop
// sees it in every wait for the host) without waiting for the cancel's own
// reply: nothing more is asked of the host, and `timeout -k` gives the run
// little time before its SIGKILL. The run's end forgets the signals of this run.
class StopOnSignal {
public:
    explicit StopOnSignal(HostLink& link) {
        CatchStopSignals();
        if (StopSignalPipe() < 0) return;
        notifier_ = std::make_unique<QSocketNotifier>(StopSignalPipe(), QSocketNotifier::Read);
        QObject::connect(notifier_.get(), &QSocketNotifier::activated, [&link] {
            char drained;
            while (::read(StopSignalPipe(), &drained, 1) > 0) {
            }
            if (!StopSignal()) return;
            StopSignalActedOn();
            link.cancelGraceMs = 0;
            link.requestCancel();
        });
    }
    ~StopOnSignal() {
        ForgetStopSignal();
        gStopTold = false;
    }
    StopOnSignal(const StopOnSignal&) = delete;
    StopOnSignal& operator=(const StopOnSignal&) = delete;

private:
    std::unique_ptr<QSocketNotifier> notifier_;
};

// The stop's signal, from now on the run's.
QString stopSignalName() {
    StopSignalActedOn();
    switch (StopSignal()) {
        case SIGINT: return QStringLiteral("SIGINT");
        case SIGHUP: return QStringLiteral("SIGHUP");
        default: return QStringLiteral("SIGTERM");
    }
}

// A file error's text says first what to try and then what went wrong; in a
// log the reason comes first, and the advice about the naming options' folder
// (no window here) is left out.
QString reasonFirst(const Failure& failure) {
    if (!failure.fileError) return failure.text;
    // A reason that names its file already is not followed by the name again.
    const QString reason = failure.reason.trimmed(), file = failure.path.trimmed();
    return (reason.contains(file) ? reason : reason + QStringLiteral(": ") + file) +
           QStringLiteral("  (PC level file error %1)").arg(failure.number);
}

// The same on one line, as a report's reason stands in its batch line.
QString reasonFirst(const ReportOutcome& outcome) {
    if (!outcome.failure || !outcome.failure->fileError) return outcome.reason;
    Failure oneLine = *outcome.failure;
    oneLine.reason = oneLine.reason.simplified();
    oneLine.path = oneLine.path.simplified();
    return reasonFirst(oneLine);
}

// The failures of a run nobody watches, on standard error after the one
// prefix: the reason first, a cancel that a stop signal made told as that.
class StandardErrorReporter : public Reporter {
public:
    StandardErrorReporter(std::shared_ptr<BatchMessageBoxes> boxes, const RunMode& mode)
        : boxes_(std::move(boxes)), mode_(mode) {}
    void report(const Failure& failure) override {
        if (failure.quietInQueueRun && mode_.gBatchNoDialogs) return;
        QString text = reasonFirst(failure);
        if (StopSignal() && !gStopTold) {
            // The stop is named first, wherever it came: what it cut short follows it.
            // The cancel's text names the user and tells what became of the link: the run ends with it.
            gStopTold = true;
            const QString stopped = QStringLiteral("The run was stopped (%1).").arg(stopSignalName());
            if (failure.cancelNotice) {
                text = stopped;
            } else {
                boxes_->show(stopped, MsgButtons::OK, MsgIcon::None, failure.title, 1);
            }
        } else if (failure.cancelNotice && StopSignal()) {
            return;  // told already
        }
        boxes_->show(text.trimmed(), MsgButtons::OK, failure.icon, failure.title, 1);
    }

private:
    std::shared_ptr<BatchMessageBoxes> boxes_;
    const RunMode& mode_;
};

// A report not delivered because the run was told to stop.
ReportOutcome stoppedBefore(const SpoolFileRow& row) {
    ReportOutcome skipped;
    skipped.row = row.shownText();
    skipped.reason = QStringLiteral("The run was stopped (%1) before this report.").arg(stopSignalName());
    return skipped;
}

// Which settings file gave each value the run uses (the last that set it).
using SetBy = std::map<SettingsFile::Part, QString>;

// The run settings: the remembered values, then each settings file in its
// order. A file that cannot be used ends the run (its status back).
std::optional<int> readSettings(RunContext& ctx, const Parameters& p, RunSettings& settings, SetBy& setBy) {
    const QStringList offered = DiscoverDeliveryTargets(ctx.services, ctx.targets);
    settings = RememberedRunSettings(ctx.services, [&offered](const QString& d) { return offered.contains(d); });
    settings.user = ctx.services.getSetting(Setting::Wrksplf);
    settings.outq = ctx.services.getSetting(Setting::Outq);
    settings.library = ctx.services.getSetting(Setting::Library);
    for (QString* v : {&settings.user, &settings.outq, &settings.library})
        if (!HasValue(*v)) v->clear();
    if (settings.user.isEmpty()) settings.user = QStringLiteral("*CURRENT");
    for (const QString& path : p.settings) {
        const std::optional<QByteArray> bytes = ReadBatchSettingsFile(ctx.services, path);
        if (!bytes) return kExitSettingsFile;
        ctx.download.settingsReadFromFile();
        const QString before = settings.process;
        using SettingsFile::Reader;
        for (const SettingsFile::Part part : SettingsFile::apply(settings, SettingsFile::lines(*bytes, Reader::Batch),
                                                                 Reader::Batch, [&before] { return before; }))
            setBy[part] = path;
    }
    // The minus-sign rule follows the final destination.
    ProcessTypes::View view;
    settings.options.minusSignApplicable = ProcessTypes::viewOf(settings.options.destination, view) && view.minusSign;
    return std::nullopt;
}

// A value the run would use that cannot serve: the settings file that gave it
// is named as a parameter that cannot be used; a remembered value by its key.
int refuseValue(RunContext& ctx, const SetBy& setBy, SettingsFile::Part part, const QString& value,
                const QString& why) {
    const QString what =
        QLatin1Char('"') + SettingsFile::keyOf(part) + QLatin1Char('=') + value + QStringLiteral("\": ") + why;
    if (const auto file = setBy.find(part); file != setBy.end())
        ReportBadParameter(ctx.services, BadParameter{QStringLiteral("SETS"), file->second, {}},
                           QLatin1Char('(') + what + QLatin1Char(')'));
    else
        ctx.services.report(
            Failure{QStringLiteral("The remembered settings give ") + what, MsgIcon::Critical, BoxTitle()});
    return kExitBadParameter;
}

// The values of the settings a report needs, checked before the host is asked.
std::optional<int> checkSettings(RunContext& ctx, const Parameters& p, const RunSettings& settings, const SetBy& setBy,
                                 const ProcessType& destination) {
    using SettingsFile::Part;
    const DownloadOptions& o = settings.options;
    // Every size is checked, whatever the paper: a size that serves no page
    // now is a mistake in the file all the same.
    if (destination.dialog == SaveDialogKind::Pdf) {
        const QString sizeWhy = QStringLiteral("a size is a whole number of points from 1 to 999");
        if (!IsPdfPointSize(o.pdfFontSize)) return refuseValue(ctx, setBy, Part::PdfFontSize, o.pdfFontSize, sizeWhy);
        if (o.pdfVertSize != QLatin1String("Auto") && !IsPdfPointSize(o.pdfVertSize))
            return refuseValue(ctx, setBy, Part::PdfVertSize, o.pdfVertSize, sizeWhy + QStringLiteral(", or Auto"));
    }
    const bool ownName = destination.dialog != SaveDialogKind::None;
    if (!ownName && !(destination.workFolder && !p.name.isEmpty())) return std::nullopt;
    static const std::map<SaveDialogKind, Part> kNameParts = {{SaveDialogKind::None, Part::TextFile},
                                                              {SaveDialogKind::Text, Part::TextFile},
                                                              {SaveDialogKind::Html, Part::HtmlFile},
                                                              {SaveDialogKind::Xml, Part::XmlFile},
                                                              {SaveDialogKind::Pdf, Part::PdfFile}};
    const Part part = kNameParts.at(destination.dialog);
    const RunSettings::SaveName& given = settings.saveNames[SaveNameOf(destination.dialog)];
    if (ownName && given.fromFile && given.name.trimmed().isEmpty())
        return refuseValue(ctx, setBy, part, given.name, QStringLiteral("no file name"));
    // The file name the run would write: the one report's, or for a whole queue
    // that of a report whose attributes fill their fields; a name built here
    // may still take a counter (" 001"). An office or mail program's file in
    // the work folder is named by the attributes too.
    Parameters widest = p;
    if (p.wholeQueue()) {
        widest.file = widest.job = widest.user = widest.data = QString(kNameWidth, QLatin1Char('W'));
        widest.nbr = QString(kNbrWidth, QLatin1Char('9'));
        widest.seq = QString::number(kMostSeq).leftJustified(kSeqWidth, QLatin1Char(' '));
    }
    const SpoolFileRow row(BatchRow(widest));
    RunSettings scratch = settings;
    QString savePath = ctx.services.getSetting(Setting::SavePath);
    if (!HasValue(savePath)) savePath = SystemTempFolder(ctx.services);
    const QString name = ownName ? BatchFileName(ctx.services, ctx.download, scratch, destination.dialog, row)
                                 : BuildPcFileName(ctx.services, ctx.download,
                                                   WorkDirectoryUnder(ctx.services, savePath) + QLatin1Char('/') +
                                                       QLatin1String(kRunFolderNameExample),
                                                   row, true, QStringLiteral("xlsx"));
    const qsizetype counter = ownName && given.fromFile ? 0 : kNumberedNameCounterLength;
    const QByteArray bytes = QFile::encodeName(name);
    if (QFile::encodeName(QFileInfo(name).fileName()).size() + counter <= kMaxFileNameBytes &&
        bytes.size() + counter <= kMaxPathBytes)
        return std::nullopt;
    const QString why = QStringLiteral("(the file name \"") + name +
                        QStringLiteral("\" would be longer than a file name may be: %1 bytes)").arg(kMaxFileNameBytes);
    if (!p.name.isEmpty()) {
        ReportBadParameter(ctx.services, BadParameter{QStringLiteral("NAME"), p.name, {}}, why);
        return kExitBadParameter;
    }
    return refuseValue(ctx, setBy, part, given.name, why.mid(1).chopped(1));
}

// The stop sequence of a run: the link ends, and the work folder's files go.
int finish(RunContext& ctx, int status) {
    DeliveryOf(ctx).releaseWordProApp();
    Disconnect(ctx.link);
    ctx.connection.clearWorkDirectory();
    return status;
}

bool connected(RunContext& ctx) { return ctx.link.state() != SessionState::NotConnected; }

// One report, with the mail drafts it left.
ReportOutcome deliverNamingDrafts(RunContext& ctx, RunDeliveries& run, const DownloadOptions& options,
                                  const SpoolFileRow& row, const std::optional<QString>& name = std::nullopt) {
    const qsizetype draftsBefore = Email(ctx).drafts.size();
    if (StopSignal()) return stoppedBefore(row);
    ReportOutcome out = DeliverReport(run, options, row, name);
    TellAll(out.telling, ctx.services, ctx.link);
    // The stop first, then what it cut short (a wait for another run's file).
    if (StopSignal() && out.status != ReportOutcome::Delivered) {
        // A cancel's own notice says no more than the stop does.
        const bool ownWords = out.failure ? !out.failure->cancelNotice : out.status != ReportOutcome::Canceled;
        const QString cutShort = ownWords ? reasonFirst(out) : QString();
        out.reason = QStringLiteral("The run was stopped (%1) in this report.").arg(stopSignalName()) +
                     (cutShort.isEmpty() ? QString() : QStringLiteral("  ") + cutShort);
        out.failure.reset();
    }
    // A compose window that holds this report alone becomes its draft now, so
    // that its line names it; one that gathers every report waits for the end.
    const ProcessType* type = FindProcessType(options.destination);
    if (type && type->mail && !options.attachMultiples) CloseMailWindows(ctx);
    out.drafts = Email(ctx).drafts.mid(draftsBefore);
    return out;
}

// The batch lines of a run, each printed as its report ends, so that a run
// killed later has told what it did. The reports gathered into one compose
// window are in no message until its draft is written at the end: their
// lines wait for it, and each names it.
class BatchLines {
public:
    explicit BatchLines(bool gathered) : gathered_(gathered) {}
    void add(ReportOutcome outcome) {
        ++count_;
        if (gathered_)
            held_.push_back(std::move(outcome));
        else
            failed_ += PrintBatchLines({outcome}, DraftsWrittenText);
    }
    // The lines held, with the drafts the compose windows left at the end:
    // every report gathered is in them, else the last report delivered.
    void end(const QStringList& drafts) {
        if (!drafts.isEmpty())
            for (ReportOutcome& o : held_)
                if (o.status == ReportOutcome::Delivered) o.drafts += drafts;
        failed_ += PrintBatchLines(held_, DraftsWrittenText);
        held_.clear();
        gathered_ = false;
    }
    int count() const { return count_; }
    int failed() const { return failed_; }

private:
    bool gathered_;
    std::vector<ReportOutcome> held_;
    int count_ = 0, failed_ = 0;
};

// The reports of the queue the settings name, as the list gives them, each
// line printed as it ends; the reports the list left out come back as
// outcomes. When nothing is delivered, the run ends with the status in `status`.
std::vector<ReportOutcome> deliverQueue(RunContext& ctx, RunSettings& settings, const SpoolSelection& selection,
                                        RunDeliveries& run, BatchLines& lines, std::optional<int>& status) {
    ctx.mode.gBatchNoDialogs = true;
    struct NoDialogs {
        RunContext& ctx;
        ~NoDialogs() { ctx.mode.gBatchNoDialogs = false; }
    } noDialogs{ctx};
    ListSplfGrid grid;
    defineSplfGridColumns(grid);
    QString library = selection.library;
    bool listed = true;
    std::vector<ReportOutcome> leftOut;
    if (selection.outq != QLatin1String("*ALL")) {
        OutqCheck check = checkOutq(ctx.link, ctx.services, ctx.connection, selection.outq, selection.library);
        TellAll(check.telling, ctx.services, ctx.link);
        listed = bool(check.outcome);
        if (!check.library.isEmpty()) library = check.library;
        // A check the host never ends says nothing of the queue: it is no empty queue.
        if (check.cut) {
            ReportOutcome queue;
            queue.row = QStringLiteral("the output queue ") + selection.outq;
            queue.reason =
                QStringLiteral("the host was still sending more outqs after %1 blocks, so its reports were not listed.")
                    .arg(ctx.connection.maxListBlocks);
            leftOut.push_back(queue);
        }
    }
    if (listed) {
        StepResult list = GetSpoolFiles(ctx.link, ctx.services, ctx.connection, grid, selection.outq, library,
                                        selection.user, selection.outq);
        TellAll(list.telling, ctx.services, ctx.link);
        // A stop in the middle of the list: the reports it did not reach yet have a line too.
        if (!list && StopSignal()) {
            ReportOutcome rest;
            rest.row = QStringLiteral("the rest of the list");
            rest.reason =
                QStringLiteral("The run was stopped (%1) before the list was read to its end.").arg(stopSignalName());
            leftOut.push_back(rest);
        }
    }
    // The reports the list could not take are reports not delivered.
    if (listed)
        for (const LeftOutReport& l : ctx.connection.listLeftOut()) {
            ReportOutcome o;
            o.row = l.report;
            o.reason = QStringLiteral("left out of the list: ") + l.reason;
            leftOut.push_back(o);
        }
    // A list cut at its limit delivers what it named; the rest is not delivered.
    if (listed && ctx.connection.listCut()) {
        ReportOutcome rest;
        rest.row = QStringLiteral("the rest of the list");
        rest.reason =
            QStringLiteral("the host was still sending more spool files after %1 blocks, and the list was cut there.")
                .arg(ctx.connection.maxListBlocks);
        leftOut.push_back(rest);
    }
    const int rows = listed ? grid.rowCount() : 0;
    // A stop in the middle of the list closes the link: what it had listed is named as stopped.
    if (rows == 0 || (!connected(ctx) && !StopSignal())) {
        const int failed = PrintBatchLines(leftOut);
        if (connected(ctx) && failed == 0)
            WriteStandardStream(2, "Tolvane: Nothing to deliver: the output queue gave no spooled files.\n");
        status = !connected(ctx) ? kExitConnectFailed : failed ? kExitNotDelivered : kExitNothingToDeliver;
        return {};
    }
    // A report the list names more than once (a host that repeats its list) is delivered once.
    std::vector<SpoolFileRow> reports;
    std::set<std::string> named;
    for (int i = 1; i <= rows; ++i) {
        SpoolFileRow row = SpoolFileRow::fromGrid(grid, i, settings.options.translation);
        if (named.insert(row.fileName() + row.jobName() + row.user() + row.jobNumber() + row.spooledFileNumber())
                .second)
            reports.push_back(std::move(row));
    }
    ctx.download.selectReports(static_cast<qint32>(reports.size()));
    HostLink::Hold hold(ctx.link);
    // Once the link is lost (the message said so), the rest would only fail again.
    LinkLostWatch lostWatch(ctx.link);
    for (const SpoolFileRow& row : reports) {
        // A stopped run names the reports after it as stopped, though its link went with the stop.
        if (lostWatch.lost && !StopSignal()) {
            ReportOutcome skipped;
            skipped.row = row.shownText();
            skipped.reason = QStringLiteral("The link to the host was lost before this report.");
            lines.add(skipped);
            continue;
        }
        lines.add(deliverNamingDrafts(ctx, run, settings.options, row));
        ctx.download.reportDone();
    }
    return leftOut;
}

int runChecked(RunContext& ctx, const QStringList& given) {
    // Everything is checked before anything connects.
    for (int i = 0; i < given.size(); ++i) {
        if (!given.at(i).trimmed().isEmpty()) continue;
        ReportBadParameter(ctx.services, BadParameter{QString::number(i + 1), given.at(i)},
                           QStringLiteral("(an empty argument)"));
        return kExitBadParameter;
    }
    const QStringList args = BatchArguments(given);
    // A line of nothing but separators names no report: nothing to do is not a success.
    if (args.isEmpty()) {
        ReportBadParameter(ctx.services, BadParameter{QStringLiteral("1"), given.join(QLatin1Char(','))},
                           QStringLiteral("(no parameter in the command line)"));
        return kExitBadParameter;
    }
    Parameters p;
    BadParameter bad;
    const QString start = ctx.services.now().toString(QStringLiteral("yyyy/MM/dd HH:mm:ss"));
    if (!ReadParameters(args, start, p, bad)) {
        ReportBadParameter(ctx.services, bad);
        return kExitBadParameter;
    }
    // The values a first start fills in; the run's options and names rely on them.
    SeedFirstStart(ctx.services);
    // The mail programs of this platform, found by the destinations' discovery.
    if (!DeliveryOf(ctx).mailStandIns()) InstallMailStandIns(ctx);
    RunSettings settings;
    SetBy setBy;
    if (const std::optional<int> status = readSettings(ctx, p, settings, setBy)) return *status;
    DownloadOptions& options = settings.options;
    ctx.download.nameBatchFile(p.name);

    auto refuse = [&ctx](const QString& text) {
        ctx.services.report(Failure{text, MsgIcon::Critical, BoxTitle()});
        return kExitBadParameter;
    };
    const ProcessType* destination = FindProcessType(options.destination);
    if (!destination)
        return refuse(
            QStringLiteral("Please select a valid application or format to download the spool file to.  (\"") +
            settings.process + QStringLiteral("\")"));
    if (!destination->unattended)
        return refuse(QStringLiteral("The destination \"") + destination->text +
                      QStringLiteral("\" shows a window and cannot be used in a batch run."));
    if (const std::optional<int> status = checkSettings(ctx, p, settings, setBy, *destination)) return *status;
    const auto from = PageNumber(options.fromPage);
    const auto to = PageNumber(options.toPage);
    if (from && to && *from > *to)
        return refuse(QStringLiteral("The 'From' page number must be less than or equal to the 'To' page number."));
    if (!from) options.fromPage = QStringLiteral("*Start");
    if (!to) options.toPage = QStringLiteral("*End");
    SpoolSelection selection{settings.outq, settings.library, settings.user};
    if (p.wholeQueue() && !normaliseSelection(selection))
        return refuse(QStringLiteral("An iSeries outq and library name must be specified for user (*ALL)."));

    // One report named on the command line: of the mail programs only Outlook
    // mails it by itself, the others attach it. A whole queue goes as the
    // screen's driver sends it, automatically by every program that can.
    if (!p.wholeQueue() &&
        (destination->id == Destination::OutlookExpressMail || destination->id == Destination::LotusNotes))
        options.autoSend = false;

    NoProgress progress;
    // Every report named by the one batch rule, as a report named by its attributes is.
    class BatchNames : public NameSource {
    public:
        BatchNames(RunContext& c, RunSettings& s) : ctx_(c), settings_(s) {}
        std::optional<ChosenName> name(SaveDialogKind dialog, const SpoolFileRow& row) override {
            return ChosenName{BatchFileName(ctx_.services, ctx_.download, settings_, dialog, row)};
        }

    private:
        RunContext& ctx_;
        RunSettings& settings_;
    } names(ctx, settings);
    // No viewers: the office and mail programs read the settings' macro fields
    // and the document name a settings file gave.
    OfficeMailDeliveries programs;
    RunDeliveries run{ctx, progress, &names, &settings, &programs, nullptr, {}};

    UnattendedConnectView view(ctx.connection, ctx.link);
    // A run stopped before it connected, or while it did, names its report as not delivered.
    auto stoppedUnconnected = [&] {
        if (!p.wholeQueue()) PrintBatchLines({stoppedBefore(SpoolFileRow(BatchRow(p)))});
        return finish(ctx, kExitNotDelivered);
    };
    try {
        if (StopSignal()) return stoppedUnconnected();
        // The work folder is made before the run connects: a "Save Path" where none can be made
        // (not there, not the user's to write, /proc) ends the run then, and a typing error makes no folders.
        if (const Outcome savePath = ApplyWorkDirectoryRule(ctx.services, ctx.connection); !savePath) {
            ctx.services.report(*savePath.failure);
            return finish(ctx, kExitNoSavePath);
        }
        const ConnectResult connecting = [&] {
            PointerGuard pointer;
            ConnectResult r = ConnectToHost(ctx.link, ctx.services, ctx.connection, view);
            TellAll(r.telling, ctx.services, ctx.link, &view);
            return r;
        }();
        if (!connecting || !connected(ctx))
            return StopSignal() ? stoppedUnconnected() : finish(ctx, kExitConnectFailed);
        BatchLines lines(destination->mail && options.attachMultiples);
        std::vector<ReportOutcome> leftOut;
        if (p.wholeQueue()) {
            std::optional<int> ended;
            leftOut = deliverQueue(ctx, settings, selection, run, lines, ended);
            if (ended) return finish(ctx, *ended);
        } else {
            const SpoolFileRow row(BatchRow(p));
            std::optional<QString> name;
            if (destination->dialog != SaveDialogKind::None)
                name = BatchFileName(ctx.services, ctx.download, settings, destination->dialog, row);
            ctx.download.selectReports(1);
            HostLink::Hold hold(ctx.link);
            lines.add(deliverNamingDrafts(ctx, run, options, row, name));
        }
        // The mail windows still open become drafts: they hold the last report delivered.
        const qsizetype draftsBefore = Email(ctx).drafts.size();
        CloseMailWindows(ctx);
        lines.end(Email(ctx).drafts.mid(draftsBefore));
        for (ReportOutcome& o : leftOut) lines.add(std::move(o));
        // A message that could not be left as a draft is a report not delivered.
        const int failed = lines.failed() + Email(ctx).lostDrafts;
        return finish(ctx, lines.count() == 0 ? kExitNothingToDeliver : failed ? kExitNotDelivered : 0);
    } catch (const ProgramEnd& e) {
        // The connect ends the program when a signal stops its wait for the sign-on.
        if (StopSignal() && !connected(ctx)) return stoppedUnconnected();
        return finish(ctx, e.exitStatus);
    }
}
}  // namespace

int RunUnattended(RunContext& ctx, const QStringList& arguments) {
    ctx.mode.gBatchMode = true;
    ctx.connection.gCommandLine = arguments.join(QLatin1Char(','));
    // Remembered settings that cannot be read end the run before anything is
    // done (the file is set aside, so that the next run starts afresh).
    if (ctx.services.settings &&
        !ctx.services.settings->readProblem(QString::fromLatin1(Services::kAppTitle)).isEmpty()) {
        ctx.services.getSetting(Setting::Defaults);
        WriteStandardStream(2, "Tolvane: The batch run ends here, as its remembered settings cannot be read.\n");
        return kExitSettingsFile;
    }
    // The run leaves the remembered settings as they were; only a saved
    // password the host refused is cleared for good.
    if (ctx.services.settings)
        ctx.services.settings = std::make_unique<ReadingSettingsStore>(std::move(ctx.services.settings),
                                                                       QSet<QString>{Setting::Password.stored()});
    try {
        const StopOnSignal stop(ctx.link);
        const int status = runChecked(ctx, arguments);
        if (!StopSignal()) return status;
        // A stopped run says so, and ends as the shell reports a signal's end: 128 and its number.
        const QString signal = stopSignalName();
        if (!gStopTold) {
            gStopTold = true;
            ctx.services.report(
                Failure{QStringLiteral("The run was stopped (%1).").arg(signal), MsgIcon::None, BoxTitle()});
        }
        return 128 + StopSignal();
    } catch (const ProgramEnd& e) {
        return finish(ctx, e.exitStatus);
    } catch (const std::exception& e) {
        // What no step expected still ends the run, with its message.
        ctx.services.report(
            Failure{QStringLiteral("Error 5 ") + QString::fromLocal8Bit(e.what()), MsgIcon::None, BoxTitle()});
        return finish(ctx, 1);
    }
}

void ReportBadParameter(Services& services, const BadParameter& bad, const QString& why) {
    const QString reason = why.isEmpty() ? bad.why : why;
    services.report(Failure{QStringLiteral("Batch run error: Parameter type = ") + bad.type +
                                QStringLiteral(" Parameter value = ") + bad.value +
                                (reason.isEmpty() ? QString() : QStringLiteral("  ") + reason),
                            MsgIcon::Critical, BoxTitle()});
}

std::optional<QByteArray> ReadBatchSettingsFile(Services& services, const QString& path) {
    QByteArray bytes;
    const SettingsFile::ReadProblem problem = SettingsFile::readProblem(path, bytes);
    if (!problem) return bytes;
    ReportBadParameter(
        services, BadParameter{QStringLiteral("SETS"), path},
        (problem.kind == SettingsFile::ReadProblem::NoSettings ? QStringLiteral("(not a settings file: ")
                                                               : QStringLiteral("(the file cannot be read: ")) +
            problem.why + QLatin1Char(')'));
    return std::nullopt;
}

void ReportOnStandardError(RunContext& ctx, std::function<void(const QString&)> write) {
    auto standardError = std::make_shared<BatchMessageBoxes>(std::move(write), BoxTitle());
    ctx.services.reporter = std::make_unique<StandardErrorReporter>(standardError, ctx.mode);
    ctx.services.asker =
        std::make_unique<MessageBoxAsker>([standardError] { return standardError.get(); }, [] { return true; });
}

void UseUnattendedServices(RunContext& ctx) {
    ctx.services.clock = std::make_unique<RealClock>();
    ctx.services.paths = std::make_unique<DesktopPaths>();
    ctx.services.msg = std::make_unique<BatchMessageBoxes>(std::function<void(const QString&)>(), BoxTitle());
    ReportOnStandardError(ctx);
    auto store = std::make_unique<IniSettingsStore>(ctx.services.paths->configPath(), [&ctx](const QString& problem) {
        ctx.services.report(Failure{problem, MsgIcon::Exclamation, QString::fromLatin1(Services::kAppTitle)});
    });
    store->endOnProblem();
    store->changeLinesOnly();
    ctx.services.settings = std::move(store);
    ctx.services.machineRegistry =
        std::make_unique<FileMachineRegistry>(FileMachineRegistry::defaultPath(ctx.services.paths->appPath()));
    ctx.services.processes = std::make_unique<QProcessStarter>([&ctx] { return ctx.services.clock.get(); });
    ctx.services.ftp = std::make_unique<FtpClientRunner>();
    InstallOfficeStandIns(ctx);
}

int PrintBatchLines(const std::vector<ReportOutcome>& outcomes,
                    const std::function<QString(const QStringList& drafts)>& draftsText) {
    int failed = 0;
    for (const ReportOutcome& o : outcomes) {
        const bool ok = o.status == ReportOutcome::Delivered;
        failed += !ok;
        // A report that went elsewhere than into a file (mailed, shown) is named instead.
        const bool file = ok && !o.target.isEmpty();
        QString what = file ? o.target : o.row.simplified();
        // The reason first, as on standard error.
        const QString reason = reasonFirst(o);
        if (!ok && !reason.isEmpty()) what += QStringLiteral(": ") + reason;
        // A cut-short file must not pass for the report.
        if (!ok && !o.partial.isEmpty())
            what += (reason.isEmpty()        ? QStringLiteral(": ")
                     : reason.endsWith(u'.') ? QStringLiteral(" ")
                                             : QStringLiteral(". ")) +
                    QStringLiteral("The part that arrived is kept in ") + o.partial + QLatin1Char('.');
        if (ok && !o.note.isEmpty()) what += QStringLiteral(": ") + o.note;
        // Where the messages it left for the user are.
        const QString kept = o.drafts.isEmpty() || !draftsText ? QString() : draftsText(o.drafts) + QLatin1Char('.');
        if (!kept.isEmpty() && !what.contains(kept))
            what += (!ok && !o.reason.isEmpty() ? QStringLiteral(" ") : QStringLiteral(": ")) + kept;
        // Names from the host reach a terminal: no escape sequence may act there.
        // A log that nobody reads holds back no stop: the line is dropped then.
        WriteStandardStream(1, QByteArray(!ok    ? "FAILED"
                                          : file ? "written"
                                                 : "delivered")
                                       .leftJustified(9) +
                                   ' ' + PrintableText(what).toLocal8Bit() + '\n');
    }
    return failed;
}
