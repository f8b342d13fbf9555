/*
 * Hands out a file's lines from one growing buffer: next() looks for an LF in the bytes not yet
 * handed out, and when there is none it moves the unfinished line to the front and reads more
 * behind it, so a line's view lasts only until the next call. start_ holds the file offset of the
 * buffer's first byte, which pos() and seek() rely on.
 */
#include "LineReader.h"

#include <cstring>

bool LineReader::open(const QString& path) {
    close();
    file_.setFileName(path);
    if (!file_.open(QIODevice::ReadOnly)) return false;
    buffer_.resize(1 << 16);
    return true;
}

void LineReader::close() {
    file_.close();
    at_ = filled_ = 0;
    start_ = 0;
    end_ = false;
}

bool LineReader::seek(qint64 pos) {
    if (!file_.seek(pos)) return false;
    at_ = filled_ = 0;
    start_ = pos;
    end_ = false;
    return true;
}

bool LineReader::next(std::string_view& line) {
    if (!file_.isOpen()) return false;
    for (;;) {
        const char* begin = buffer_.data() + at_;
        const std::size_t left = filled_ - at_;
        if (const auto* lf = static_cast<const char*>(std::memchr(begin, '\n', left))) {
            std::size_t size = std::size_t(lf - begin);
            if (size > 0 && begin[size - 1] == '\r') --size;
            line = std::string_view(begin, size);
            at_ += std::size_t(lf - begin) + 1;
            return true;
        }
        if (end_) {
            if (left == 0) return false;
            std::size_t size = left;
            if (begin[size - 1] == '\r') --size;
            line = std::string_view(begin, size);
            at_ = filled_;
            return true;
        }
        // The rest of a line goes to the front and the block fills up behind it.
        std::memmove(buffer_.data(), begin, left);
        start_ += qint64(at_);
        at_ = 0;
        filled_ = left;
        // A line longer than the whole buffer doubles it, so a line is never split: with 64 KiB
        // and an 80 KiB line, the buffer grows to 128 KiB before the next read.
        if (filled_ == buffer_.size()) buffer_.resize(buffer_.size() * 2);
        const qint64 n = file_.read(buffer_.data() + filled_, qint64(buffer_.size() - filled_));
        if (n <= 0)
            end_ = true;
        else
            filled_ += std::size_t(n);
    }
}
