#include "DeliveryState.h"
#include "OfficeDelivery.h"
#include "OfficeFlow.h"
#include "client/download/PcFileName.h"
#include "client/download/RunContext.h"
#include "platform/MousePointer.h"
#include "platform/OfficeAutomation.h"

using namespace OfficeFlow;

namespace {
// The work file of these programs is the only copy, and it is temporary.
QString temporaryFileStatus(const QString& program, const QString& file) {
    return QStringLiteral("Load to ") + program + QStringLiteral(" complete under temporary file name ") + file +
           QStringLiteral(" (removed when iSeries Spoolwright ends).");
}

void giveFocusBack(Steps& steps) {
    if (!steps.job.ctx.services.nobodyAnswers()) steps.giveFocus();
}

// WordPro's part of the delivery on one application object; throws when the program is gone.
void loadIntoWordPro(Steps& steps, WordProApplication& wp, const QString& workFile, const QString& width,
                     const std::vector<bool>& bulletIsMark) {
    // The first call tells whether the program is still there.
    wp.setLastUsedFilter(QStringLiteral("$LwpFilterTypeText"), QStringLiteral("Text"));
    auto tolerant = [](auto&& f) {
        try {
            f();
        } catch (const AutomationError&) {
        }
    };
    tolerant([&] {
        wp.setVisible(true);
        wp.maximize();
        wp.openTextDocument(workFile);
        wp.initFindAndReplace();
    });
    if (!steps.job.options.removeBlankLines)
        tolerant([&] {
            wp.selectDoc();
            wp.setFont(QStringLiteral("Courier"), width == QLatin1String(" 80") ? 9 : 6.2);
            wp.type(QStringLiteral("[ctrlHome]"));
            wp.setFindAndReplace(QString(QChar(0x2022)), QStringLiteral("LwpFindMatchWithinAWord"),
                                 QStringLiteral("$[ctrlEnter]"), QStringLiteral("$LwpLookWhereEntireDocument"));
            wp.initFindAndReplace();
            // The find stops at every character 149, in the order the work file holds them: only a mark
            // becomes a page break, one in the report's text is passed over. No more rounds than there are.
            for (const bool mark : bulletIsMark) {
                if (wp.find() != 0) break;
                if (mark) wp.type(QStringLiteral("[ctrlEnter]"));
            }
            wp.initFindAndReplace();
            wp.type(QStringLiteral("[ctrlHome]"));
        });
}
}  // namespace

ReportResult ProcLotus123(ReportJob& job) {
    RunContext& ctx = job.ctx;
    const DownloadOptions& options = job.options;
    Steps steps{job};
    PointerGuard busy(MousePointer::ArrowHourglass);
    steps.status(QStringLiteral("Transferring records..."));
    const bool shortForm =
        ctx.targets.lotus123Version() == QLatin1String("97") || ctx.targets.lotus123Version() == QLatin1String("98");
    // Named from the report, as the other programs' documents are: the user sees this name.
    const ReportResult transfer =
        TransferToWorkFile(steps, WorkFolder(ctx.services, ctx.connection, shortForm), true, QString(), false);
    if (!transfer) return {transfer.outcome};
    const QString& workFile = transfer.writtenAs;
    // 1-2-3 keeps the page marks as rows.
    if (RefuseOverRowLimit(steps, ShapeOf(workFile).lines, QStringLiteral("Lotus 123"))) return steps.stopped();
    const auto obj = Connect(steps, QString::fromLatin1(Lotus123Workbook::kProgId), QStringLiteral("Lotus 123"), true);
    if (!obj) return steps.stopped();
    Lotus123Workbook wb(obj);
    try {
        steps.status(QStringLiteral("Transferring to Lotus 123."));
        wb.setVisible(true);
        steps.status(QStringLiteral("Loading spool file to Lotus 123."));
        wb.setTextImport(options.parse == 0   ? QStringLiteral("$Text")
                         : options.parse == 1 ? QStringLiteral("$AutoParse")
                                              : QString());
        wb.activate();
        wb.openTextDocument(workFile);
    } catch (const AutomationError& e) {
        // 1-2-3 is visible and may hold the report: it is shown when it is let go, after the message.
        steps.failFirst(AutomationFailure(e, false, MsgIcon::None));
        return steps.stopped();
    }
    steps.status(QStringLiteral("File has been loaded to Lotus 123.   "));
    steps.status(temporaryFileStatus(QStringLiteral("Lotus 123"), workFile.trimmed()));
    giveFocusBack(steps);
    return steps.delivered({Outcome::Done(), transfer.recordWidth, {}});
}

ReportResult ProcWordPro(ReportJob& job) {
    RunContext& ctx = job.ctx;
    Steps steps{job};
    PointerGuard busy(MousePointer::ArrowHourglass);
    const ReportResult transfer = TransferToWorkFile(steps, ctx.connection.gWorkDir, true, QString(), false);
    if (!transfer) return {transfer.outcome};
    const QString& workFile = transfer.writtenAs;
    OfficeState& kept = Office(ctx);
    const QString progId = QString::fromLatin1(WordProApplication::kProgId);
    steps.status(QStringLiteral("Checking for an existing instance of WordPro..."));
    const std::vector<bool> bulletIsMark = ShapeOf(workFile).bulletIsMark;
    // A kept WordPro that the user closed meanwhile is created again, once.
    for (int attempt = 0;; ++attempt) {
        if (!kept.gWordProApp) {
            kept.gWordProApp = Connect(steps, progId, QStringLiteral("WordPro"), false);
            if (!kept.gWordProApp) return steps.stopped();
            DeliveryOf(ctx).holdWordProApp();
        }
        steps.status(QStringLiteral("Transferring to WordPro."));
        steps.status(QStringLiteral("Loading spool file to WordPro.  "));
        WordProApplication wp(kept.gWordProApp);
        try {
            loadIntoWordPro(steps, wp, workFile, transfer.recordWidth, bulletIsMark);
            break;
        } catch (const AutomationError& e) {
            kept.gWordProApp.reset();
            DeliveryOf(ctx).wordProAppLost();
            if (attempt > 0) {
                steps.fail(AutomationFailure(e, true, MsgIcon::Exclamation));
                return steps.stopped();
            }
        }
    }
    steps.status(QStringLiteral("File has been loaded to WordPro.   "));
    steps.status(temporaryFileStatus(QStringLiteral("WordPro"), workFile));
    try {
        WordProApplication(kept.gWordProApp).minimize();
    } catch (const AutomationError&) {
    }
    return steps.delivered({Outcome::Done(), transfer.recordWidth, {}});
}
