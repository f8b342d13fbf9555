/*
 * Helpers for tests of office files and opened documents. XlsxFacts and OdtFacts run a Python
 * script on a file and return the JSON object it prints. WriteMarkedReport writes pages of lines
 * as one report file. PrivateRuntimeDir points XDG_RUNTIME_DIR at a private folder while it lives.
 * RecordingOpener writes a shell script that appends its first argument to shown.log, and shown()
 * reads that log back.
 */
#include "OfficeFiles.h"

#include <QElapsedTimer>
#include <QFile>
#include <QJsonDocument>
#include <QProcess>
#include <QThread>
#include <cstdio>

#include "platform/Codec.h"

namespace {
QJsonObject parse(const QByteArray& out, const QString& who, QProcess& p) {
    const QJsonDocument doc = QJsonDocument::fromJson(out);
    // If the output is not a JSON object, the script's error output is printed and an empty object
    // is returned.
    if (!doc.isObject()) std::fprintf(stderr, "%s failed: %s\n", qPrintable(who), p.readAllStandardError().constData());
    return doc.object();
}
QString script(const char* name) { return QStringLiteral(SW_TEST_DATA "/office/") + QLatin1String(name); }
}  // namespace

QJsonObject XlsxFacts(const QString& file) {
    QProcess p;
    p.start(QStringLiteral("/usr/bin/python3"), {script("xlsx_facts.py"), file});
    // The wait's result is not checked: after 60 s, whatever output exists is parsed.
    p.waitForFinished(60000);
    return parse(p.readAllStandardOutput(), QStringLiteral("openpyxl"), p);
}

QJsonObject OdtFacts(const QString& file) {
    QProcess p;
    p.start(QStringLiteral("/usr/bin/python3"), {script("odt_facts.py"), file});
    p.waitForFinished(60000);
    return parse(p.readAllStandardOutput(), QStringLiteral("odt reader"), p);
}

void WriteMarkedReport(const QString& file, const QList<QStringList>& pages) {
    std::string bytes;
    for (qsizetype i = 0; i < pages.size(); ++i) {
        // A separator byte line goes before every page except the first, so three pages get two
        // separators; every line ends with CR LF.
        if (i > 0) bytes += "\x95\r\n";
        for (const QString& l : pages.at(i)) bytes += Codec::fromUnicode(l) + "\r\n";
    }
    QFile f(file);
    if (f.open(QIODevice::WriteOnly)) f.write(bytes.data(), static_cast<qint64>(bytes.size()));
}

QStringList LinesOf(const QList<QStringList>& pages) {
    QStringList out;
    for (const QStringList& p : pages) out += p;
    return out;
}

PrivateRuntimeDir::PrivateRuntimeDir() : old(qgetenv("XDG_RUNTIME_DIR")) {
    // Owner-only permissions, as the XDG base directory rules require of a runtime directory.
    QFile::setPermissions(dir.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    qputenv("XDG_RUNTIME_DIR", QFile::encodeName(dir.path()));
}

// If the variable was unset before, qgetenv gave an empty value, so afterwards it is set but
// empty.
PrivateRuntimeDir::~PrivateRuntimeDir() { qputenv("XDG_RUNTIME_DIR", old); }

RecordingOpener::RecordingOpener() {
    QFile script(program());
    if (!script.open(QIODevice::WriteOnly)) return;
    script.write(
        QStringLiteral("#!/bin/sh\necho \"$1\" >> '%1'\n").arg(dir.filePath(QStringLiteral("shown.log"))).toUtf8());
    script.close();
    script.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
}

QStringList RecordingOpener::shown(int waitMs) const {
    const QString log = dir.filePath(QStringLiteral("shown.log"));
    QElapsedTimer t;
    t.start();
    while (!QFile::exists(log) && t.elapsed() < waitMs) QThread::msleep(50);
    QFile f(log);
    if (!f.open(QIODevice::ReadOnly)) return {};
    return QString::fromUtf8(f.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}
