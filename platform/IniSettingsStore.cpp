/*
 * Keeps each program's settings in its own INI file inside one folder and caches each file in
 * memory, keyed by its folded safe title. Reading goes through get, which reloads the file when
 * its existence, size or modification time changed; save and remove go through change, which takes
 * a lock file, rereads the file, edits the content and writes either the whole file anew or only
 * the key's lines. A file that cannot be read puts its entry in memory only, so nothing overwrites
 * it; an unparsable or oversized file is renamed aside and replaced. Problems become messages,
 * each kind reported at most once per file.
 */
#include "IniSettingsStore.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>
#include <QStringDecoder>
#include <memory>
#include "StopSignals.h"

#include "SafeOutputFile.h"

namespace {
// Larger files are never parsed: load treats them as damaged and readProblem reports them.
constexpr qint64 kMaxFileSize = 4 * 1024 * 1024;
constexpr QFileDevice::Permissions kOwnerOnly = QFileDevice::ReadOwner | QFileDevice::WriteOwner;

bool needsEscape(char16_t u) {
    return u < 0x20 || u == 0x7F || (u >= 0x80 && u <= 0x9F) || QChar::isSurrogate(u) || u == 0xFFFE || u == 0xFFFF ||
           u == 0xFEFF;
}

void appendHex(QString& out, char16_t u) {
    const bool small = u <= 0xFF;
    out += small ? QLatin1String("\\x") : QLatin1String("\\u");
    out += QString::number(int(u), 16).toUpper().rightJustified(small ? 2 : 4, QLatin1Char('0'));
}

// Escapes a value (inside quotes) or a name (bare, so '=', brackets, a leading
// comment sign and blanks at either end are escaped too).
QString escape(const QString& s, bool name) {
    // Backslash and double quote are always escaped; a name also escapes '=' and brackets
    // anywhere, a ';' or '#' in first place, and a blank at either end, which parse would
    // otherwise trim or read as structure. Example: the name " a=b" becomes \x20a\x3Db.
    QString out;
    out.reserve(s.size() + 2);
    for (qsizetype i = 0; i < s.size(); ++i) {
        const char16_t u = s.at(i).unicode();
        if (u == '\\')
            out += QLatin1String("\\\\");
        else if (u == '"')
            out += QLatin1String("\\\"");
        else if (needsEscape(u))
            appendHex(out, u);
        else if (name && (u == '=' || u == '[' || u == ']' || ((u == ';' || u == '#') && i == 0) ||
                          (QChar(u).isSpace() && (i == 0 || i == s.size() - 1))))
            appendHex(out, u);
        else
            out += QChar(u);
    }
    return out;
}

// Only a plain file is opened: a pipe would wait for a writer, a device
// may never end.
QString notPlainFile(const QString& path) {
    // An empty result means the path is a plain file; a missing path also counts as not plain.
    return QFileInfo(path).isFile() ? QString() : QStringLiteral("it is not a plain file");
}

// Returns -1 for anything that is not an ASCII hex digit, which unescape treats as a bad escape.
int hexValue(QChar c) {
    const char16_t u = c.unicode();
    if (u >= '0' && u <= '9') return u - '0';
    if (u >= 'a' && u <= 'f') return u - 'a' + 10;
    if (u >= 'A' && u <= 'F') return u - 'A' + 10;
    return -1;
}

bool unescape(QStringView raw, QString& out, QString& error) {
    out.clear();
    for (qsizetype i = 0; i < raw.size(); ++i) {
        const QChar c = raw.at(i);
        if (c != QLatin1Char('\\')) {
            out += c;
            continue;
        }
        if (++i >= raw.size()) {
            error = QStringLiteral("backslash at the end");
            return false;
        }
        const QChar e = raw.at(i);
        if (e == QLatin1Char('\\') || e == QLatin1Char('"')) {
            out += e;
        } else if (e == QLatin1Char('x') || e == QLatin1Char('u')) {
            const int digits = e == QLatin1Char('x') ? 2 : 4;
            int v = 0;
            for (int d = 1; d <= digits; ++d) {
                // A short escape at the end of the text counts as bad rather than reading past it.
                const int h = (i + d < raw.size()) ? hexValue(raw.at(i + d)) : -1;
                if (h < 0) {
                    error = QStringLiteral("bad \\%1 escape").arg(e);
                    return false;
                }
                v = v * 16 + h;
            }
            out += QChar(char16_t(v));
            i += digits;
        } else {
            error = QStringLiteral("unknown escape \\%1").arg(e);
            return false;
        }
    }
    return true;
}

// Position of the first `what` that is not escaped, or -1.
qsizetype findUnescaped(QStringView s, QChar what, qsizetype from = 0) {
    for (qsizetype i = from; i < s.size(); ++i) {
        if (s.at(i) == QLatin1Char('\\')) {
            ++i;
            continue;
        }
        if (s.at(i) == what) return i;
    }
    return -1;
}

// Control characters and characters that file systems reject in names become '_', and a title left
// empty, "." or ".." becomes "settings", so the file stays a plain name inside the folder: "a/b"
// gives a_b.
QString safeFileTitle(const QString& app) {
    QString t = app;
    for (QChar& c : t)
        if (c.unicode() < 0x20 || QStringLiteral("/\\:*?\"<>|").contains(c)) c = QLatin1Char('_');
    t = t.trimmed();
    if (t.isEmpty() || t == QLatin1String(".") || t == QLatin1String("..")) t = QStringLiteral("settings");
    return t;
}

using Content = IniSettingsStore::Content;

// Names match without regard to case; the first match is the one used.
IniSettingsStore::Section* findSection(Content& c, const QString& name) {
    for (auto& s : c)
        if (s.name.compare(name, Qt::CaseInsensitive) == 0) return &s;
    return nullptr;
}

// A file an editor saved as "Unicode" (UTF-16 with its byte-order mark) is
// the same settings: read as UTF-8, the form the store writes. UTF-16 that
// does not decode stays as it is, and is found damaged.
QByteArray asUtf8(const QByteArray& data) {
    // Only a byte-order mark at the very start marks UTF-16, and the mark is dropped in decoding.
    const bool little = data.startsWith("\xFF\xFE"), big = data.startsWith("\xFE\xFF");
    if (!little && !big) return data;
    QStringDecoder utf16(little ? QStringConverter::Utf16LE : QStringConverter::Utf16BE);
    const QString text = utf16(data.mid(2));
    return utf16.hasError() ? data : text.toUtf8();
}

std::pair<QString, QString>* findKey(IniSettingsStore::Section& s, const QString& key) {
    for (auto& kv : s.keys)
        if (kv.first.compare(key, Qt::CaseInsensitive) == 0) return &kv;
    return nullptr;
}
}  // namespace

// Lines are trimmed; empty lines and lines starting with ';' or '#' are skipped. A repeated
// section merges into the first one of that name, and a key=value line needs a section before it.
// On any failure, error gets the line number counting from 1 and out is emptied, so no caller sees
// half a file.
bool IniSettingsStore::parse(const QByteArray& data, Content& out, QString* error) {
    out.clear();
    auto fail = [&](int line, const QString& why) {
        if (error) *error = line > 0 ? QStringLiteral("line %1: %2").arg(line).arg(why) : why;
        out.clear();
        return false;
    };
    // A NUL byte, or text that is not UTF-8, fails the whole file before any line is read.
    if (data.contains('\0')) return fail(0, QStringLiteral("it holds NUL bytes"));
    QStringDecoder utf8(QStringConverter::Utf8);
    const QString text = utf8(data);
    if (utf8.hasError()) return fail(0, QStringLiteral("it is not UTF-8 text"));

    Section* current = nullptr;
    int lineNo = 0;
    for (QStringView line : QStringView(text).split(QLatin1Char('\n'))) {
        ++lineNo;
        if (line.endsWith(QLatin1Char('\r'))) line.chop(1);
        line = line.trimmed();
        if (line.isEmpty() || line.startsWith(QLatin1Char(';')) || line.startsWith(QLatin1Char('#'))) continue;
        QString why;
        if (line.startsWith(QLatin1Char('['))) {
            // The search starts after '[' and skips escaped brackets, so a name written by escape
            // is found whole.
            const qsizetype close = findUnescaped(line, QLatin1Char(']'), 1);
            if (close < 0) return fail(lineNo, QStringLiteral("section name without ']'"));
            if (!line.mid(close + 1).trimmed().isEmpty())
                return fail(lineNo, QStringLiteral("text after the section name"));
            QString name;
            if (!unescape(line.mid(1, close - 1).trimmed(), name, why)) return fail(lineNo, why);
            current = findSection(out, name);
            if (!current) {
                out.push_back({name, {}});
                current = &out.back();
            }
            continue;
        }
        // The first unescaped '=' ends the key, so an '=' in a key must be escaped, as escape does
        // for names.
        const qsizetype eq = findUnescaped(line, QLatin1Char('='));
        if (eq < 0) return fail(lineNo, QStringLiteral("neither a section nor key=value"));
        if (!current) return fail(lineNo, QStringLiteral("a value before the first section"));
        QString key;
        if (!unescape(line.left(eq).trimmed(), key, why)) return fail(lineNo, why);
        if (key.isEmpty()) return fail(lineNo, QStringLiteral("a value without a key"));
        // A quoted value keeps blanks at its ends; an unquoted one is trimmed. Both are unescaped
        // the same way: key="a\"b" gives a"b, and key=a\x3Db gives a=b.
        QStringView rawValue = line.mid(eq + 1).trimmed();
        QString value;
        if (rawValue.startsWith(QLatin1Char('"'))) {
            const qsizetype close = findUnescaped(rawValue, QLatin1Char('"'), 1);
            if (close < 0) return fail(lineNo, QStringLiteral("value without its closing quote"));
            if (!rawValue.mid(close + 1).trimmed().isEmpty())
                return fail(lineNo, QStringLiteral("text after the closing quote"));
            rawValue = rawValue.mid(1, close - 1);
        }
        if (!unescape(rawValue, value, why)) return fail(lineNo, why);
        if (auto* kv = findKey(*current, key))
            kv->second = value;  // a later duplicate wins
        else
            current->keys.emplace_back(key, value);
    }
    return true;
}

// Writes a comment line, then each section that has keys, with every value quoted, so a section
// with no keys left is dropped. Example: section Main with key Pwd and value a"b gives [Main] and
// Pwd="a\"b".
QByteArray IniSettingsStore::serialize(const Content& content, const QString& app) {
    QString out = QStringLiteral("; Remembered settings of %1.\n").arg(app.simplified());
    for (const Section& s : content) {
        if (s.keys.empty()) continue;
        out += QLatin1Char('[') + escape(s.name, true) + QLatin1String("]\n");
        for (const auto& kv : s.keys)
            out += escape(kv.first, true) + QLatin1String("=\"") + escape(kv.second, false) + QLatin1String("\"\n");
    }
    return out.toUtf8();
}

// Changes only the lines of one key and keeps the comments, order, spelling and line ends of the
// rest. The scan follows the current section and collects each line of the key in the wanted
// section, along with the last non-comment line of that section. A null value removes every line
// of the key; otherwise the key's last line gets the new value, or a new line follows the
// section's last line, or a new section is added at the end.
QByteArray IniSettingsStore::editLines(const QByteArray& raw, const QString& section, const QString& key,
                                       const QString* value) {
    QList<QByteArray> lines = raw.split('\n');
    // If the file holds any CRLF, the lines added here end in CRLF too.
    const QByteArray cr = raw.contains("\r\n") ? QByteArrayLiteral("\r") : QByteArray();
    const auto quoted = [&] { return QByteArray("=\"") + escape(*value, false).toUtf8() + '"'; };
    QString current;
    qsizetype lastInSection = -1;
    std::vector<qsizetype> hits;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        QString text = QString::fromUtf8(lines[i]);
        // A UTF-8 byte-order mark is ignored for matching; the bytes of the line stay as they are.
        if (i == 0 && text.startsWith(QChar(0xFEFF))) text.remove(0, 1);
        const QStringView line = QStringView(text).trimmed();
        if (line.isEmpty() || line.startsWith(QLatin1Char(';')) || line.startsWith(QLatin1Char('#'))) continue;
        QString name, why;
        if (line.startsWith(QLatin1Char('['))) {
            const qsizetype close = findUnescaped(line, QLatin1Char(']'), 1);
            // A header that does not unescape leaves the previous section current.
            if (close > 0 && unescape(line.mid(1, close - 1).trimmed(), name, why)) current = name;
            continue;
        }
        if (current.compare(section, Qt::CaseInsensitive) != 0) continue;
        lastInSection = i;
        const qsizetype eq = findUnescaped(line, QLatin1Char('='));
        if (eq > 0 && unescape(line.left(eq).trimmed(), name, why) && name.compare(key, Qt::CaseInsensitive) == 0)
            hits.push_back(i);
    }
    if (!value) {
        // Removes from the end, so removing a line does not shift the ones still to remove.
        for (auto it = hits.rbegin(); it != hits.rend(); ++it) lines.removeAt(*it);
    } else if (!hits.empty()) {
        // The key's last line, which is the one read, keeps its spelling and its end.
        QByteArray& line = lines[hits.back()];
        // Latin-1 gives one character per byte, so eq is a byte offset into the UTF-8 line; bytes
        // from 0x80 up are never '\\' or '=', so the same '=' is found.
        const qsizetype eq = findUnescaped(QString::fromLatin1(line), QLatin1Char('='));
        line = line.left(eq) + quoted() + (line.endsWith('\r') ? QByteArrayLiteral("\r") : QByteArray());
    } else if (lastInSection >= 0) {
        lines.insert(lastInSection + 1, escape(key, true).toUtf8() + quoted() + cr);
    } else {
        // A file ending in a newline splits with an empty last element; it is dropped and an empty
        // element is added after the new lines, so the file still ends with one newline:
        // "[a]\nk=1\n" with section b gives "[a]\nk=1\n[b]\nkey=\"v\"\n".
        if (!lines.isEmpty() && lines.last().isEmpty()) lines.removeLast();
        lines << '[' + escape(section, true).toUtf8() + ']' + cr << escape(key, true).toUtf8() + quoted() + cr
              << QByteArray();
    }
    return lines.join('\n');
}

IniSettingsStore::IniSettingsStore(QString folder, std::function<void(const QString&)> problem)
    : folder_(std::move(folder)), problem_(std::move(problem)) {}

// An existing file whose name differs only in case is reused, hidden ones included; otherwise the
// path is folder/title.ini.
QString IniSettingsStore::fileName(const QString& app) const {
    // Titles match without regard to case, as the names of the file system may not.
    const QString wanted = safeFileTitle(app) + QStringLiteral(".ini");
    const QDir dir(folder_);
    for (const QString& name : dir.entryList({QStringLiteral("*.ini")}, QDir::Files | QDir::Hidden))
        if (name.compare(wanted, Qt::CaseInsensitive) == 0) return dir.filePath(name);
    return dir.filePath(wanted);
}

// Empty messages are dropped; without a callback, the message is written with a newline through
// WriteStandardStream on stream 2.
void IniSettingsStore::report(const QString& message) {
    if (message.isEmpty()) return;
    if (problem_)
        problem_(message);
    else
        WriteStandardStream(2, (message + QLatin1Char('\n')).toLocal8Bit());
}

// The key is the folded title, so "App" and "app" share one entry; the path is looked up once and
// kept for the life of the entry.
IniSettingsStore::File& IniSettingsStore::file(const QString& app) {
    const QString id = safeFileTitle(app).toCaseFolded();
    File& f = files_[id];
    if (f.path.isEmpty()) f.path = fileName(app);
    return f;
}

// Size -1 and a null time stand for a missing file; refreshIfChanged compares these to spot
// another writer.
void IniSettingsStore::stamp(File& f) {
    const QFileInfo fi(f.path);
    f.exists = fi.exists();
    f.size = f.exists ? fi.size() : -1;
    f.modified = f.exists ? fi.lastModified() : QDateTime();
}

// Returns a message to report, or an empty string. A missing file gives empty content. A file that
// cannot be opened or read keeps the content already in memory and puts the entry in memory only,
// so no later write replaces the file. A file that is too large or does not parse is renamed
// aside, and the content starts empty. Each entry reports at most one read problem.
QString IniSettingsStore::load(File& f) {
    f.loaded = true;
    stamp(f);
    f.raw.clear();
    if (!f.exists) {
        f.content.clear();
        return {};
    }
    QFile in(f.path);
    QString why = notPlainFile(f.path);
    QByteArray data;
    bool tooLarge = false;
    if (!why.isEmpty()) {
        // Never opened.
    } else if (!in.open(QIODevice::ReadOnly)) {
        why = in.errorString();
    } else if (in.size() > kMaxFileSize) {
        tooLarge = true;
    } else {
        data = asUtf8(in.readAll());
        if (in.error() != QFileDevice::NoError) why = in.errorString();
    }
    in.close();
    if (!why.isEmpty()) {
        // Keep what this run has already saved; never replace a file we could not read.
        f.memoryOnly = true;
        if (f.reportedRead) return {};
        f.reportedRead = true;
        return QStringLiteral("The settings file \"%1\" cannot be read (%2).%3")
            .arg(QDir::toNativeSeparators(f.path), why,
                 goesOn_ ? QStringLiteral(" The program goes on with its default settings and saves none in this run.")
                         : QString());
    }
    Content parsed;
    // No settings file of ours grows that large: damaged, and set aside like
    // one, so that the next run does not meet it again.
    if (tooLarge)
        why = QStringLiteral("it is larger than %1 bytes").arg(kMaxFileSize);
    else if (parse(data, parsed, &why)) {
        f.content = std::move(parsed);
        f.raw = data;
        return {};
    }
    // Damaged: move it aside so that nothing of it is lost, then start afresh.
    f.content.clear();
    // A file set aside earlier is kept: this one takes the next free name.
    QString aside = f.path + QStringLiteral(".damaged");
    // Names go .damaged, .damaged2 and on up to .damaged999, and a dangling link counts as taken.
    // If all are taken, the rename to .damaged999 fails, since QFile::rename does not replace an
    // existing file, and the entry stays in memory only.
    for (int n = 2; n <= 999 && (QFileInfo::exists(aside) || QFileInfo(aside).isSymLink()); ++n)
        aside = f.path + QStringLiteral(".damaged") + QString::number(n);
    const bool moved = QFile::rename(f.path, aside);
    if (!moved) f.memoryOnly = true;
    // Stamped again after the move, so the file now counts as missing and the next change writes a
    // fresh one.
    stamp(f);
    if (f.reportedRead) return {};
    f.reportedRead = true;
    const QString damaged =
        QStringLiteral("The settings file \"%1\" is damaged (%2).").arg(QDir::toNativeSeparators(f.path), why);
    if (moved)
        return damaged +
               (goesOn_ ? QStringLiteral(
                              " The program goes on with its default settings; the damaged file was kept as \"%1\".")
                        : QStringLiteral(" It was kept as \"%1\"."))
                   .arg(QDir::toNativeSeparators(aside));
    return damaged + (goesOn_
                          ? QStringLiteral(" The program goes on with its default settings and saves none in this run.")
                          : QString());
}

// Empty after a successful write; after a failed one it holds the reason, even when the message
// was already reported.
QString IniSettingsStore::saveProblem(const QString& app) { return file(app).lastWriteProblem; }

// Checks the file as get would load it, without touching the cache or moving anything; a missing
// file is no problem. Messages start in lower case.
QString IniSettingsStore::readProblem(const QString& app) {
    const QString path = fileName(app);
    if (!QFileInfo::exists(path)) return {};
    QFile in(path);
    const QString shown = QDir::toNativeSeparators(path);
    if (const QString why = notPlainFile(path); !why.isEmpty())
        return QStringLiteral("the settings file \"%1\" cannot be read (%2)").arg(shown, why);
    if (!in.open(QIODevice::ReadOnly))
        return QStringLiteral("the settings file \"%1\" cannot be read (%2)").arg(shown, in.errorString());
    if (in.size() > kMaxFileSize)
        return QStringLiteral("the settings file \"%1\" is larger than %2 bytes").arg(shown).arg(kMaxFileSize);
    const QByteArray data = asUtf8(in.readAll());
    if (in.error() != QFileDevice::NoError)
        return QStringLiteral("the settings file \"%1\" cannot be read (%2)").arg(shown, in.errorString());
    Content parsed;
    QString why;
    if (!parse(data, parsed, &why)) return QStringLiteral("the settings file \"%1\" is damaged (%2)").arg(shown, why);
    return {};
}

// A memory-only entry is never reloaded, so what this run set stays. Otherwise the file is
// reloaded only when it appeared, vanished, or changed size or modification time.
QString IniSettingsStore::refreshIfChanged(File& f) {
    if (!f.loaded) return load(f);
    if (f.memoryOnly) return {};
    const QFileInfo fi(f.path);
    if (fi.exists() == f.exists && (!f.exists || (fi.size() == f.size && fi.lastModified() == f.modified))) return {};
    return load(f);
}

// The reload message is reported after the value is found; def is returned when the section or key
// is absent, and names match without regard to case.
QString IniSettingsStore::get(const QString& app, const QString& section, const QString& key, const QString& def) {
    File& f = file(app);
    const QString message = refreshIfChanged(f);
    QString result = def;
    if (Section* s = findSection(f.content, section))
        if (auto* kv = findKey(*s, key)) result = kv->second;
    report(message);
    return result;
}

void IniSettingsStore::save(const QString& app, const QString& section, const QString& key, const QString& value) {
    change(app, section, key, &value);
}

void IniSettingsStore::remove(const QString& app, const QString& section, const QString& key) {
    change(app, section, key, nullptr);
}

// An entry kept in memory only changes without any file work. Otherwise the folder is created for
// the owner alone when missing, a lock file is taken (waiting up to 3 seconds, stale after 30) and
// the file is reread, so a value another run wrote meanwhile is kept. A value replaces the key's
// first match or is appended; removal erases every key of that name in the section.
void IniSettingsStore::change(const QString& app, const QString& section, const QString& key, const QString* value) {
    if (key.isEmpty()) return;  // a nameless key could not be read back
    File& f = file(app);
    QString message;
    std::unique_ptr<QLockFile> lock;
    if (!f.memoryOnly) {
        if (!QDir(folder_).exists()) {
            QDir().mkpath(folder_);
            QFile::setPermissions(folder_, kOwnerOnly | QFileDevice::ExeOwner);
        }
        lock = std::make_unique<QLockFile>(f.path + QStringLiteral(".lock"));
        lock->setStaleLockTime(30000);
        lock->tryLock(3000);  // a run that holds it longer is stuck; write anyway
        // Another run may have written since we read: start from the file as it is.
        // After a failed write the values of this run live only in memory: keep them.
        message = f.unsaved ? refreshIfChanged(f) : load(f);
    }
    Section* s = findSection(f.content, section);
    if (value) {
        if (!s) {
            f.content.push_back({section, {}});
            s = &f.content.back();
        }
        if (auto* kv = findKey(*s, key))
            kv->second = *value;
        else
            s->keys.emplace_back(key, *value);
    } else if (s) {
        std::erase_if(s->keys, [&](const auto& kv) { return kv.first.compare(key, Qt::CaseInsensitive) == 0; });
    }
    if (!f.memoryOnly) {
        // Lines are edited in place only when that mode is set and the file exists; f.raw then
        // holds the file as last loaded.
        const bool inPlace = linesOnly_ && f.exists;
        const QString failed =
            write(f, inPlace ? editLines(f.raw, section, key, value) : serialize(f.content, app), inPlace);
        // A read problem takes precedence over a write failure, so each change reports at most one
        // message.
        if (message.isEmpty()) message = failed;
    }
    // Released before reporting, so a callback that waits does not hold the lock.
    lock.reset();
    report(message);
}

// Returns a message only for the first failed write of the entry. A success stamps the entry anew,
// so the run's own write is not taken for another writer's.
QString IniSettingsStore::write(File& f, const QByteArray& bytes, bool inPlace) {
    QString why;
    // Written whole beside the file and put in its place, through a link only
    // where it and its file are the user's own (so the file stays the user's);
    // it may hold a saved password: for the owner alone, unless only lines
    // of the file are changed (then it keeps its owner and mode).
    try {
        SafeOutputFile out;
        SafeOutputFile::Options o;
        o.ownerOnly = !inPlace;
        o.keepOwner = inPlace;
        out.open(f.path, o);
        out.write(bytes.toStdString());
        out.commit();
    } catch (const PcFileError& e) {
        why = e.description;
    }
    // unsaved makes the next change refresh rather than reload, which keeps this run's values in
    // memory.
    f.unsaved = !why.isEmpty();
    f.lastWriteProblem = why;
    if (why.isEmpty()) {
        stamp(f);
        return {};
    }
    if (f.reportedWrite) return {};
    f.reportedWrite = true;
    return QStringLiteral("The settings cannot be saved to \"%1\" (%2).").arg(QDir::toNativeSeparators(f.path), why);
}
