#include <QDir>
#include <QFileInfo>

#include "OfficeDelivery.h"
#include "OfficeFlow.h"
#include "OfficeSetup.h"
#include "client/download/PcFileName.h"
#include "client/download/RunContext.h"
#include "platform/Clock.h"
#include "platform/MousePointer.h"
#include "platform/OfficeAutomation.h"
#include "platform/RegistryAccess.h"

using namespace OfficeFlow;

ReportResult ProcWord_8(ReportJob& job) {
    RunContext& ctx = job.ctx;
    const DownloadOptions& options = job.options;
    const SpoolFileRow& row = job.row;
    Steps steps{job};
    PointerGuard busy(MousePointer::ArrowHourglass);
    const QString batchName = steps.batchName();
    // The name is chosen free as the document will be written: an earlier
    // document of the name the word processor gives it is never replaced.
    const auto freeName = [&] {
        const QString name = BuildPcFileName(ctx.services, ctx.download, SaveFolder(ctx.services, ctx.connection), row,
                                             true, QString::fromLatin1(WordApplication::kSavedExtension));
        return name.left(name.lastIndexOf(QLatin1Char('.'))) + QStringLiteral(".doc");
    };
    QString output = batchName.isEmpty() ? freeName() : batchName;
    // The word processor saves it under its own extension.
    const QFileInfo asked(output);
    const QString base = asked.suffix().isEmpty() ? asked.fileName() : asked.completeBaseName();
    if (RefuseDocumentTarget(steps, asked.dir().filePath(base + QStringLiteral(".") +
                                                         QString::fromLatin1(WordApplication::kSavedExtension)))) {
        steps.clearBatchTag();
        return steps.stopped();
    }
    // The report goes to a work file; the document is saved from it, so that
    // an earlier document is replaced only by a complete one.
    const ReportResult transfer = TransferToWorkFile(steps, ctx.connection.gWorkDir, true, QStringLiteral("txt"), true);
    if (!transfer) {
        steps.clearBatchTag();
        return {transfer.outcome};
    }
    const QString& workFile = transfer.writtenAs;
    const auto app = Connect(steps, QString::fromLatin1(WordApplication::kProgId), QStringLiteral("Word"), true);
    if (!app) return steps.stopped();
    WordApplication word(app);
    steps.status(QStringLiteral("Transferring to Word."));
    if (!options.runSilent && batchName.isEmpty())
        IgnoringErrors([&] {
            word.setVisible(true);
            word.setWindowState(0);
        });
    const std::optional<MacroChoice> chosen =
        options.runMacro ? std::optional(MacroFor(steps, MacroProgram::Word)) : std::nullopt;
    // A macro template that is not there stops the delivery at its message, as
    // the other office programs do: the document the macro was to finish is
    // not made without it.
    if (chosen && chosen->problem) {
        steps.failFirst(*chosen->problem);
        steps.clearBatchTag();
        return steps.stopped();
    }
    const std::optional<RunSettings::Macro> macro = chosen ? std::optional(chosen->macro) : std::nullopt;
    if (macro) {
        const QString tpl = macro->document.trimmed();
        if (!tpl.isEmpty()) {
            steps.status(QStringLiteral("Loading Word macro sheet") + tpl);
            try {
                word.addTemplate(tpl);
            } catch (const AutomationError& e) {
                if (e.number == OfficeMacros::kUnavailable) {
                    steps.macrosUnavailable();
                } else if (e.number != WordApplication::kAddInAlreadyLoaded) {
                    steps.fail(Failure{QStringLiteral("Can't load the macro template (") + tpl +
                                           QStringLiteral("). Error: ") + VbNumber(e.number) +
                                           QStringLiteral(" Description: ") + e.description,
                                       MsgIcon::Exclamation, BoxTitle()});
                    return steps.stopped();
                }
            }
        }
    }
    steps.status(QStringLiteral("Loading spool file to Word.  "));
    IgnoringErrors([&] { word.openDocument(workFile, false); });
    if (!options.removeBlankLines)
        IgnoringErrors([&] {
            word.selectWholeStory();
            word.setFontSize(transfer.recordWidth == QLatin1String(" 80") ? 9 : 6);
            // The mark is a paragraph of its own character alone: a bullet in the text stays.
            word.replaceAll(QStringLiteral("^p") + QChar(0x2022) + QStringLiteral("^p"), QStringLiteral("^p^m^p"));
            word.goToStart();
        });
    steps.status(QStringLiteral("File has been loaded to Word.   "));
    bool macroRan = false;
    if (macro) {
        const QString name = macro->name;
        if (!name.trimmed().isEmpty()) {
            steps.status(QStringLiteral("Running ") + name.trimmed() + QStringLiteral("."));
            try {
                word.runMacro(MacroReference(macro->document.trimmed(), name));
                macroRan = true;
            } catch (const AutomationError& e) {
                if (e.number == OfficeMacros::kUnavailable) steps.macrosUnavailable();
            }
        }
    }
    if (options.autoformat) IgnoringErrors([&] { word.autoFormat(); });
    // Another run may have taken the free name while the report arrived: it is looked for again.
    if (batchName.isEmpty()) output = freeName();
    QString saved = output;
    if (!options.runMacro) {
        try {
            word.saveActiveDocumentAs(output);
        } catch (const AutomationError& e) {
            IgnoringErrors([&] { word.closeActiveDocument(); });
            if (!QFileInfo(QFileInfo(output).absolutePath()).isDir())
                AskForSaveFolder(steps);
            else  // a document Word could not close is shown when Word is let go, after the message
                steps.failFirst(AutomationFailure(e, true, MsgIcon::Exclamation));
            steps.clearBatchTag();
            return steps.stopped();
        }
        // The program may write its own format under its own extension.
        IgnoringErrors([&] {
            const QString full = word.object().get(QStringLiteral("ActiveDocument.FullName")).toString();
            if (!full.isEmpty()) saved = full;
        });
        IgnoringErrors([&] { word.closeActiveDocument(); });
        if (!options.runSilent) IgnoringErrors([&] { word.openDocument(saved, true); });
    }
    // A macro that should have saved the document and could not run leaves it open, unsaved.
    if (!options.runMacro || macroRan)
        steps.status(QStringLiteral("Load to Word complete as ") + saved + QStringLiteral("   "));
    steps.clearBatchTag();
    return steps.delivered({Outcome::Done(), transfer.recordWidth, options.runMacro ? QString() : saved});
}

ReportResult ProcWord_6(ReportJob& job) {
    RunContext& ctx = job.ctx;
    const DownloadOptions& options = job.options;
    Steps steps{job};
    PointerGuard busy(MousePointer::ArrowHourglass);
    // Named by the naming options as the other office programs' work files
    // are: the document shown from it is named after the report.
    const ReportResult transfer =
        TransferToWorkFile(steps, WorkFolder(ctx.services, ctx.connection, !IsOfficeVersion(ctx.targets.wordVersion())),
                           true, QString(), false);
    if (!transfer) return {transfer.outcome};
    const QString& workFile = transfer.writtenAs;
    OfficeState& kept = Office(ctx);
    steps.status(QStringLiteral("Linking to Word."));
    std::shared_ptr<DdeConversation> link;
    const QString application = QString::fromLatin1(WordBasic::kApplication);
    const QString topic = QString::fromLatin1(WordBasic::kTopic);
    // Started from a run nobody watches, the word processor has nobody to show
    // its documents to; it answers only runs of its own kind.
    if (ctx.services.nobodyAnswers())
        qputenv("SWOFFICE_NO_OPENER", "1");
    else
        qunsetenv("SWOFFICE_NO_OPENER");
    for (int attempt = 0; !link; ++attempt) {
        try {
            link = ctx.services.automation ? ctx.services.automation->ddeInitiate(application, topic) : nullptr;
            if (!link) throw AutomationError(Automation::kNoDdeAnswer, QStringLiteral("No DDE answer"));
        } catch (const AutomationError& e) {
            if (e.number != Automation::kNoDdeAnswer) {
                steps.fail(Failure{QStringLiteral("Error") + VbNumber(e.number), MsgIcon::Exclamation, BoxTitle()});
                return steps.stopped();
            }
            if (attempt == 0) {
                steps.status(QStringLiteral("Starting MS Word."));
                qint32 length = 0;
                const QString command =
                    ctx.services.machineRegistry
                        ? ReadMachineRegistryValue(
                              *ctx.services.machineRegistry,
                              QStringLiteral("SOFTWARE\\Classes\\Word.Document.6\\Shell\\open\\command"), length)
                        : QString();
                if (length > 4 && ctx.services.processes)
                    ctx.services.processes->startCommandLine(command.left(length - 4), ProcessStarter::MinimizedFocus);
                steps.status(QStringLiteral("MS Word started."));
            } else if (attempt >= kept.ddeRetryLimit) {
                // Our own bound: a Word that never answers must not hold the screen for ever.
                steps.fail(Failure{QStringLiteral("MS Word does not answer.  The report was not loaded into Word."),
                                   MsgIcon::Exclamation, BoxTitle()});
                return steps.stopped();
            } else {
                setMousePointer(MousePointer::Hourglass);
                if (ctx.services.clock) ctx.services.clock->waitMs(kept.ddeRetryWaitMs);
            }
        }
    }
    steps.program = link;
    steps.status(QString());
    try {
        QString tpl, name;
        if (options.runMacro) {
            const MacroChoice chosen = MacroFor(steps, MacroProgram::Word);
            tpl = chosen.macro.document.trimmed();
            name = chosen.macro.name.trimmed();
            // Its own message: the word processor's own refusal would say no more.
            if (chosen.problem) {
                steps.failFirst(*chosen.problem);
                return steps.stopped();
            }
        }
        auto macroStep = [&](const QString& command) {
            try {
                link->execute(command);
            } catch (const AutomationError& e) {
                if (e.number != OfficeMacros::kUnavailable) throw;
                steps.macrosUnavailable();
            }
        };
        if (!tpl.isEmpty()) {
            steps.status(QStringLiteral("Loading macro template file."));
            macroStep(WordBasic::fileOpen(tpl));
        }
        steps.status(QStringLiteral("Loading spoolfile to Word document."));
        link->execute(WordBasic::fileOpen(workFile));
        if (!name.isEmpty()) {
            steps.status(QStringLiteral("Running macro."));
            macroStep(WordBasic::toolsMacroRun(name));
        }
    } catch (const AutomationError& e) {
        steps.fail(Failure{QStringLiteral("Error") + VbNumber(e.number), MsgIcon::Exclamation, BoxTitle()});
        return steps.stopped();
    }
    steps.status(QStringLiteral("File has been loaded to Word."));
    // Nobody watches a batch run: where the document is kept goes into its line.
    // A word processor that serves no such item has nothing more to say.
    if (ctx.services.nobodyAnswers()) {
        try {
            const QStringList copies = link->request(QString::fromLatin1(WordBasic::kShownDocuments))
                                           .split(QLatin1Char('\t'), Qt::SkipEmptyParts);
            for (const QString& copy : copies) NoteKeptDocument(ctx.download, copy);
        } catch (const AutomationError&) {
        }
    }
    link.reset();
    return steps.delivered({Outcome::Done(), transfer.recordWidth, {}});
}
