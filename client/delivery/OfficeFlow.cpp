/*
 * Provides the steps all office deliveries share: status and warnings, the failure that stops a
 * delivery, the work file, the connection to the office program, and checks on work files and
 * names. A Steps object gathers a delivery's messages in `telling`, the stopping failure and
 * whether it was already handed back, and the program it connected to. Once any message is queued,
 * status, focus and warnings are queued after it, so the user sees them in order. stopped or
 * delivered finally turns this state into the ReportResult.
 */
#include "OfficeFlow.h"

#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <algorithm>
#include <cctype>
#include <string_view>

#include "DeliveryState.h"
#include "OfficeDelivery.h"
#include "client/connection/SettingValues.h"
#include "client/download/PcFileName.h"
#include "client/download/ProcTxt.h"
#include "client/download/RunContext.h"
#include "platform/LineReader.h"
#include "platform/MousePointer.h"
#include "platform/OfficeAutomation.h"
#include "platform/SafeOutputFile.h"

// 5 gives " 5" and -3 gives "-3", so "Error" + VbNumber(5) reads "Error 5".
QString VbNumber(int n) { return n >= 0 ? QStringLiteral(" %1").arg(n) : QString::number(n); }

OfficeState& Office(RunContext& ctx) { return DeliveryOf(ctx).office(); }

namespace OfficeFlow {
void Steps::status(const QString& text) {
    // With a message waiting, the text is queued to be drawn after it rather than now, so it
    // cannot show before the message.
    if (telling.hasMessage()) {
        telling.then(Telling::Shown{&job.progress, Telling::Shown::StatusDrawn, text});
        return;
    }
    job.progress.status(text);
    job.progress.refresh();
}

void Steps::giveFocus() {
    if (telling.hasMessage())
        telling.then(Telling::Shown{&job.progress, Telling::Shown::Focus, {}});
    else
        job.progress.giveFocus();
}

QString Steps::batchName() const {
    // The name counts only while a settings file's mark is on it; a name without the mark gives
    // empty.
    const RunSettings::SaveName& name = settings.saveNames[RunSettings::TextSave];
    return name.fromFile ? name.name : QString();
}

void Steps::clearBatchTag() { settings.saveNames[RunSettings::TextSave].fromFile = false; }

void Steps::macrosUnavailable() {
    // The flag lives in Steps, so each delivery warns at most once.
    if (macroUnavailableTold) return;
    macroUnavailableTold = true;
    warn(Failure{OfficeMacros::unavailableText(), MsgIcon::Exclamation, BoxTitle()});
}

void Steps::warn(const Failure& why) {
    if (telling.hasMessage())
        telling.message(why);
    else
        job.ctx.services.report(why);
}

void Steps::tellOnTheWay(const Failure& why) { telling.message(why); }

void Steps::fail(Failure why) {
    // Kept untold: stopped() hands it back as the reason itself.
    failure = std::move(why);
    failureTold = false;
}

Failure AutomationFailure(const AutomationError& e, bool withDescriptionLabel, MsgIcon icon) {
    return Failure{QStringLiteral("Error") + VbNumber(e.number) +
                       (withDescriptionLabel ? QStringLiteral(" Description: ") : QStringLiteral(" ")) + e.description,
                   icon, BoxTitle()};
}

void Steps::failFirst(const Failure& why) {
    // Unlike fail, the message goes into telling now, ahead of whatever is queued after it, and is
    // marked told so stopped() does not add it again.
    telling.message(why);
    failure = why;
    failureTold = true;
}

ReportResult Steps::stopped() const {
    // With nothing queued, an untold failure becomes Failed; a told one, or none, becomes Told
    // with the optional failure as it stands.
    if (!telling.hasMessage())
        return {failure && !failureTold ? Outcome::Failed(*failure) : Outcome::Told(failure), {}, {}};
    // With messages queued, the first is the report's reason; the program is held so a visible one
    // shows its documents only after the messages, and an untold failure goes last.
    ReportResult result{Outcome::Told(telling.first()), {}, {}};
    result.outcome.telling = telling;
    result.outcome.telling.hold(program);
    if (failure && !failureTold) result.outcome.telling.message(*failure);
    return result;
}

ReportResult Steps::delivered(ReportResult result) const {
    // A run that met no messages returns `result` unchanged.
    if (telling.empty()) return result;
    result.outcome.telling = telling;
    result.outcome.telling.hold(program);
    return result;
}

bool RefuseDocumentTarget(Steps& steps, const QString& document) {
    // A blank name is not refused here.
    if (document.trimmed().isEmpty()) return false;
    try {
        SafeOutputFile::checkPlainFile(document);
        return false;
    } catch (const PcFileError& e) {
        steps.fail(Failure{QStringLiteral("The document cannot be saved: ") + e.description +
                               QStringLiteral(".  Nothing was asked of the host."),
                           MsgIcon::Critical, BoxTitle()});
        return true;
    }
}

ReportResult TransferToWorkFile(Steps& steps, const QString& folder, bool fullNames, const QString& extension,
                                bool replace) {
    const QString file =
        BuildPcFileName(steps.job.ctx.services, steps.job.ctx.download, folder, steps.job.row, fullNames, extension);
    // A copy, so Replace applies to this transfer only and the job's options keep the user's
    // choice.
    DownloadOptions o = steps.job.options;
    // Only the work file: the screen's own Add/Replace choice stays as the user left it.
    if (replace) o.textFile = DownloadOptions::AddReplace::Replace;
    return ProcTxt(steps.job.ctx, o, steps.job.progress, file, steps.job.type.layout, steps.job.row);
}

std::shared_ptr<AutomationObject> Connect(Steps& steps, const QString& progId, const QString& program,
                                          bool lookForRunning) {
    Automation* automation = steps.job.ctx.services.automation.get();
    // With no automation service, null comes back at once, before any status text.
    if (!automation) return nullptr;
    if (lookForRunning) {
        steps.status(QStringLiteral("Checking for an existing instance of ") + program + QStringLiteral("..."));
        // An error while looking for a running program is swallowed, and a new instance is started
        // instead.
        try {
            if (auto running = automation->getObject(progId)) {
                steps.program = running;
                return running;
            }
        } catch (const AutomationError&) {
        }
    }
    steps.status(QStringLiteral("Starting a new instance of ") + program + QStringLiteral("."));
    try {
        if (auto created = automation->createObject(progId)) {
            // Stored in steps so that stopped() and delivered() can hold the program.
            steps.program = created;
            return created;
        }
    } catch (const AutomationError&) {
    }
    steps.fail(Failure{program + QStringLiteral(" could not be started."), MsgIcon::Critical, BoxTitle()});
    return nullptr;
}

QString SaveFolder(Services& services, const ConnectionState& connection) {
    const QString saved = services.getSetting(Setting::SavePath);
    return HasValue(saved) ? saved : connection.gWorkDir;
}

QString WorkFolder(Services& services, const ConnectionState& connection, bool shortForm) {
    // The short form is used only when asked for and a paths service exists; otherwise gWorkDir as
    // it stands.
    return shortForm && services.paths ? services.paths->shortPath(connection.gWorkDir) : connection.gWorkDir;
}

WorkFileShape ShapeOf(const QString& workFile) {
    WorkFileShape shape;
    LineReader f;
    // A file that cannot be opened gives the empty shape: no lines and pageLines {0}.
    if (!f.open(workFile)) return shape;
    bool text = false;
    std::string_view line;
    while (f.next(line)) {
        while (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        ++shape.lines;
        // The mark is a line of its own character alone; a record of "\x95" has a blank behind it.
        if (line == "\x95") {
            ++shape.marks;
            shape.bulletIsMark.push_back(true);
            shape.pageLines.push_back(0);
        } else {
            ++shape.pageLines.back();
            // Mark characters inside a longer line are recorded as not marks, so bulletIsMark
            // keeps one entry per mark character, in file order.
            for (auto n = std::count(line.begin(), line.end(), '\x95'); n > 0; --n) shape.bulletIsMark.push_back(false);
        }
        // Empty and whitespace-only lines count as leading blanks only until the first line with
        // any other character, a mark line included.
        if (!text &&
            std::all_of(line.begin(), line.end(), [](char c) { return std::isspace(static_cast<unsigned char>(c)); }))
            ++shape.leadingBlank;
        else
            text = true;
    }
    return shape;
}

bool RefuseOverRowLimit(Steps& steps, qint64 rows, const QString& program) {
    // A count equal to the limit is still accepted.
    if (rows <= Worksheet::kRows) return false;
    // A fixed English locale, so the numbers get comma group separators whatever the user's
    // locale.
    const QLocale c(QLocale::English, QLocale::UnitedStates);  // "1,048,576"
    steps.fail(Failure{QStringLiteral("The report has %1 lines, more than the %2 rows a worksheet holds: it "
                                      "was not loaded into %3.")
                           .arg(c.toString(rows), c.toString(Worksheet::kRows), program),
                       MsgIcon::Exclamation, BoxTitle()});
    return true;
}

bool IsOfficeVersion(const QString& version) {
    static const QStringList known{"10", "11", "12", "13", "14", "15", "16", "17"};
    // An exact text match: "16" passes, while "16.0" or "9" do not.
    return known.contains(version);
}

QString MacroReference(const QString& path, const QString& macro) {
    // -1 when neither separator occurs, so mid(0) keeps the whole path as the book name.
    const qsizetype cut = std::max(path.lastIndexOf(QLatin1Char('\\')), path.lastIndexOf(QLatin1Char('/')));
    QString book = path.mid(cut + 1);
    if (book.isEmpty()) return macro;  // no file: the program looks the macro up by name
    // Apostrophes are doubled inside the quotes: "C:\m\Bob's.xls" with "Run" gives
    // "'Bob''s.xls'!Run"; a path ending in a separator gives the bare macro.
    book.replace(QLatin1Char('\''), QStringLiteral("''"));
    return QLatin1Char('\'') + book + QStringLiteral("'!") + macro;
}

void AskForSaveFolder(Steps& steps) {
    steps.failFirst(
        Failure{QStringLiteral("Can not locate the directory you want to use to save documents.  Please specify a "
                               "valid location."),
                MsgIcon::None, BoxTitle()});
    // The pointer goes back to normal after the message; the naming dialog is queued only when
    // someone can answer it.
    steps.telling.then(FollowUp::PointerNormal);
    if (steps.job.ctx.services.nobodyAnswers()) return;
    steps.telling.then(Telling::Naming{&steps.job.ctx.runWindows()});
}
}  // namespace OfficeFlow
