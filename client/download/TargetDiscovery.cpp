#include "TargetDiscovery.h"

#include <QFileInfo>

#include "DeliveryTargets.h"
#include "ProcessType.h"
#include "ProcessTypes.h"
#include "client/connection/Services.h"
#include "platform/RegistryAccess.h"

namespace {
constexpr qsizetype kShortPathBuffer = 100;

struct Probe {
    Services& services;
    qint32 n = 0;
    // The default value of a local-machine key; empty when missing.
    QString value(const char* key) {
        n = 0;
        if (!services.machineRegistry) return {};
        return ReadMachineRegistryValue(*services.machineRegistry, QString::fromLatin1(key), n);
    }
    QString named(const char* key, const char* name) {
        QString v;
        if (services.machineRegistry)
            ReadRegistryValue(*services.machineRegistry, kHkeyLocalMachine, QString::fromLatin1(key),
                              QString::fromLatin1(name), v);
        return v;
    }
    // The last two characters of a CurVer value; empty when it is too short.
    QString version(const char* key) {
        const QString v = value(key);
        return v.size() >= 2 ? v.right(2) : QString();
    }
};

// The short form of a program path. Paths here have no short form: the
// path itself, when it names a file and fits the buffer.
QString shortPathName(const QString& path) {
    if (path.size() >= kShortPathBuffer || !QFileInfo(path).exists()) return {};
    return path;
}

// An Outlook or Outlook Express open command: from its second character to
// three past the first "." (a quoted "C:\...\msimn.exe" /x gives the path).
QString programPath(const QString& command) {
    const qsizetype dot = command.indexOf(QLatin1Char('.')) + 1;  // 0 when none
    return command.mid(1, dot + 2);
}

bool oneOf(const QString& v, std::initializer_list<const char*> list) {
    for (const char* s : list)
        if (v == QLatin1String(s)) return true;
    return false;
}
}  // namespace

QStringList DiscoverDeliveryTargets(Services& services, DeliveryTargets& targets) {
    QStringList list = ProcessTypes::alwaysOffered();
    Probe p{services};
    DeliveryTargets::Found seen;

    QString netscape = p.value("Software\\Clients\\Mail\\Netscape Messenger\\Protocols\\mailto\\shell\\open\\command");
    if (netscape.isEmpty())
        netscape = p.value("Software\\Clients\\Mail\\Netscape Communicator\\Protocols\\mailto\\shell\\open\\command");
    if (!netscape.isEmpty()) {
        // Without its last five characters (the " "%1"" of the command); too short counts as not found.
        netscape = p.n > 6 ? netscape.left(p.n - 6) : QString();
        if (!netscape.isEmpty())
            seen.netscapeVersion = p.named("SOFTWARE\\Netscape\\Netscape Navigator", "CurrentVersion").left(3);
    } else {
        netscape = p.value("SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\App Paths\\Netscp6.exe");
        if (!netscape.isEmpty()) {
            seen.netscapeVersion = p.named("SOFTWARE\\Netscape\\Netscape 6", "CurrentVersion").left(3);
            netscape = shortPathName(netscape);
        }
    }
    seen.netscapeCommand = netscape;
    // The destinations that need a program found here, in the table's order.
    auto offer = [&list](Program found) {
        for (const ProcessType& t : ProcessTypeTable())
            if (t.program == found) list << t.text;
    };
    if (!netscape.isEmpty()) offer(Program::Netscape);

    seen.outlookExpressCommand = p.value("Software\\Clients\\Mail\\Outlook Express\\shell\\open\\command");
    if (!seen.outlookExpressCommand->isEmpty()) {
        seen.outlookExpressCommand = programPath(*seen.outlookExpressCommand);
        offer(Program::OutlookExpress);
    }
    seen.outlookCommand = p.value("Software\\Clients\\Mail\\Microsoft Outlook\\shell\\open\\command");
    if (!seen.outlookCommand->isEmpty()) {
        seen.outlookCommand = programPath(*seen.outlookCommand);
        offer(Program::Outlook);
    }
    if (!p.value("Software\\Clients\\Mail\\Lotus Notes\\shell\\open\\command").isEmpty()) offer(Program::LotusNotes);

    const auto officeVersions = {"10", "11", "12", "13", "14", "15", "16", "17"};
    const QString excel = p.version("SOFTWARE\\Classes\\Excel.Application\\CurVer");
    if (oneOf(excel, officeVersions)) {
        seen.excelVersion = excel;
        offer(Program::Excel);
    }
    if (!p.value("SOFTWARE\\Classes\\Word.Application\\CurVer").isEmpty()) {
        const QString word = p.version("SOFTWARE\\Classes\\Word.Application\\CurVer");
        if (oneOf(word, officeVersions)) offer(Program::Word);
        seen.wordVersion = word;
    }
    const QString lotus = p.version("SOFTWARE\\Classes\\Lotus123.Workbook\\CurVer");
    if (oneOf(lotus, {"97", "98"})) {
        seen.lotus123Version = lotus;
        offer(Program::Lotus123);
        if (p.value("SOFTWARE\\Classes\\WordPro.Application") == QLatin1String("WordPro.Application"))
            offer(Program::WordPro);
    }
    targets.found(seen);
    return list;
}
