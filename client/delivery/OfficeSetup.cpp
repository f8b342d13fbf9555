#include "OfficeSetup.h"

#include <QDir>

#include "DeliveryState.h"
#include "client/download/RunContext.h"
#include "platform/DesktopAutomation.h"
#include "standins/OfficeStandIns.h"

void NoteKeptDocument(DownloadState& download, const QString& copy) {
    download.noteDelivery(QStringLiteral("The document is kept in ") + copy + QLatin1Char('.'));
}

void InstallOfficeStandIns(RunContext& ctx) {
    auto desktop = std::make_unique<DesktopAutomation>();
    OfficeStandIns& standIns = DeliveryOf(ctx).officeStandInsInstalled(std::make_shared<OfficeStandIns>(StandInDesk{
        [&ctx] { return ctx.services.processes.get(); },
        [&ctx] { return QDir(ctx.services.paths->cachePath()).filePath(QStringLiteral("office")); },
        QStringLiteral("xdg-open"), [&ctx] { return ctx.services.nobodyAnswers(); },
        [&ctx](const QString& copy) { NoteKeptDocument(ctx.download, copy); }, [&ctx] { return ctx.services.now(); }}));
    // Registered before the move, which leaves desktop empty.
    standIns.registerWith(*desktop);
    ctx.services.automation = std::move(desktop);
}
