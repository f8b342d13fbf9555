/*
 * Records frames seen on the listener and job channels: in memory, and also appended to a file
 * once setFile has succeeded. One mutex guards both the file and the list, so several threads may
 * call add, and readers get whole copies.
 */
#include "FrameLog.h"

#include <QFile>

FrameLog::FrameLog() = default;
FrameLog::~FrameLog() = default;

bool FrameLog::setFile(const QString& path) {
    QMutexLocker lock(&mutex_);
    auto f = std::make_unique<QFile>(path);
    // A file that fails to open leaves any earlier file in use and returns false.
    if (!f->open(QIODevice::WriteOnly | QIODevice::Append)) return false;
    file_ = std::move(f);
    return true;
}

void FrameLog::add(FrameLogEntry entry) {
    QMutexLocker lock(&mutex_);
    if (file_) {
        // Each file record is a header line giving channel, port, #connection, byte count and an
        // optional " partial", then the raw bytes and a newline. The count lets a reader skip
        // bytes that contain newlines.
        const QByteArray head =
            QStringLiteral("%1 %2 #%3 %4%5\n")
                .arg(entry.channel == FrameLogEntry::Listener ? QStringLiteral("listener") : QStringLiteral("job"))
                .arg(entry.port)
                .arg(entry.connection)
                .arg(entry.bytes.size())
                .arg(entry.partial ? QStringLiteral(" partial") : QString())
                .toLatin1();
        file_->write(head);
        file_->write(entry.bytes.data(), static_cast<qint64>(entry.bytes.size()));
        file_->write("\n", 1);
        file_->flush();
    }
    entries_.push_back(std::move(entry));
}

std::vector<FrameLogEntry> FrameLog::entries() const {
    QMutexLocker lock(&mutex_);
    return entries_;
}

std::vector<std::string> FrameLog::frames(FrameLogEntry::Channel channel) const {
    QMutexLocker lock(&mutex_);
    std::vector<std::string> out;
    for (const FrameLogEntry& e : entries_)
        if (e.channel == channel && !e.partial) out.push_back(e.bytes);
    return out;
}

size_t FrameLog::size() const {
    QMutexLocker lock(&mutex_);
    return entries_.size();
}

void FrameLog::clear() {
    QMutexLocker lock(&mutex_);
    // Only the memory list is emptied; the file keeps what was written.
    entries_.clear();
}
