#pragma once
#include <QFile>
#include <QString>
#include <string_view>
#include <vector>

// A text file read one line after another in large blocks, for files of a
// million lines read more than once: a line is the bytes before its LF (a CR
// before the LF dropped; the last line may have no LF), handed out without a
// copy and valid until the next read.
class LineReader {
public:
    bool open(const QString& path);
    void close();
    bool isOpen() const { return file_.isOpen(); }
    // False at the end of the file.
    bool next(std::string_view& line);
    // Where the next line begins, for seek().
    qint64 pos() const { return start_ + qint64(at_); }
    bool seek(qint64 pos);

private:
    QFile file_;
    std::vector<char> buffer_;
    std::size_t at_ = 0, filled_ = 0;  // the next line's first byte; the bytes read
    qint64 start_ = 0;                 // the file offset of buffer_[0]
    bool end_ = false;
};
