/*
 * Prepares the process for tests below the windows: it leaves any desktop, makes the one
 * QCoreApplication, picks where pictures go and finds a loopback address of the process's own.
 * Remembered values are read and written through the context's settings store under the program's
 * title and section. The connect and send helpers run one link step and then hand what it has to
 * tell to TellAll, as the program's callers do.
 */
#include "CoreTestSupport.h"

#include <QCoreApplication>
#include <QDir>
#include <QHostAddress>
#include <QRandomGenerator>
#include <QTcpServer>
#include <QTemporaryDir>

#include "client/connection/SignOn.h"
#include "platform/Codec.h"
#include "platform/MousePointer.h"

void leaveTheDesktop() {
    qunsetenv("DISPLAY");
    qunsetenv("WAYLAND_DISPLAY");
}

// Returns at once when any application already exists, so a QApplication made earlier by a window
// test is kept; the QCoreApplication made here is never deleted.
void ensureCoreApplication() {
    if (QCoreApplication::instance()) return;
    leaveTheDesktop();
    // Static because QCoreApplication keeps referring to argc and argv for as long as it lives.
    static int argc = 1;
    static char name[] = "swtest";
    static char* argv[] = {name, nullptr};
    new QCoreApplication(argc, argv);
}

QString screenshotDir() {
    // A test run keeps its pictures in a folder of its own, so a read-only or
    // shared build folder serves it; the screenshots target names where they go.
    const QString asked = qEnvironmentVariable("SW_SCREENSHOT_DIR");
    if (!asked.isEmpty()) {
        QDir().mkpath(asked);
        return asked;
    }
    // Made on first call and shared by every later call in the process.
    static QTemporaryDir own;
    return own.path();
}

QString uniqueLoopbackAddress(quint16 port) {
    ensureCoreApplication();
    for (int attempt = 0; attempt < 200; ++attempt) {
        const quint32 r = QRandomGenerator::global()->bounded(1u, 250u * 250u * 250u);
        const QString addr =
            QStringLiteral("127.%1.%2.%3").arg(1 + r % 250).arg(1 + (r / 250) % 250).arg(1 + (r / 62500) % 250);
        QTcpServer probe;
        // A listen that succeeds shows the address and port can be bound; the probe closes again
        // when it leaves scope, leaving the port to the test.
        if (probe.listen(QHostAddress(addr), port)) return addr;
    }
    // Only after 200 failed probes, the shared 127.0.0.1.
    return QStringLiteral("127.0.0.1");
}

void rememberSignOn(Services& services, const QString& user, const QString& password) {
    StoreSetting(services, QStringLiteral("User"), user.trimmed().toUpper());
    // The password is encoded, fitted to the kPasswordLength field by HostWire::field, then
    // scrambled and stored as text under "century".
    const std::string field = HostWire::field(Codec::fromUnicode(password), SignOnScrambling::kPasswordLength);
    StoreSetting(services, QStringLiteral("century"), Codec::toUnicode(SignOnScrambling::scrambleField(field)));
}

QString StoredSetting(Services& services, const QString& name) {
    // Without a settings store the answer is the same kNotStored text as for a name never stored.
    const QString none = QString::fromLatin1(kNotStored);
    return services.settings ? services.settings->get(QString::fromLatin1(Services::kAppTitle),
                                                      QString::fromLatin1(Services::kSection), name, none)
                             : none;
}

void StoreSetting(Services& services, const QString& name, const QString& value) {
    if (services.settings)
        services.settings->save(QString::fromLatin1(Services::kAppTitle), QString::fromLatin1(Services::kSection), name,
                                value);
}

QByteArray Utf16WithMark(const QString& text, bool littleEndian) {
    // Mark first, then each UTF-16 code unit in the chosen byte order; surrogate pairs pass as
    // their two units. Example: "A" little-endian gives FF FE 41 00.
    QByteArray out = littleEndian ? QByteArray("\xFF\xFE") : QByteArray("\xFE\xFF");
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        const char low = static_cast<char>(u & 0xFF), high = static_cast<char>(u >> 8);
        out.append(littleEndian ? low : high).append(littleEndian ? high : low);
    }
    return out;
}

Outcome ConnectAndTell(HostLink& link, Services& services, ConnectionState& state, ConnectView& view) {
    // Held across both the connect and its telling.
    PointerGuard pointer;
    ConnectResult connected = ConnectToHost(link, services, state, view);
    TellAll(connected.telling, services, link, &view);
    return connected.outcome;
}

LinkAnswer SendReceive(HostLink& link, const std::string& request, std::string& reply) {
    const LinkAnswer answer = link.sendReceive(request, reply);
    // The single answer is wrapped in a Telling so TellAll tells it as it tells a connection
    // step's results.
    Telling telling;
    telling.add(answer);
    TellAll(telling, link.services(), link);
    return answer;
}
