/*
 * Checks how the name of a downloaded report file is chosen. BuildPcFileName starts from "Spwrt",
 * from a batch name, or, when attributes are asked for and the "FullName" setting is exactly "1",
 * from AttributeName's join of the spool file's fields. It then numbers that name past the names
 * already taken; NextFreeName does that numbering on its own. Host-supplied parts are rewritten so
 * the name stays in its folder and is neither hidden nor read as an option. The WorkDirectory
 * tests check the per-user folder built from the "Save Path" and "User" settings, and which files
 * the report writer records as its own.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "client/connection/WorkDirectory.h"
#include "client/download/PcFileName.h"
#include "client/download/ReportFile.h"
#include "tests/support/core/CoreTestSupport.h"
#include "tests/support/core/TransferTestSupport.h"

namespace {
// Paths that answer every location with one folder, so ApplyWorkDirectoryRule's defaults land in
// the test's temporary folder; only tempPath adds a trailing slash, which is the form the "Save
// Path" check expects.
class FolderPaths : public Paths {
public:
    explicit FolderPaths(QString temp) : temp_(std::move(temp)) {}
    QString appPath() override { return temp_; }
    QString tempPath() override { return temp_ + QLatin1Char('/'); }
    QString configPath() override { return temp_; }
    QString systemPath() override { return temp_; }

private:
    QString temp_;
};

// The fixture wraps one CoreTestContext; name() calls BuildPcFileName with the context's services
// and download state, so settings stored with set() and batch names given to t.ctx.download both
// reach it.
class PcFileNameTest : public ::testing::Test {
protected:
    CoreTestContext t;
    // The temporary folder with a trailing slash, which is the form BuildPcFileName returns for
    // names that carry a directory.
    QString dir = t.dir.path() + QLatin1Char('/');
    // Taken at construction, before SetUp moves into the temporary folder, and restored in
    // TearDown so that later tests don't run inside a folder that no longer exists.
    QString saved = QDir::currentPath();
    // A name built with no directory is checked for collisions against the current directory, so
    // touching "Spwrt.txt" here is what moves the bare name on to a numbered one.
    void SetUp() override { QDir::setCurrent(t.dir.path()); }
    void TearDown() override { QDir::setCurrent(saved); }
    // An empty file is enough to make a name count as taken.
    void touch(const QString& name) { WriteFileBytes(t.dir.path() + QLatin1Char('/') + name, ""); }
    void set(const char* key, const char* value) {
        StoreSetting(t.ctx.services, QString::fromLatin1(key), QString::fromLatin1(value));
    }
    QString name(QString directory, bool attributes = true, const SpoolFileRow& row = SampleRow()) {
        return BuildPcFileName(t.ctx.services, t.ctx.download, directory, row, attributes);
    }
    // SampleRow's attribute name when no "Use ..." setting is on; TheChosenAttributeComesFirst
    // rearranges this default order.
    static constexpr const char* kLong = "QSYSPRT QPADEV0001 JSMITH 004711 0003 2024-01-31 14-05-09";
};
}  // namespace

// Without a directory the result is a bare name. With "Spwrt.txt" and "Spwrt001.txt" taken, the
// next free number is 002, and a directory of only blanks counts as none.
TEST_F(PcFileNameTest, ShortNumberedNames) {
    EXPECT_EQ(name(QString()), QStringLiteral("Spwrt.txt"));
    touch(QStringLiteral("Spwrt.txt"));
    touch(QStringLiteral("Spwrt001.txt"));
    EXPECT_EQ(name(QString()), QStringLiteral("Spwrt002.txt"));
    EXPECT_EQ(name(QStringLiteral("   ")), QStringLiteral("Spwrt002.txt"));

    // This overload takes the directory and the extension by reference. The directory comes back
    // with a trailing slash added and the extension as "txt". Given "pdf", the name is not
    // numbered, because no "Spwrt.pdf" exists yet.
    QString directory = t.dir.path();
    QString extension;
    EXPECT_EQ(BuildPcFileName(t.ctx.services, t.ctx.download, directory, SampleRow(), true, extension),
              dir + QStringLiteral("Spwrt002.txt"));
    EXPECT_EQ(directory, dir);
    EXPECT_EQ(extension, QStringLiteral("txt"));
    EXPECT_EQ(BuildPcFileName(t.ctx.services, t.ctx.download, dir, SampleRow(), true, QStringLiteral("pdf")),
              dir + QStringLiteral("Spwrt.pdf"));
}

// An attribute name needs both the "FullName" setting "1" and a true attributes argument. Its
// numbering follows the form of the result: " 001", with a space, when a directory is given, and
// "001" with none.
TEST_F(PcFileNameTest, AttributeNamesOnlyWhenAskedForAndAllowed) {
    EXPECT_EQ(name(dir), dir + QStringLiteral("Spwrt.txt"));  // "FullName" not set
    set("FullName", "0");
    EXPECT_EQ(name(dir), dir + QStringLiteral("Spwrt.txt"));
    set("FullName", "1");
    EXPECT_EQ(name(dir, false), dir + QStringLiteral("Spwrt.txt"));
    EXPECT_EQ(name(dir), dir + QString::fromLatin1(kLong) + QStringLiteral(".txt"));
    touch(QString::fromLatin1(kLong) + QStringLiteral(".txt"));
    EXPECT_EQ(name(dir), dir + QString::fromLatin1(kLong) + QStringLiteral(" 001.txt"));
    EXPECT_EQ(name(QString()), QString::fromLatin1(kLong) + QStringLiteral("001.txt"));
}

TEST_F(PcFileNameTest, SettingsCountOnlyAsTheyAreWritten) {
    // "FullName" must be "1" and a Use setting "True", exactly.
    for (const char* fullName : {" 1", "01", "True"}) {
        set("FullName", fullName);
        EXPECT_EQ(name(dir), dir + QStringLiteral("Spwrt.txt")) << fullName;
    }
    set("FullName", "1");
    set("Use job name", "true");
    set("Use user name", "TRUE ");
    // Neither "true" nor "TRUE " counts as "True", so the job name and the user name stay in
    // kLong's default places.
    EXPECT_EQ(name(dir), dir + QString::fromLatin1(kLong) + QStringLiteral(".txt"));
}

// Past 999 the counter grows to four digits instead of wrapping or stopping: with the bare name
// and 001 to 999 all taken, the next name is "Spwrt1000.txt".
TEST_F(PcFileNameTest, TheCounterGoesOnPastThreeDigits) {
    touch(QStringLiteral("Spwrt.txt"));
    for (int i = 1; i <= 999; ++i) touch(QStringLiteral("Spwrt%1.txt").arg(i, 3, 10, QLatin1Char('0')));
    EXPECT_EQ(name(dir), dir + QStringLiteral("Spwrt1000.txt"));
}

// Each Use setting moves its field to the front of the name. User data that is on but empty gives
// the same order as putting the job name first. With both job name and user name on, the user name
// comes first.
TEST_F(PcFileNameTest, TheChosenAttributeComesFirst) {
    set("FullName", "1");
    const struct {
        std::vector<const char*> on;
        const char* userData;
        QString expected;
    } cases[] = {
        {{"Use job name"}, "MONTHLY", QStringLiteral("QPADEV0001 QSYSPRT JSMITH 004711 0003 2024-01-31 14-05-09")},
        {{"Use job number"}, "MONTHLY", QStringLiteral("004711 QSYSPRT QPADEV0001 JSMITH 0003 2024-01-31 14-05-09")},
        {{"Use date and time"}, "MONTHLY", QStringLiteral("2024-01-31 14-05-09 JSMITH QSYSPRT QPADEV0001 004711 0003")},
        {{"Use user data"},
         "MONTHLY",
         QStringLiteral("MONTHLY QPADEV0001 QSYSPRT JSMITH 004711 0003 2024-01-31 14-05-09")},
        {{"Use user data"}, "", QStringLiteral("QPADEV0001 QSYSPRT JSMITH 004711 0003 2024-01-31 14-05-09")},
        {{"Use job name", "Use user name"},
         "MONTHLY",
         QStringLiteral("JSMITH QSYSPRT QPADEV0001 004711 0003 2024-01-31 14-05-09")},
    };
    // All five Use settings are set to "False" first, so one case's settings don't carry over into
    // the next.
    for (const auto& c : cases) {
        for (const char* key :
             {"Use job name", "Use job number", "Use user name", "Use date and time", "Use user data"})
            set(key, "False");
        for (const char* key : c.on) set(key, "True");
        SpoolFileRow::Fields f = SampleRowFields();
        f.userData = c.userData;
        EXPECT_EQ(AttributeName(t.ctx.services, SpoolFileRow::fromFields(f)), c.expected) << c.on.back();
    }
}

// Only the part of the job before its slash appears, for a ten-character job name as for a
// four-character one; every field the case doesn't set keeps its default.
TEST_F(PcFileNameTest, JobNamesAreCutAtTheirSlash) {
    set("FullName", "1");
    SpoolFileRow::Fields f;
    f.file = "QSYSPRT";
    f.job = "ABCDEFGHIJ/0001";
    EXPECT_TRUE(AttributeName(t.ctx.services, SpoolFileRow::fromFields(f))
                    .startsWith(QStringLiteral("QSYSPRT ABCDEFGHIJ   0001")));
    f.job = "QPRT/0001";
    EXPECT_TRUE(
        AttributeName(t.ctx.services, SpoolFileRow::fromFields(f)).startsWith(QStringLiteral("QSYSPRT QPRT   0001")));
}

// A batch name is trimmed and goes before the attribute name. When "FullName" is "0" it replaces
// "Spwrt" and is numbered the same way. It is used only when no directory is given, as the last
// call shows.
TEST_F(PcFileNameTest, TheBatchNameGoesFirst) {
    t.ctx.download.nameBatchFile(QStringLiteral(" MONTHLY "));
    set("FullName", "1");
    EXPECT_EQ(name(QString()), QStringLiteral("MONTHLY ") + QString::fromLatin1(kLong) + QStringLiteral(".txt"));
    set("FullName", "0");
    EXPECT_EQ(name(QString()), QStringLiteral("MONTHLY.txt"));
    touch(QStringLiteral("MONTHLY.txt"));
    EXPECT_EQ(name(QString()), QStringLiteral("MONTHLY001.txt"));
    EXPECT_EQ(name(dir), dir + QStringLiteral("Spwrt.txt"));
}

// Every field here holds a slash, backslash, colon, wildcard or "..". The expected name shows
// those separators, colons and wildcards turned into "_" and the file field ".." into "__". The
// result lies directly in the folder, and ReportFile::check accepts it without throwing.
TEST_F(PcFileNameTest, HostSuppliedPartsStayInsideTheFolder) {
    set("FullName", "1");
    SpoolFileRow::Fields f = SampleRowFields();
    f.file = "..";
    f.user = "a\\b:c";
    f.jobNumber = "00*?11";
    f.job = "../../x/0001";
    f.userData = "/etc/pass";
    set("Use user data", "True");
    const QString n = name(dir, true, SpoolFileRow::fromFields(f));
    EXPECT_EQ(QFileInfo(n).absolutePath(), QFileInfo(t.dir.path()).absoluteFilePath());
    EXPECT_EQ(n.toStdString(),
              (dir + QStringLiteral("_etc_pass __ __ a_b_c 00__11 .._x 2024-01-31 14-05-09.txt")).toStdString());
    EXPECT_NO_THROW(ReportFile::check(t.ctx, n, false));
}

// A leading "." or "-" in the file field or in the batch name becomes "_", while inner ones, as in
// "A.-B", are kept.
TEST_F(PcFileNameTest, NoNameIsHiddenOrReadAsAnOption) {
    // A leading "." hides the report from listings and globs; a leading "-"
    // makes a shell command take it for an option. Inner ones stay.
    const struct {
        const char* file;
        const char* batch;
        const char* fullName;
        QString expected;
    } cases[] = {
        {".profile", "", "1", QStringLiteral("_profile QPADEV0001 JSMITH 004711 0003 2024-01-31 14-05-09.txt")},
        {"-rf", "", "1", QStringLiteral("_rf QPADEV0001 JSMITH 004711 0003 2024-01-31 14-05-09.txt")},
        {"QSYSPRT", "-MONTHLY", "1",
         QStringLiteral("_MONTHLY QSYSPRT QPADEV0001 JSMITH 004711 0003 2024-01-31 14-05-09.txt")},
        {"QSYSPRT", ".MONTHLY", "0", QStringLiteral("_MONTHLY.txt")},
        {"A.-B", "", "1", QStringLiteral("A.-B QPADEV0001 JSMITH 004711 0003 2024-01-31 14-05-09.txt")},
    };
    for (const auto& c : cases) {
        set("FullName", c.fullName);
        t.ctx.download.nameBatchFile(QString::fromLatin1(c.batch));
        SpoolFileRow::Fields f = SampleRowFields();
        f.file = c.file;
        EXPECT_EQ(name(QString(), true, SpoolFileRow::fromFields(f)), c.expected) << c.file << c.batch;
        // Batch names apply only when no directory is given, so the check with dir is made just
        // for the cases that have no batch name.
        if (*c.batch == 0) {
            EXPECT_EQ(name(dir, true, SpoolFileRow::fromFields(f)), dir + c.expected) << c.file;
        }
    }
    // The series of a taken name goes on under the same safe name.
    touch(QStringLiteral("_MONTHLY.txt"));
    set("FullName", "0");
    t.ctx.download.nameBatchFile(QStringLiteral(".MONTHLY"));
    // With "_MONTHLY.txt" taken, ".MONTHLY" goes to "_MONTHLY001.txt", so collisions are checked
    // against the rewritten name.
    EXPECT_EQ(name(QString()), QStringLiteral("_MONTHLY001.txt"));
}

// ESC, DEL and tab become "_". The high byte 0x80 is kept as the code page's own character, which
// the expected name gives as the euro sign.
TEST_F(PcFileNameTest, ControlCharactersInHostPartsBecomeUnderscoresAndTheCodePagesOwnStay) {
    set("FullName", "1");
    SpoolFileRow::Fields f = SampleRowFields();
    f.userData =
        "a\x1b"
        "b\x7f"
        "c\t\x80";
    set("Use user data", "True");
    const QString n = name(dir, true, SpoolFileRow::fromFields(f));
    EXPECT_TRUE(QFileInfo(n).fileName().startsWith(QString::fromUtf8("a_b_c_\u20ac "))) << n.toStdString();
}

// A taken name gets "001" appended, and a name with a space gets " 001". Names in the taken set
// count as taken even when no file exists, so with "a b 001.txt" in the set, "a b.txt" goes on to
// 002.
TEST_F(PcFileNameTest, AFreeVariantOfATakenName) {
    touch(QStringLiteral("report.txt"));
    EXPECT_EQ(NextFreeName(dir + QStringLiteral("report.txt"), {}), dir + QStringLiteral("report001.txt"));
    // The set holds absolute paths, in the form QFileInfo gives them.
    QSet<QString> taken{QFileInfo(dir + QStringLiteral("a b 001.txt")).absoluteFilePath()};
    EXPECT_EQ(NextFreeName(dir + QStringLiteral("a b.txt"), taken), dir + QStringLiteral("a b 002.txt"));
    // A numbered name of a series goes on with the series.
    touch(QStringLiteral("Spwrt.txt"));
    touch(QStringLiteral("a b.txt"));
    const QSet<QString> written{QFileInfo(dir + QStringLiteral("Spwrt001.txt")).absoluteFilePath()};
    EXPECT_EQ(NextFreeName(dir + QStringLiteral("Spwrt001.txt"), written), dir + QStringLiteral("Spwrt002.txt"));
    EXPECT_EQ(NextFreeName(dir + QStringLiteral("a b 001.txt"), taken), dir + QStringLiteral("a b 002.txt"));
    // Digits of a name that starts no series are kept.
    touch(QStringLiteral("report2024.txt"));
    EXPECT_EQ(NextFreeName(dir + QStringLiteral("report2024.txt"), {}), dir + QStringLiteral("report2024001.txt"));
}

// With no "Save Path" stored, the rule stores the temp path and builds gWorkDir inside
// "<save>/Default". A "User" of "../JSMITH" becomes the folder ".._JSMITH" inside the save path.
// Each run of the rule applies owner-only permissions to the user's folder again.
TEST(WorkDirectory, BuiltFromSavePathAndUserPrivately) {
    CoreTestContext t;
    // Installed before the rule runs, so every default location the rule reads is the test's
    // folder.
    t.ctx.services.paths = std::make_unique<FolderPaths>(t.dir.path());
    ApplyWorkDirectoryRule(t.ctx.services, t.ctx.connection);
    EXPECT_EQ(t.setting(QStringLiteral("Save Path")), t.dir.path() + QLatin1Char('/'));
    // The user's folder, and the run's own in it.
    const QString users = QFileInfo(t.ctx.connection.gWorkDir).path();
    EXPECT_EQ(users, t.dir.path() + QStringLiteral("/Default"));
    // Nothing for the group or for others.
    for (const QString& folder : {users, t.ctx.connection.gWorkDir}) {
        const auto perms = QFileInfo(folder).permissions();
        EXPECT_TRUE(perms & QFileDevice::WriteOwner);
        EXPECT_EQ(perms & (QFileDevice::ReadGroup | QFileDevice::WriteGroup | QFileDevice::ExeGroup |
                           QFileDevice::ReadOther | QFileDevice::WriteOther | QFileDevice::ExeOther),
                  QFileDevice::Permissions());
    }

    StoreSetting(t.ctx.services, QStringLiteral("Save Path"), t.dir.path());
    StoreSetting(t.ctx.services, QStringLiteral("User"), QStringLiteral("../JSMITH"));
    ApplyWorkDirectoryRule(t.ctx.services, t.ctx.connection);
    const QString jsmith = QFileInfo(t.ctx.connection.gWorkDir).path();
    EXPECT_EQ(jsmith, t.dir.path() + QStringLiteral("/.._JSMITH"));
    EXPECT_TRUE(QFileInfo(t.ctx.connection.gWorkDir).isDir());

    // A folder left open to others by an earlier run is closed again.
    QFile::setPermissions(jsmith, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner |
                                      QFileDevice::ReadOther | QFileDevice::ExeOther);
    ApplyWorkDirectoryRule(t.ctx.services, t.ctx.connection);
    EXPECT_FALSE(QFileInfo(jsmith).permissions() & (QFileDevice::ReadOther | QFileDevice::ExeOther));
}

// ReportFile adds a file to createdFiles only when open() made it. The second file already existed
// and was opened with true, so it is not listed.
TEST(WorkDirectory, TheWriterNotesOnlyTheFilesItCreates) {
    CoreTestContext t;
    const QString mine = t.dir.path() + QStringLiteral("/Spwrt.txt");
    const QString users = t.dir.path() + QStringLiteral("/notes.txt");
    WriteFileBytes(users, "keep");
    ReportFile f;
    f.open(t.ctx, mine, false);
    f.commit();
    ReportFile g;
    g.open(t.ctx, users, true);  // appended to, not created
    g.commit();
    EXPECT_TRUE(t.ctx.connection.createdFiles().contains(mine));
    EXPECT_FALSE(t.ctx.connection.createdFiles().contains(users));
}
