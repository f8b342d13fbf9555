#include "MailOutbox.h"

#include <fcntl.h>
#include <unistd.h>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "MimeMessage.h"
#include "ProcessStarter.h"
#include "SafeOutputFile.h"

namespace {
// "20261210-142501-Sales report": the draft's name before its number.
QString draftBase(const QDir& dir, const QString& subject, const QDateTime& now) {
    QString stem = subject;
    stem.replace(QRegularExpression(QStringLiteral("[^A-Za-z0-9 ._-]")), QStringLiteral("_"));
    stem = stem.trimmed().left(60);
    if (stem.isEmpty()) stem = QStringLiteral("message");
    return dir.filePath(now.toString(QStringLiteral("yyyyMMdd-HHmmss-")) + stem);
}

// The base with ".eml", numbered " (2)", " (3)", ... when taken (or passed over).
QString freeDraftName(const QString& base, const QSet<QString>& passedOver) {
    QString name = base + QStringLiteral(".eml");
    for (int n = 2; QFileInfo::exists(name) || QFileInfo(name).isSymLink() ||
                    passedOver.contains(QFileInfo(name).absoluteFilePath());
         ++n)
        name = base + QStringLiteral(" (%1).eml").arg(n);
    return name;
}
// The recipient entries of a message that are no address, in order.
QStringList notAddressesOf(const MailMessage& m) {
    QStringList out;
    for (const QStringList* list : {&m.to, &m.cc})
        for (const QString& a : *list)
            if (!MimeMessage::isAddress(a)) out << a;
    return out;
}

// A file of the user's alone in `folder` that no name reaches and that goes
// when it is closed, even by a run that is killed. -1 with errno.
int anonymousFile(const QString& folder) {
    const QByteArray dir = QFile::encodeName(folder);
    int fd = ::open(dir.constData(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
    if (fd >= 0 || (errno != EOPNOTSUPP && errno != EISDIR)) return fd;
    // A file system without such files: one with a name, unlinked at once.
    QByteArray name = dir + "/.message-XXXXXX";
    fd = ::mkostemp(name.data(), O_CLOEXEC);
    if (fd >= 0) ::unlink(name.constData());
    return fd;
}
}  // namespace

QDateTime MailService::timeOfDay() const { return now ? now() : QDateTime::currentDateTime(); }

bool MailService::haveDesktop() {
    return !qEnvironmentVariableIsEmpty("DISPLAY") || !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY");
}

// Drafts hold whole reports: the folder and every file in it are the user's alone.
QString MailService::makeDraftsFolder() const {
    QDir dir(draftsFolder);
    if (!dir.mkpath(QStringLiteral(".")) ||
        !QFile::setPermissions(dir.absolutePath(),
                               QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner))
        return QStringLiteral("The drafts folder %1 cannot be created.").arg(QDir::toNativeSeparators(draftsFolder));
    return {};
}

MailOutbox::Result MailService::writeDraft(const MailMessage& message) {
    Result r;
    // A sender that is no address (a setting to mend) is left to the mail
    // program that opens the draft: the message is kept all the same.
    MailMessage m = message;
    if (!MimeMessage::isAddress(m.from)) m.from.clear();
    const QDateTime now = timeOfDay();
    r.error = makeDraftsFolder();
    if (!r.ok()) return r;
    // A draft never replaces another: a name that another run takes meanwhile is passed over.
    const QString base = draftBase(QDir(draftsFolder), m.subject, now);
    QString path = freeDraftName(base, {});
    SafeOutputFile f;
    try {
        SafeOutputFile::Options o;
        o.ownerOnly = true;
        o.nextFreeName = [base](const QSet<QString>& passedOver) { return freeDraftName(base, passedOver); };
        f.open(path, o);
        // The message goes into the file as it is made, nothing of it in the file's buffer.
        const QString error = MimeMessage::write(m, true, now, f.descriptor());
        if (!error.isEmpty()) {
            f.discard();
            r.error = error;
            return r;
        }
        // A draft is whole or not there: a write that fails here is discarded,
        // where one failing inside commit() would be kept as it stands.
        f.flush();
        f.commit();
        path = f.path();
    } catch (const PcFileError& e) {
        f.discard();
        r.error =
            QStringLiteral("The draft %1 cannot be written: %2").arg(QDir::toNativeSeparators(path), e.description);
        return r;
    }
    r.draftPath = path;
    return r;
}

MailOutbox::Result MailService::openDraft(const MailMessage& message) {
    MailMessage m = message;
    if (m.from.isEmpty() && config) m.from = config().sender;
    Result r = writeDraft(m);
    if (!r.ok()) return r;
    ProcessStarter* p = starter ? starter() : nullptr;
    if (p && (!canOpen || canOpen())) r.opened = p->start(QStringLiteral("xdg-open"), {r.draftPath});
    if (!r.opened && notice) notice(r.draftPath);
    return r;
}

QString MailService::writeMessageFile(const MailMessage& m, QFile& message) const {
    const QDateTime now = timeOfDay();
    QString first;
    for (const bool drafts : {true, false}) {
        const QString folder = drafts ? draftsFolder : QDir::tempPath();
        QString error = drafts ? makeDraftsFolder() : QString();
        if (error.isEmpty()) {
            const int fd = anonymousFile(QDir(folder).absolutePath());
            if (fd >= 0 && message.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
                error = MimeMessage::write(m, false, now, fd);
                if (error.isEmpty()) return {};
                message.close();
            } else {
                error = QStringLiteral("The message cannot be written in %1: %2")
                            .arg(QDir::toNativeSeparators(folder), QString::fromLocal8Bit(strerror(errno)));
                if (fd >= 0) ::close(fd);
            }
        }
        if (first.isEmpty()) first = error;
    }
    return first;
}

MailOutbox::Result MailService::send(const MailMessage& message) {
    Result r;
    const SmtpConfig c = config ? config() : SmtpConfig{};
    MailMessage m = message;
    m.from = c.sender;
    // A recipient that is no address stops the whole message before anything
    // goes; the message is kept with every recipient entry as it was given
    // (the user mends it there and sends it), and each one is named.
    const QStringList notAddresses = notAddressesOf(m);
    if (!notAddresses.isEmpty()) {
        r.error = MimeMessage::notAnAddressText(notAddresses);
    } else if (const QString problem = SmtpSender::problem(c, m.to + m.cc); !problem.isEmpty()) {
        // Nothing to send it to: the message is only kept.
        r.error = problem;
    } else {
        // The message is made into a file of no name (the user's alone) and
        // read from there as the server takes it: in the drafts folder, or,
        // where that folder cannot be made or is full, with the temporary
        // files. Only a message that does not go needs the drafts folder.
        QFile message;
        r.error = writeMessageFile(m, message);
        if (!r.ok()) return r;
        message.seek(0);
        r.error = SmtpSender::send(c, MimeMessage::envelopeAddresses(m.to + m.cc), message, whileSending).error;
        if (r.ok()) return r;
    }
    // What did not go is kept, as it would have gone, for the user to send later.
    const Result kept = writeDraft(m);
    if (kept.ok()) {
        r.draftPath = kept.draftPath;
        if (notice) notice(r.draftPath);
    } else {
        r.error += QLatin1Char(' ') + kept.error;
    }
    return r;
}
