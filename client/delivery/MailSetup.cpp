#include "MailSetup.h"

#include <QDir>
#include <algorithm>
#include "platform/StopSignals.h"

#include "DeliveryState.h"
#include "EmailCommon.h"
#include "client/connection/SettingValues.h"
#include "client/connection/SignOn.h"
#include "client/download/RunContext.h"
#include "platform/Codec.h"
#include "platform/MailStandIns.h"

namespace MailSetup {
namespace {
// A value without text comes back empty, and any other value is trimmed.
QString setting(Services& services, const TextKey& key) {
    const QString v = services.getSetting(key);
    return HasText(v) ? v.trimmed() : QString();
}
}  // namespace

SmtpConfig serverSettings(Services& services) {
    SmtpConfig c;
    c.settingsFile = services.settingsFileName();
    c.url = setting(services, Setting::MailServer);
    c.user = setting(services, Setting::MailUser);
    c.sender = setting(services, Setting::MailSender);
    // Only "No", in any case, turns TLS off; an unset or empty value keeps it required.
    c.requireTls = setting(services, Setting::MailTls).compare(QLatin1String("No"), Qt::CaseInsensitive) != 0;
    // Seconds a server may keep the program waiting before the send fails.
    const std::optional<int> timeout = services.getSetting(Setting::MailTimeout);
    // A zero, negative or missing timeout keeps the defaults; 30 sets the send timeout to 30 and
    // lowers the connect timeout to 30 if it was longer.
    if (timeout && *timeout > 0) {
        c.timeoutSec = *timeout;
        c.connectTimeoutSec = std::min<long>(c.connectTimeoutSec, *timeout);
    }
    const QString scrambled = services.getSetting(Setting::MailPassword);
    // Unscrambled through the same byte conversion that savePassword used to scramble it.
    if (HasText(scrambled))
        c.password = Codec::toUnicode(SignOnScrambling::unscrambleField(Codec::fromUnicode(scrambled)));
    return c;
}

bool savePassword(Services& services, const QString& password) {
    // Checked before anything is written, so a refused password leaves the stored one unchanged.
    if (password.size() > kMaxPasswordLength || !SignOnScrambling::firstUncarriedCharacter(password).isNull())
        return false;
    services.saveSetting(Setting::MailPassword,
                         Codec::toUnicode(SignOnScrambling::scrambleField(Codec::fromUnicode(password))));
    return true;
}

QString draftsFolder(Services& services) {
    const QString chosen = setting(services, Setting::DraftsFolder);
    if (!chosen.isEmpty()) return chosen;
    // With no folder chosen, "Drafts" goes under the data path, or under the home folder when
    // there is no paths service.
    return QDir(services.paths ? services.paths->dataPath() : QDir::homePath()).filePath(QStringLiteral("Drafts"));
}
}  // namespace MailSetup

void InstallMailStandIns(RunContext& ctx) {
    auto service = std::make_shared<MailService>();
    service->draftsFolder = MailSetup::draftsFolder(ctx.services);
    // Each callback captures ctx by reference and reads it when called, so later replacements in
    // ctx.services are seen.
    service->starter = [&ctx] { return ctx.services.processes.get(); };
    service->canOpen = [&ctx] { return !ctx.services.nobodyAnswers() && MailService::haveDesktop(); };
    service->config = [&ctx] { return MailSetup::serverSettings(ctx.services); };
    service->now = [&ctx] { return ctx.services.now(); };
    // A large message on a slow line: the window keeps answering, and its Cancel stops the send.
    service->whileSending = [&ctx] {
        ctx.services.clock->pumpOnce();
        return !ctx.link.cancelRequested();
    };
    // May be told while the program ends: it holds on to what it writes to.
    Email(ctx);
    // The lambda holds the shared email state itself, so a notice that comes while the program
    // ends still has a list to add to; each path is also printed on standard error (stream 2).
    service->notice = [email = DeliveryOf(ctx).sharedEmail()](const QString& path) {
        email->drafts << path;
        WriteStandardStream(
            2, (QStringLiteral("Tolvane: Draft written to ") + QDir::toNativeSeparators(path) + QLatin1Char('\n'))
                   .toLocal8Bit());
    };
    auto standIns = std::make_shared<MailStandIns>(service);
    // A failed draft is counted as lost and reported as a critical failure.
    standIns->onProblem = [&ctx](const QString& problem) {
        ++Email(ctx).lostDrafts;
        ctx.services.report(Failure{problem, MsgIcon::Critical, BoxTitle()});
    };
    ctx.services.processes = standIns->wrap(std::move(ctx.services.processes));
    ctx.services.keyboard = standIns->wrap(std::move(ctx.services.keyboard));
    ctx.services.automation = standIns->wrap(std::move(ctx.services.automation));
    ctx.services.machineRegistry = standIns->wrap(std::move(ctx.services.machineRegistry));
    DeliveryOf(ctx).mailStandInsInstalled(standIns);
}

QString CloseMailWindows(RunContext& ctx) {
    if (MailStandIns* standIns = DeliveryOf(ctx).mailStandIns()) standIns->closeWindows();
    EmailState& email = Email(ctx);
    // Names only drafts from draftsShown on: with 3 drafts and 1 shown it names the last two and
    // sets draftsShown to 3, so a repeated call returns empty.
    const QString told =
        email.draftsShown < email.drafts.size() ? DraftsWrittenText(email.drafts.mid(email.draftsShown)) : QString();
    email.draftsShown = email.drafts.size();
    return told;
}
