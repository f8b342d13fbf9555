// Stores the password of the outgoing mail server, scrambled as the sign-on
// password is, in the user's settings ("Mail password"). Reads it from
// standard input, so that it appears in no command line.
//
//   printf '%s\n' 'the password' | swmailpass
#include <QCoreApplication>
#include <QTextStream>
#include <cstdio>

#include "client/connection/Services.h"
#include "client/delivery/MailSetup.h"
#include "platform/DesktopPaths.h"
#include "platform/IniSettingsStore.h"
#include "platform/MessageBoxes.h"

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QTextStream in(stdin);
    const QString password = in.readLine();
    // The settings store alone, as the program with windows opens it; a problem
    // with the file goes to standard error.
    Services services;
    services.paths = std::make_unique<DesktopPaths>();
    services.msg = std::make_unique<BatchMessageBoxes>();
    services.settings =
        std::make_unique<IniSettingsStore>(services.paths->configPath(), [&services](const QString& problem) {
            services.msgBox(problem, MsgButtons::OK, MsgIcon::Exclamation, QString::fromLatin1(Services::kAppTitle));
        });
    if (!MailSetup::savePassword(services, password)) {
        std::fprintf(stderr, "swmailpass: a password of at most %d printable ASCII characters, please\n",
                     MailSetup::kMaxPasswordLength);
        return 1;
    }
    services.settings.reset();  // written now
    return 0;
}
