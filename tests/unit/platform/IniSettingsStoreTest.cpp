/*
 * Tests IniSettingsStore, which keeps one settings file per application title in a folder and
 * reports each problem as a message through the callback it is built with. Most tests save through
 * one instance, let it go out of scope, then open a fresh instance on the same folder, so values
 * must come back from the file and not from memory. The covered behaviour includes exact round
 * trips of awkward values and names, case-insensitive matching, file modes, hand-edited and UTF-16
 * files, and damaged or unreadable files being set aside or left alone. Failed saves, two
 * instances sharing one file, and the changeLinesOnly mode that edits single lines are covered
 * too.
 */
#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <csignal>

#include "platform/Codec.h"
#include "platform/IniSettingsStore.h"
#include "tests/support/core/CoreTestSupport.h"

namespace {
// The title picks the file: fileName(kApp) is expected to be the title plus ".ini" inside the
// store's folder.
const QString kApp = QStringLiteral("iSeries Spoolwright");
const QString kSec = QStringLiteral("Settings");

// An unopenable file reads as an empty array, so a missing aside file compares unequal to any
// non-empty expected content.
QByteArray readAll(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// ASSERT_TRUE in a void helper returns only from the helper, so the calling test goes on after a
// failed open and fails at its own checks.
void writeAll(const QString& path, const QByteArray& data) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(data);
}

// Wraps a store with a callback that appends every reported message to problems, so tests can
// count messages exactly. The lambda captures this, so a Store is used in place and never copied
// or moved.
struct Store {
    explicit Store(const QString& folder) : store(folder, [this](const QString& m) { problems << m; }) {}
    IniSettingsStore store;
    QStringList problems;
};

// Decodes bytes 0 to 255 in order, giving one string that holds each code-page character once, NUL
// and control characters included.
QString allBytes() {
    std::string b;
    for (int i = 0; i < 256; ++i) b.push_back(static_cast<char>(i));
    return Codec::toUnicode(b);
}
}  // namespace

// Each value is saved, the first instance is destroyed, and a fresh instance must return it
// unchanged with the same length. The "None" default shows a lost key; the "empty" case must come
// back as an empty string, not as the default.
TEST(IniSettingsStore, TrickyValuesComeBackExactlyInAFreshStore) {
    const std::vector<std::pair<const char*, QString>> cases = {
        {"empty", QString()},
        {"one blank", QStringLiteral(" ")},
        {"blanks around", QStringLiteral("   padded value   ")},
        {"quotes", QStringLiteral("\"quoted\" and \"")},
        {"backslashes", QStringLiteral("C:\\Program Files\\x41\\")},
        {"looks like syntax", QStringLiteral("[Settings]\nKey=\"v\"")},
        {"comment signs", QStringLiteral("; not a comment # either")},
        {"line ends", QStringLiteral("line1\r\nline2\rline3\n")},
        {"tabs and NUL", QStringLiteral("\tTab") + QChar(0) + QStringLiteral("nul")},
        {"every code-page byte", allBytes()},
        {"scrambled password", Codec::toUnicode(std::string("\x81\xfe  \x9d\xa0\x01 ", 8) + std::string(120, ' '))},
        {"non-Latin", QString::fromUtf8("\xe2\x82\xac \xce\xa9 \xf0\x9f\x98\x80")},
        {"lone surrogate", QString(QChar(0xD800)) + QStringLiteral("x") + QChar(0xFFFF)},
    };
    // The inner block ends before the fresh instance opens, so the first store has finished with
    // the file before it is read again.
    QTemporaryDir dir;
    {
        Store s(dir.path());
        for (const auto& [name, value] : cases) s.store.save(kApp, kSec, QString::fromLatin1(name), value);
        // A key with an empty name must not raise a problem; the test does not read it back.
        s.store.save(kApp, kSec, QString(), QStringLiteral("a key without a name is not kept"));
        // A section and key made of brackets, '=', a quote, ';' and outer blanks must survive as
        // names and be found again exactly.
        s.store.save(kApp, QStringLiteral(" odd [section]=\"; "), QStringLiteral(" =odd key\" "), QStringLiteral("v"));
        EXPECT_TRUE(s.problems.isEmpty()) << s.problems.join('\n').toStdString();
    }
    Store fresh(dir.path());
    for (const auto& [name, value] : cases) {
        const QString back = fresh.store.get(kApp, kSec, QString::fromLatin1(name), QStringLiteral("None"));
        EXPECT_EQ(back, value) << name;
        // A size check after the equality check flags values that lost trailing blanks or NUL
        // characters.
        EXPECT_EQ(back.size(), value.size()) << name;
    }
    EXPECT_EQ(fresh.store.get(kApp, QStringLiteral(" odd [section]=\"; "), QStringLiteral(" =odd key\" "), {}),
              QStringLiteral("v"));
    EXPECT_TRUE(fresh.problems.isEmpty()) << fresh.problems.join('\n').toStdString();
}

// Each name holds a sign the file format uses ('=', ']', ';', '#', blanks, a tab, backslash,
// quote). It is used as both section and key, and the value embeds the name, so a mix-up between
// names shows.
TEST(IniSettingsStore, SectionAndKeyNamesWithTheFilesOwnSignsComeBack) {
    const QString names[] = {
        QStringLiteral("a=b"), QStringLiteral("="),   QStringLiteral("a]b"), QStringLiteral("]"),
        QStringLiteral("[x]"), QStringLiteral("a;b"), QStringLiteral(";a"),  QStringLiteral("#a"),
        QStringLiteral(" a"),  QStringLiteral("a "),  QStringLiteral("\t"),  QStringLiteral("a\\x3Db\""),
    };
    QTemporaryDir dir;
    {
        Store s(dir.path());
        // The file already exists before the first save, so saving must merge into it; the final
        // check needs the earlier Save Path line to survive.
        writeAll(s.store.fileName(kApp), "[Settings]\nSave Path=\"/earlier/\"\n");
        for (const QString& n : names) s.store.save(kApp, n, n, QStringLiteral("value of ") + n);
        EXPECT_TRUE(s.problems.isEmpty()) << s.problems.join('\n').toStdString();
    }
    Store fresh(dir.path());
    for (const QString& n : names)
        EXPECT_EQ(fresh.store.get(kApp, n, n, QStringLiteral("None")), QStringLiteral("value of ") + n)
            << n.toStdString();
    EXPECT_EQ(fresh.store.get(kApp, kSec, QStringLiteral("Save Path"), {}), QStringLiteral("/earlier/"));
    EXPECT_TRUE(fresh.problems.isEmpty()) << fresh.problems.join('\n').toStdString();
}

// The second save uses upper-case section and key, so it must replace the first entry, not add
// one. The fresh instance even spells the application title differently and must still find the
// same file.
TEST(IniSettingsStore, KeysAndSectionsMatchWithoutRegardToCase) {
    QTemporaryDir dir;
    {
        Store s(dir.path());
        s.store.save(kApp, kSec, QStringLiteral("Save Path"), QStringLiteral("/first/"));
        s.store.save(kApp, QStringLiteral("SETTINGS"), QStringLiteral("SAVE PATH"), QStringLiteral("/second/"));
        EXPECT_EQ(s.store.get(kApp, kSec, QStringLiteral("save path"), QStringLiteral("None")),
                  QStringLiteral("/second/"));
    }
    Store fresh(dir.path());
    EXPECT_EQ(fresh.store.get(QStringLiteral("ISERIES SPOOLWRIGHT"), QStringLiteral("settings"),
                              QStringLiteral("sAvE pAtH"), QStringLiteral("None")),
              QStringLiteral("/second/"));
    // One entry, under the spelling it was first saved with.
    const QByteArray file = readAll(fresh.store.fileName(kApp));
    // "ave" occurs once only if a single Save Path entry exists. The next check requires the
    // section and key spelling of the first save, carrying the value of the second.
    EXPECT_EQ(file.count("ave"), 1) << file.constData();
    EXPECT_TRUE(file.contains("[Settings]\nSave Path=\"/second/\"\n")) << file.constData();
}

// The folder "config/Tolvane" does not exist beforehand, so the first save must create the nested
// folders. Two titles must give two separate files.
TEST(IniSettingsStore, OneFilePerApplicationTitleOwnerOnly) {
    QTemporaryDir dir;
    const QString folder = dir.filePath(QStringLiteral("config/Tolvane"));
    Store s(folder);
    s.store.save(kApp, kSec, QStringLiteral("User"), QStringLiteral("ann"));
    s.store.save(QStringLiteral("AS400 Hostprep"), kSec, QStringLiteral("Host"), QStringLiteral("as400"));
    const QString path = s.store.fileName(kApp);
    EXPECT_EQ(path, QDir(folder).filePath(QStringLiteral("iSeries Spoolwright.ini")));
    EXPECT_TRUE(QFileInfo::exists(s.store.fileName(QStringLiteral("AS400 Hostprep"))));
    // The other title's Host key must not leak into this title's file.
    EXPECT_FALSE(readAll(path).contains("Host"));

    // The nine owner/group/other bits are masked out and compared with owner read and write only,
    // i.e. mode 0600.
    const auto ownerOnly = QFileDevice::ReadOwner | QFileDevice::WriteOwner;
    const auto mask = QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner |
                      QFileDevice::ReadGroup | QFileDevice::WriteGroup | QFileDevice::ExeGroup |
                      QFileDevice::ReadOther | QFileDevice::WriteOther | QFileDevice::ExeOther;
    EXPECT_EQ(QFileInfo(path).permissions() & mask, ownerOnly);
    // A file that someone made readable for all is narrowed again by the next save.
    QFile::setPermissions(path, ownerOnly | QFileDevice::ReadGroup | QFileDevice::ReadOther);
    s.store.save(kApp, kSec, QStringLiteral("User"), QStringLiteral("bob"));
    EXPECT_EQ(QFileInfo(path).permissions() & mask, ownerOnly);
    // No ".lock" file may be left next to the settings after a save.
    EXPECT_FALSE(QFileInfo::exists(path + QStringLiteral(".lock")));
    EXPECT_TRUE(s.problems.isEmpty());
}

// The hand-written file mixes a UTF-8 byte-order mark, CRLF endings, ';' and '#' comments, blanks
// around '=' and inside brackets, and a repeated key. Unquoted values lose outer blanks, quoted
// ones keep them, "[ Settings ]" matches "Settings", and the later Host line wins.
TEST(IniSettingsStore, AHandEditedFileIsRead) {
    QTemporaryDir dir;
    Store s(dir.path());
    writeAll(s.store.fileName(kApp),
             "\xef\xbb\xbf; edited by hand\r\n"
             "[Other]\r\n"
             "Save Path = /elsewhere/\r\n"
             "\r\n"
             "  [ Settings ]  \r\n"
             "# the host\r\n"
             "Host = as400.example.com \r\n"
             "Save Path=\"  /home/ann/spool/  \"\r\n"
             "Escaped=\"\\x41\\u20AC\\\\\"\r\n"
             "Host=later wins\r\n");
    auto get = [&](const char* key) {
        return s.store.get(kApp, kSec, QString::fromLatin1(key), QStringLiteral("None"));
    };
    EXPECT_EQ(get("Save Path"), QStringLiteral("  /home/ann/spool/  "));
    EXPECT_EQ(get("Escaped"), QString::fromUtf8("A\xe2\x82\xac\\"));
    EXPECT_EQ(get("Host"), QStringLiteral("later wins"));
    EXPECT_EQ(get("Missing"), QStringLiteral("None"));
    EXPECT_EQ(s.store.get(kApp, QStringLiteral("other"), QStringLiteral("save path"), {}),
              QStringLiteral("/elsewhere/"));
    EXPECT_TRUE(s.problems.isEmpty());
}

// Settings an editor saved as "Unicode" (UTF-16 with its byte-order mark, in
// either byte order) are the same settings: read, not set aside, and a value
// saved later keeps the others.
TEST(IniSettingsStore, AFileSavedAsUtf16IsReadAndNotSetAside) {
    // The text holds a non-ASCII letter, so decoding is checked beyond ASCII. Utf16WithMark's flag
    // picks the byte order, true for the little-endian case.
    const QString text = QString::fromUtf8("[Settings]\r\nURL=\"as400.example\"\r\nUser=\"J\xc3\x9cRGEN\"\r\n");
    const QByteArray little = Utf16WithMark(text, true), big = Utf16WithMark(text, false);
    for (const auto& [name, bytes] : {std::pair{"little-endian", little}, std::pair{"big-endian", big}}) {
        SCOPED_TRACE(name);
        QTemporaryDir dir;
        Store s(dir.path());
        // changeLinesOnly is on, so the later save edits the UTF-16 file's lines. The test only
        // checks that a fresh instance then reads both the old and the new keys.
        s.store.changeLinesOnly();
        const QString path = s.store.fileName(kApp);
        writeAll(path, bytes);
        // readProblem must be empty and no ".damaged" copy may appear: a UTF-16 file is valid, not
        // damaged.
        EXPECT_TRUE(s.store.readProblem(kApp).isEmpty()) << s.store.readProblem(kApp).toStdString();
        EXPECT_EQ(s.store.get(kApp, kSec, QStringLiteral("URL"), QStringLiteral("None")), "as400.example");
        EXPECT_EQ(s.store.get(kApp, kSec, QStringLiteral("User"), QStringLiteral("None")),
                  QString::fromUtf8("J\xc3\x9cRGEN"));
        EXPECT_TRUE(s.problems.isEmpty()) << s.problems.join(QLatin1Char('|')).toStdString();
        EXPECT_FALSE(QFileInfo::exists(path + QStringLiteral(".damaged")));
        s.store.save(kApp, kSec, QStringLiteral("Outq"), QStringLiteral("PRT01"));
        Store fresh(dir.path());
        EXPECT_EQ(fresh.store.get(kApp, kSec, QStringLiteral("URL"), {}), "as400.example");
        EXPECT_EQ(fresh.store.get(kApp, kSec, QStringLiteral("Outq"), {}), "PRT01");
        EXPECT_TRUE(fresh.problems.isEmpty());
    }
}

// Each case is a file the store must reject as a whole. Both keys come back as the default,
// exactly one "is damaged" message names the native path, and the original bytes are copied to
// path.damaged.
TEST(IniSettingsStore, ADamagedFileGivesOneMessageTheDefaultsAndIsKept) {
    const std::vector<std::pair<const char*, QByteArray>> cases = {
        {"no closing quote", "[Settings]\nUser=\"ann\n"},
        {"unknown escape", "[Settings]\nUser=\"a\\qb\"\n"},
        {"short hex escape", "[Settings]\nUser=\"\\x4\"\n"},
        {"text after quote", "[Settings]\nUser=\"ann\" extra\n"},
        {"value before a section", "User=ann\n[Settings]\n"},
        {"not key=value", "[Settings]\nthis is not a setting\n"},
        {"section without bracket", "[Settings\nUser=ann\n"},
        {"not UTF-8", "[Settings]\nUser=\"\xff\xfe\"\n"},
        {"NUL bytes", QByteArray("[Settings]\nUser=\"a\0b\"\n", 22)},
        // Sound lines, but more of them than any run writes.
        {"over 4 MB", QByteArray("[Settings]\n") + QByteArray("Host=\"as400\"\n").repeated(4 * 1024 * 1024 / 13 + 1)},
    };
    for (const auto& [name, bytes] : cases) {
        QTemporaryDir dir;
        Store s(dir.path());
        const QString path = s.store.fileName(kApp);
        writeAll(path, bytes);
        EXPECT_EQ(s.store.get(kApp, kSec, QStringLiteral("User"), QStringLiteral("None")), QStringLiteral("None"))
            << name;
        // Host is a valid key even in the oversized case, so a default here shows that nothing
        // from a rejected file is used.
        EXPECT_EQ(s.store.get(kApp, kSec, QStringLiteral("Host"), QStringLiteral("None")), QStringLiteral("None"))
            << name;
        // Two gets were made, but the damage must be reported only once.
        ASSERT_EQ(s.problems.size(), 1) << name;
        EXPECT_TRUE(s.problems[0].contains(QStringLiteral("is damaged"))) << s.problems[0].toStdString();
        EXPECT_TRUE(s.problems[0].contains(QDir::toNativeSeparators(path))) << name;
        EXPECT_EQ(readAll(path + QStringLiteral(".damaged")), bytes) << name;
        // The program goes on and saves normally into a new file.
        s.store.save(kApp, kSec, QStringLiteral("User"), QStringLiteral("ann"));
        Store fresh(dir.path());
        EXPECT_EQ(fresh.store.get(kApp, kSec, QStringLiteral("User"), {}), QStringLiteral("ann")) << name;
        // The normal save after recovery must add no second message.
        EXPECT_EQ(s.problems.size(), 1) << name;
        EXPECT_TRUE(fresh.problems.isEmpty()) << name;
    }
}

// A file set aside earlier is kept when the settings are found damaged again:
// the new one takes the next free name, and the message names it.
TEST(IniSettingsStore, ADamagedFileSetAsideEarlierIsKeptWhenAnotherIs) {
    QTemporaryDir dir;
    // The temporary Store lives only for this statement and is used just to learn the file name.
    const QString path = Store(dir.path()).store.fileName(kApp);
    // The third content is not key=value before any section, a different kind of damage, so the
    // naming does not depend on the kind.
    const QByteArray damaged[] = {"[Settings]\nUser=\"first\n", "[Settings]\nUser=\"second\n", "third\n"};
    const QString asides[] = {path + QStringLiteral(".damaged"), path + QStringLiteral(".damaged2"),
                              path + QStringLiteral(".damaged3")};
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        writeAll(path, damaged[i]);
        Store s(dir.path());
        EXPECT_EQ(s.store.get(kApp, kSec, QStringLiteral("User"), QStringLiteral("None")), QStringLiteral("None"));
        ASSERT_EQ(s.problems.size(), 1);
        // A closing quote must follow the path, so ".damaged" cannot match as a prefix of
        // ".damaged2" and the message names exactly the new aside.
        EXPECT_TRUE(s.problems[0].contains(QDir::toNativeSeparators(asides[i]) + QLatin1Char('"')))
            << s.problems[0].toStdString();
        // All earlier asides must keep their bytes; a new aside never overwrites an old one.
        for (int k = 0; k <= i; ++k) EXPECT_EQ(readAll(asides[k]), damaged[k]) << k;
    }
}

// A folder at the file's name cannot be read. get gives the default, save keeps the value for the
// run, and one "cannot be read" message is reported.
TEST(IniSettingsStore, AnUnreadableFileIsNeverOverwritten) {
    QTemporaryDir dir;
    Store s(dir.path());
    const QString path = s.store.fileName(kApp);
    ASSERT_TRUE(QDir().mkpath(path));  // a folder where the file should be cannot be read
    EXPECT_EQ(s.store.get(kApp, kSec, QStringLiteral("User"), QStringLiteral("None")), QStringLiteral("None"));
    s.store.save(kApp, kSec, QStringLiteral("User"), QStringLiteral("ann"));
    EXPECT_EQ(s.store.get(kApp, kSec, QStringLiteral("User"), QStringLiteral("None")), QStringLiteral("ann"));
    ASSERT_EQ(s.problems.size(), 1);
    EXPECT_TRUE(s.problems[0].contains(QStringLiteral("cannot be read")));
    // The folder must still be there, so saving never replaced or removed it.
    EXPECT_TRUE(QFileInfo(path).isDir());
}

// A settings file that is no plain file (a pipe, a link to a pipe or to a
// device) is never opened, as opening a pipe waits for a writer and a device
// never ends: it cannot be read, at once, and stays what it was.
TEST(IniSettingsStore, ANameThatIsNoPlainFileCannotBeReadAndIsLeftAlone) {
    // In each case, opening the name would block or never end, so the test would hang if the store
    // opened it.
    const struct {
        const char* what;
        const char* linkTo;  // nullptr: a pipe at the name itself
    } cases[] = {{"a pipe", nullptr}, {"a link to a pipe", "pipe"}, {"a link to a device", "/dev/zero"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        QTemporaryDir dir;
        Store s(dir.path());
        const QString path = s.store.fileName(kApp);
        const QByteArray native = QFile::encodeName(path);
        const QByteArray pipe = QFile::encodeName(dir.filePath(QStringLiteral("pipe")));
        // The FIFO is made either at the settings name itself or, for the link cases, as a sibling
        // named "pipe".
        ASSERT_EQ(::mkfifo(c.linkTo ? pipe.constData() : native.constData(), 0600), 0);
        if (c.linkTo) {
            // The link points either at the sibling pipe's path or at /dev/zero.
            ASSERT_EQ(::symlink(std::string(c.linkTo) == "pipe" ? pipe.constData() : c.linkTo, native.constData()), 0);
        }
        // readProblem is asked before any get or save, and it must say "not a plain file".
        const QString problem = s.store.readProblem(kApp);
        EXPECT_TRUE(problem.contains(QStringLiteral("not a plain file"))) << problem.toStdString();
        EXPECT_EQ(s.store.get(kApp, kSec, QStringLiteral("User"), QStringLiteral("None")), QStringLiteral("None"));
        s.store.save(kApp, kSec, QStringLiteral("User"), QStringLiteral("ann"));
        // After both a get and a save there is still exactly one message, a "cannot be read"
        // message.
        ASSERT_EQ(s.problems.size(), 1);
        EXPECT_TRUE(s.problems[0].contains(QStringLiteral("cannot be read"))) << s.problems[0].toStdString();
        struct stat st {};
        // lstat, not stat, so the link itself is examined; its type must still be a link or FIFO,
        // i.e. nothing was written over it.
        ASSERT_EQ(::lstat(native.constData(), &st), 0);
        EXPECT_EQ(st.st_mode & S_IFMT, c.linkTo ? S_IFLNK : S_IFIFO);
        EXPECT_FALSE(QFileInfo::exists(path + QStringLiteral(".damaged")));
    }
}

// The folder path is a regular file, so no settings folder can be made. Two saves must give one
// "cannot be saved" message, the value must still be returned for the run, and the file's "x" must
// stay.
TEST(IniSettingsStore, AFailedSaveIsReportedOnceAndKeptForTheRun) {
    QTemporaryDir dir;
    const QString notAFolder = dir.filePath(QStringLiteral("file"));
    writeAll(notAFolder, "x");
    Store s(notAFolder);
    s.store.save(kApp, kSec, QStringLiteral("User"), QStringLiteral("ann"));
    s.store.save(kApp, kSec, QStringLiteral("Host"), QStringLiteral("as400"));
    EXPECT_EQ(s.store.get(kApp, kSec, QStringLiteral("User"), {}), QStringLiteral("ann"));
    ASSERT_EQ(s.problems.size(), 1);
    EXPECT_TRUE(s.problems[0].contains(QStringLiteral("cannot be saved")));
    EXPECT_EQ(readAll(notAFolder), QByteArray("x"));
}

// Two instances work on one file with interleaved saves. first must see the Host that second
// wrote, and a fresh instance must see every save merged.
TEST(IniSettingsStore, TwoRunsOnOneFileKeepEachOthersValues) {
    QTemporaryDir dir;
    Store first(dir.path());
    Store second(dir.path());
    first.store.save(kApp, kSec, QStringLiteral("User"), QStringLiteral("ann"));
    second.store.save(kApp, kSec, QStringLiteral("Host"), QStringLiteral("as400"));
    first.store.save(kApp, kSec, QStringLiteral("Auto connect"), QStringLiteral("True"));
    EXPECT_EQ(first.store.get(kApp, kSec, QStringLiteral("Host"), {}), QStringLiteral("as400"));
    // Removing with the key in upper case must still remove "User".
    first.store.remove(kApp, kSec, QStringLiteral("USER"));
    Store fresh(dir.path());
    EXPECT_EQ(fresh.store.get(kApp, kSec, QStringLiteral("User"), QStringLiteral("None")), QStringLiteral("None"));
    EXPECT_EQ(fresh.store.get(kApp, kSec, QStringLiteral("Host"), {}), QStringLiteral("as400"));
    EXPECT_EQ(fresh.store.get(kApp, kSec, QStringLiteral("Auto connect"), {}), QStringLiteral("True"));
}

// A full disk fails the save: the file on the disk stays whole, and the run
// keeps the value for itself.
TEST(IniSettingsStore, ASaveThatDoesNotFitLeavesTheFileAsItWas) {
    QTemporaryDir dir;
    Store s(dir.path());
    const QString path = s.store.fileName(kApp);
    s.store.save(kApp, kSec, QStringLiteral("URL"), QStringLiteral("as400.example"));
    const QByteArray before = readAll(path);
    ASSERT_FALSE(before.isEmpty());
    // The file size limit makes the writes fail as a full disk does.
    struct rlimit limit {};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &limit), 0);
    // The soft limit becomes half the file's size; the hard limit is kept so the old limit can be
    // set back.
    const struct rlimit small { rlim_t(before.size() / 2), limit.rlim_max };
    // With SIGXFSZ ignored, exceeding the limit makes the write fail with an error instead of
    // ending the process.
    const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
    s.store.save(kApp, kSec, QStringLiteral("User"), QStringLiteral("ann"));
    ::setrlimit(RLIMIT_FSIZE, &limit);
    std::signal(SIGXFSZ, oldHandler);
    // The file must keep its old bytes exactly after the failed save, and the run must still
    // return the new value.
    EXPECT_EQ(readAll(path), before);
    ASSERT_EQ(s.problems.size(), 1);
    EXPECT_TRUE(s.problems[0].contains(QStringLiteral("cannot be saved"))) << s.problems[0].toStdString();
    EXPECT_EQ(s.store.get(kApp, kSec, QStringLiteral("User"), {}), QStringLiteral("ann"));
    // Hidden files are listed too, so no temporary or partial file may remain beside the settings.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{QFileInfo(path).fileName()});
}

// A run that must leave the file as the user wrote it changes only the line
// of the key it saves (adds one where the key is new): comments, spacing,
// line ends, the byte order mark, the owner and the mode stay.
TEST(IniSettingsStore, ARunThatChangesLinesOnlyLeavesEveryOtherByte) {
    // The input has a byte-order mark, a comment, CRLF endings, blanks around '=' and an empty
    // line, and every one must survive the edit.
    const QByteArray file =
        "\xef\xbb\xbf; by hand\r\n"
        "[Settings]\r\n"
        "User = ann\r\n"
        "Password=\"old\"\r\n"
        "\r\n"
        "[Other]\r\n"
        "Host=as400\r\n";
    // In each case the expected bytes differ from the input only in the line touched. A changed
    // value keeps the file's "Password" spelling though saved as "PASSWORD", new lines are quoted
    // and end in CRLF, and a new section goes at the end.
    const struct {
        const char* what;
        const char* section;
        const char* key;
        const char* value;  // null: removed
        QByteArray after;
    } cases[] = {
        {"a value changed", "settings", "PASSWORD", "-None",
         "\xef\xbb\xbf; by hand\r\n[Settings]\r\nUser = ann\r\nPassword=\"-None\"\r\n\r\n[Other]\r\nHost=as400\r\n"},
        {"a key removed", "Settings", "Password", nullptr,
         "\xef\xbb\xbf; by hand\r\n[Settings]\r\nUser = ann\r\n\r\n[Other]\r\nHost=as400\r\n"},
        {"a new key", "Other", "Port", "449",
         "\xef\xbb\xbf; by hand\r\n[Settings]\r\nUser = "
         "ann\r\nPassword=\"old\"\r\n\r\n[Other]\r\nHost=as400\r\nPort=\"449\"\r\n"},
        {"a new section", "Third", "Key", "v",
         "\xef\xbb\xbf; by hand\r\n[Settings]\r\nUser = ann\r\nPassword=\"old\"\r\n\r\n[Other]\r\nHost=as400\r\n"
         "[Third]\r\nKey=\"v\"\r\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        QTemporaryDir dir;
        Store s(dir.path());
        s.store.changeLinesOnly();
        const QString path = s.store.fileName(kApp);
        writeAll(path, file);
        // The file is set to 0640 before the edit.
        ASSERT_EQ(::chmod(QFile::encodeName(path).constData(), 0640), 0);
        const QString value = c.value ? QString::fromLatin1(c.value) : QString();
        if (c.value)
            s.store.save(kApp, QString::fromLatin1(c.section), QString::fromLatin1(c.key), value);
        else
            s.store.remove(kApp, QString::fromLatin1(c.section), QString::fromLatin1(c.key));
        EXPECT_EQ(readAll(path), c.after);
        // Group read must stay and other read must stay off, so in this mode the mode is kept,
        // unlike the narrowing to 0600 in ordinary saves.
        EXPECT_EQ(QFileInfo(path).permissions() & (QFileDevice::ReadGroup | QFileDevice::ReadOther),
                  QFileDevice::ReadGroup);
        EXPECT_TRUE(s.problems.isEmpty()) << s.problems.join(u'\n').toStdString();
        EXPECT_EQ(s.store.get(kApp, QString::fromLatin1(c.section), QString::fromLatin1(c.key), QStringLiteral("None")),
                  c.value ? value : QStringLiteral("None"));
        EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{QFileInfo(path).fileName()});
    }
}
