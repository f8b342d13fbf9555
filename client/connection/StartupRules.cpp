/*
 * Start-of-run helpers: the command line rebuilt from the shell's arguments, the loose reading of
 * a truth value, and the filling in of first-start values, either all of them or those of one
 * start step.
 */
#include "StartupRules.h"

#include <QLocale>
#include <variant>

#include "Services.h"
#include "SettingKeys.h"
#include "WorkDirectory.h"

QString commandLineOf(const QStringList& arguments) {
    // Each shell argument is one parameter: joined by the separator the batch run splits at.
    return arguments.mid(1).join(QLatin1Char(','));
}

std::optional<bool> readAsBoolean(const QString& text) {
    const QString t = text.trimmed();
    if (t.compare(QLatin1String("True"), Qt::CaseInsensitive) == 0) return true;
    if (t.compare(QLatin1String("False"), Qt::CaseInsensitive) == 0) return false;
    bool ok = false;
    // The C locale is used whatever the user's locale, so "2" reads true, "0.0" false and "yes"
    // none.
    const double d = QLocale::c().toDouble(t, &ok);
    if (ok) return d != 0.0;
    return std::nullopt;
}

void SeedFirstStart(Services& services, std::optional<int> startStep) {
    for (const Setting::FirstStartSeed& seed : Setting::FirstStart) {
        // Given a step, only that step's entries are seeded (step 6 seeds FullName and SavePath);
        // without one, all six are seeded in table order.
        if (startStep && seed.startStep != *startStep) continue;
        if (seed.key == Setting::FirstStartSeed::Key(&Setting::SavePath))
            services.seedSetting(Setting::SavePath, SystemTempFolder(services));
        else
            std::visit([&services](const auto* key) { services.seedSetting(*key); }, seed.key);
    }
}
