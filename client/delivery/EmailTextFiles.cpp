/*
 * Reads and writes the subject and message files of the automated e-mail options. Reading looks in
 * the config folder first and then in the application folder, while writing always goes to the
 * config folder. Each write replaces a file through SafeOutputFile, with one CR LF added.
 */
#include "EmailTextFiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include "client/connection/Services.h"
#include "platform/SafeOutputFile.h"

namespace EmailTextFiles {
namespace {
QString inConfig(Services& services, const char* name) {
    return QDir(services.paths->configPath()).filePath(QString::fromLatin1(name));
}
QString read(Services& services, const char* name) {
    // The first plain file that opens wins, and its text is decoded as local 8-bit; one that
    // exists but cannot be opened falls through to the next folder.
    for (const QString& dir : {services.paths->configPath(), services.paths->appPath()}) {
        const QString path = QDir(dir).filePath(QString::fromLatin1(name));
        // Only a plain file: a pipe would wait for a writer, a device never ends.
        if (!QFileInfo(path).isFile()) continue;
        QFile f(path);
        if (f.open(QIODevice::ReadOnly)) return QString::fromLocal8Bit(f.readAll());
    }
    return {};
}
QString save(Services& services, const QString& path, const QString& text) {
    // The appended CR LF is what stripLineEnds removes again on reading.
    const QByteArray bytes = (text + QStringLiteral("\r\n")).toLocal8Bit();
    SafeOutputFile f;
    try {
        SafeOutputFile::Options o;
        o.pause = [&services](qint64 ms) { services.clock->waitMs(ms); };
        f.open(path, o);
        f.write(std::string_view(bytes.constData(), static_cast<size_t>(bytes.size())));
        f.commit();
        return {};
    } catch (const PcFileError& e) {
        f.discard();
        return QStringLiteral("%1 could not be written: %2").arg(QDir::toNativeSeparators(path), e.description);
    }
}
}  // namespace

QString subjectFile(Services& services) { return inConfig(services, "emailsub.txt"); }
QString messageFile(Services& services) { return inConfig(services, "emailmsg.txt"); }
QString readSubject(Services& services) { return read(services, "emailsub.txt"); }
QString readMessage(Services& services) { return read(services, "emailmsg.txt"); }

QString write(Services& services, const QString& subject, const QString& message) {
    QDir().mkpath(services.paths->configPath());
    QString error = save(services, subjectFile(services), subject);
    // The message is written only if the subject was, so the first error is the one returned.
    if (error.isEmpty()) error = save(services, messageFile(services), message);
    return error;
}

QString stripLineEnds(QString text) {
    while (text.endsWith(QLatin1Char('\r')) || text.endsWith(QLatin1Char('\n'))) text.chop(1);
    return text;
}
}  // namespace EmailTextFiles
