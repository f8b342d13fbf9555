#include "DownloadOptions.h"

#include "client/connection/Services.h"
#include "client/connection/SettingValues.h"

void ReadDialogOptions(DownloadOptions& o, Services& services) {
    // A naming choice not set is not made.
    auto on = [&services](const TruthKey& key) { return services.getSetting(key).value_or(false); };
    o.naming.fullName = services.getSetting(Setting::FullName) == 1;
    o.naming.useFileName = on(Setting::UseFileName);
    o.naming.useJobName = on(Setting::UseJobName);
    o.naming.useJobNumber = on(Setting::UseJobNumber);
    o.naming.useUserName = on(Setting::UseUserName);
    o.naming.useDateAndTime = on(Setting::UseDateAndTime);
    o.naming.useUserData = on(Setting::UseUserData);
    const QString savePath = services.getSetting(Setting::SavePath);
    o.naming.savePath = IsStored(savePath) ? savePath : QString();

    for (size_t i = 0; i < 3; ++i) {
        const QString font = services.getSetting(Setting::PrintFontSize[i]).trimmed();
        if (HasText(font)) o.printer.fontSize[i] = font;
        // "Orientation 1" is true for portrait, the other two for landscape; a
        // value that is no truth value counts as not stored.
        if (const std::optional<bool> truth = services.getSetting(Setting::PrintOrientation[i])) {
            o.printer.landscape[i] = i == 0 ? !*truth : *truth;
            o.printer.orientationSet[i] = true;
        }
    }
}
