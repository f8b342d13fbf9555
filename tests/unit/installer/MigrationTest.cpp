// Taking over an older client version over a temporary drive: its values,
// hosts list, files, folder and menu groups.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include "installer/Migration.h"
#include "platform/IniSettingsStore.h"
#include "tests/doubles/MemorySettingsStore.h"

using namespace hostprep;

namespace {
// These are the application names under which the store keeps the older and the current version's
// values; kS is the section that both use.
const QString kOld = "AS400 Spoolwright 7";
const QString kNew = "AS400 Spoolwright";
const QString kS = "Settings";

// A store that refuses to keep one name, as a store whose file cannot be written.
class RefusingStore : public MemorySettingsStore {
public:
    // This names the key whose saves are dropped; it is empty by default, so no key is refused.
    QString refused;
    // Counts dropped saves; migrate hands Migration::run a reader of this count so it can tell
    // that a write did not take.
    int problems = 0;
    void save(const QString& app, const QString& section, const QString& key, const QString& value) override {
        // The save is dropped without an error, so only the counter shows that the value was not
        // kept.
        if (key == refused) {
            ++problems;
            return;
        }
        MemorySettingsStore::save(app, section, key, value);
    }
};

// Each test gets its own temporary folder with a fake system drive and the current installation
// folder; LegacyLayout::under derives the old program folder and the menu group folders from these
// two paths.
struct MigrationFixture : ::testing::Test {
    QTemporaryDir dir;
    // Members are initialised in declaration order, so dir must come first, because drive,
    // installer and layout are all built from its path.
    QString drive = dir.filePath("drive_c");
    QString installer = dir.filePath("app");
    LegacyLayout layout = LegacyLayout::under(drive, installer);
    RefusingStore store;

    // Only the installation folder exists at the start; the drive's folders appear as files are
    // written into them.
    void SetUp() override { QDir().mkpath(installer); }

    // Missing parent folders are created first, so any path under the test folder can be written
    // directly.
    static void write(const QString& path, const QByteArray& bytes) {
        QDir().mkpath(QFileInfo(path).path());
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }
    static QByteArray read(const QString& path) {
        QFile f(path);
        // A missing or unreadable file reads as "<missing>", so a comparison fails visibly instead
        // of matching empty contents.
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
    }
    QString old(const QString& name = {}) const { return QDir(layout.oldProgramDir).filePath(name); }
    // The older version as its setup left it.
    void installOldVersion() {
        // Writes every file the migration lists for the old program and its documents, each with
        // its own contents.
        for (const QString& f : Migration::programFiles() + Migration::documentFiles())
            write(old(f), "old " + f.toUtf8());
        // The old hosts list has no final line end, and the takeover test relies on that.
        write(old("SpwHosts.ini"), "[Spoolwright Hosts]\r\nHost0=AS400A\r\nHost1=10.1.2.3");
        for (const QString& g : layout.menuGroups) {
            write(QDir(g).filePath("Swdesk.lnk"), "shortcut");
            // Each group also gets a shortcut with an upper-case extension; both are gone after
            // the takeover, so extensions are matched without regard to case.
            write(QDir(g).filePath("Readme.LNK"), "shortcut");
        }
    }
    MigrationReport migrate() {
        // The lambda lets the run read how many saves the store has dropped so far.
        return Migration::run(store, layout, [this] { return store.problems; });
    }
    // Every file and folder under the test's folder, with contents.
    QStringList tree() const {
        // Lists every entry, hidden and system ones included, sorted by name and with each regular
        // file's contents, so comparing two listings catches any change the run made.
        QStringList out;
        QDir root(dir.path());
        std::function<void(const QString&)> walk = [&](const QString& d) {
            for (const QFileInfo& fi : QDir(d).entryInfoList(
                     QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System, QDir::Name)) {
                out << root.relativeFilePath(fi.filePath()) + (fi.isSymLink() ? " -> link" : "") +
                           (fi.isFile() && !fi.isSymLink() ? " = " + QString::fromUtf8(read(fi.filePath())) : "");
                // Links are marked with "-> link" but are never entered or read.
                if (fi.isDir() && !fi.isSymLink()) walk(fi.filePath());
            }
        };
        walk(root.path());
        return out;
    }
};
}  // namespace

TEST_F(MigrationFixture, NoOlderVersionChangesNothing) {
    // A current hosts list, another program's file and a current value exist, but there is no old
    // program folder, so the run must leave all of them as they were.
    write(QDir(installer).filePath("SpwHosts.ini"), "[Spoolwright Hosts]\r\nHost0=MINE\r\n");
    write(dir.filePath("drive_c/Program Files/Other/swdesk.exe"), "someone else's");
    store.save(kNew, kS, "URL", "kept");
    const QStringList before = tree();
    const MigrationReport r = migrate();
    EXPECT_EQ(tree(), before);
    EXPECT_TRUE(r.movedKeys.isEmpty());
    EXPECT_TRUE(r.removed.isEmpty());
    EXPECT_FALSE(r.hostsListTaken);
    EXPECT_EQ(store.get(kNew, kS, "URL", "None"), "kept");
}

TEST_F(MigrationFixture, ValuesMoveInOrderExceptTheUnsetMark) {
    store.save(kOld, kS, "Add replace", "Y");
    // Only the exact spelling "None" counts as unset; "none" in URL7 moves as an ordinary value.
    store.save(kOld, kS, "URL", "None");   // "not set": stays
    store.save(kOld, kS, "URL7", "none");  // a value after all
    store.save(kOld, kS, "Wrksplf", "  blanks kept  ");
    // Only the 38 names from settingNames move; any other key stays under the old name.
    store.save(kOld, kS, "URL8", "not one of the 38");
    store.save(kNew, kS, "Add replace", "N");  // overwritten by the old one
    const MigrationReport r = migrate();
    EXPECT_EQ(r.movedKeys, (QStringList{"Add replace", "URL7", "Wrksplf"}));
    EXPECT_TRUE(r.failedKeys.isEmpty());
    // A current value that already exists is overwritten, moved keys leave the old section, and
    // leading and trailing blanks survive the move.
    EXPECT_EQ(store.get(kNew, kS, "Add replace", "-"), "Y");
    EXPECT_EQ(store.get(kNew, kS, "URL7", "-"), "none");
    EXPECT_EQ(store.get(kNew, kS, "Wrksplf", "-"), "  blanks kept  ");
    EXPECT_FALSE(store.contains(kOld, kS, "Add replace"));
    EXPECT_FALSE(store.contains(kOld, kS, "URL7"));
    EXPECT_EQ(store.get(kOld, kS, "URL", "-"), "None");
    EXPECT_FALSE(store.contains(kNew, kS, "URL"));
    EXPECT_EQ(store.get(kOld, kS, "URL8", "-"), "not one of the 38");
    EXPECT_EQ(Migration::settingNames().size(), 38);
}

TEST_F(MigrationFixture, AValueThatCannotBeWrittenStaysAndTheOthersStillMove) {
    store.save(kOld, kS, "From", "A");
    store.save(kOld, kS, "Library", "SPWLIB");
    store.save(kOld, kS, "Outq", "PRT01");
    // The refusal is set after the old values are saved, so only the run's write of Library under
    // the new name is dropped.
    store.refused = "Library";
    const MigrationReport r = migrate();
    EXPECT_EQ(r.failedKeys, QStringList{"Library"});
    // A failed key is neither reported as moved nor deleted from the old section, and the run
    // carries on with the rest.
    EXPECT_EQ(r.movedKeys, (QStringList{"From", "Outq"}));
    EXPECT_EQ(store.get(kOld, kS, "Library", "-"), "SPWLIB");
}

TEST_F(MigrationFixture, OldInstallIsTakenOverAndRemoved) {
    installOldVersion();
    // A current hosts list already exists; the old list replaces it and the current one is kept as
    // a backup.
    write(QDir(installer).filePath("SpwHosts.ini"), "[Spoolwright Hosts]\r\nHost0=CURRENT\r\n");
    const MigrationReport r = migrate();
    // The hosts list had no final line end; each line now ends in CR LF.
    EXPECT_EQ(read(QDir(installer).filePath("SpwHosts.ini")),
              "[Spoolwright Hosts]\r\nHost0=AS400A\r\nHost1=10.1.2.3\r\n");
    EXPECT_EQ(read(QDir(installer).filePath("SpwHosts.ini.bak")), "[Spoolwright Hosts]\r\nHost0=CURRENT\r\n");
    EXPECT_TRUE(r.hostsListTaken);
    EXPECT_FALSE(QFileInfo::exists(layout.oldProgramDir));
    for (const QString& g : layout.menuGroups) EXPECT_FALSE(QFileInfo::exists(g)) << g.toStdString();
    // Only the old program folder and the menu groups go; their parent folders stay and nothing
    // else is created.
    EXPECT_EQ(tree(),
              (QStringList{"app", "app/SpwHosts.ini = [Spoolwright Hosts]\r\nHost0=AS400A\r\nHost1=10.1.2.3\r\n",
                           "app/SpwHosts.ini.bak = [Spoolwright Hosts]\r\nHost0=CURRENT\r\n", "drive_c",
                           "drive_c/Program Files", "drive_c/WinNT", "drive_c/WinNT/Start Menu",
                           "drive_c/WinNT/Start Menu/Programs", "drive_c/Windows", "drive_c/Windows/Start Menu",
                           "drive_c/Windows/Start Menu/Programs"}));

    // A second start finds nothing left to do.
    const QStringList after = tree();
    // With the old folder gone, the second run has nothing to take or remove and leaves the list
    // and its backup as they are.
    const MigrationReport again = migrate();
    EXPECT_TRUE(again.removed.isEmpty());
    EXPECT_FALSE(again.hostsListTaken);
    EXPECT_EQ(tree(), after);
}

TEST_F(MigrationFixture, AnEarlierBackupOfTheHostsListSurvives) {
    installOldVersion();
    write(QDir(installer).filePath("SpwHosts.ini"), "[Spoolwright Hosts]\r\nHost0=CURRENT\r\n");
    // An earlier backup already uses the backup name, so the run must keep it and put the new
    // backup under another name in the same folder, reported as hostsListBackup.
    write(QDir(installer).filePath("SpwHosts.ini.bak"), "[Spoolwright Hosts]\r\nHost0=EARLIER\r\n");
    const MigrationReport r = migrate();
    EXPECT_TRUE(r.hostsListTaken);
    EXPECT_EQ(read(QDir(installer).filePath("SpwHosts.ini.bak")), "[Spoolwright Hosts]\r\nHost0=EARLIER\r\n");
    EXPECT_EQ(read(r.hostsListBackup), "[Spoolwright Hosts]\r\nHost0=CURRENT\r\n");
    EXPECT_EQ(QFileInfo(r.hostsListBackup).path(), installer);
}

TEST_F(MigrationFixture, OnlyTheListedFilesAndShortcutsGo) {
    struct Case {
        const char* name;
        // Each case adds something to a fresh old install and lists the paths, relative to the
        // test folder, that must survive the run.
        std::function<void(MigrationFixture&)> arrange;
        QStringList survivors;  // relative to the test folder
        bool oldFolderStays;
    };
    const std::vector<Case> cases = {
        {"a user's own file keeps the old folder",
         [](MigrationFixture& f) { write(f.old("my report.txt"), "mine"); },
         {"drive_c/Program Files/AS400 Spoolwright 7/my report.txt"},
         true},
        {"a folder inside it stays too",
         [](MigrationFixture& f) { write(f.old("Reports/jan.txt"), "mine"); },
         {"drive_c/Program Files/AS400 Spoolwright 7/Reports/jan.txt"},
         true},
        {"a listed name that is a link is not followed or removed",
         [](MigrationFixture& f) {
             write(f.dir.filePath("elsewhere/readme.txt"), "elsewhere");
             // The listed readme.txt is replaced by a link to a file outside the old folder;
             // neither the link nor its target may go, and the remaining link keeps the folder.
             QFile::remove(f.old("readme.txt"));
             QFile::link(f.dir.filePath("elsewhere/readme.txt"), f.old("readme.txt"));
         },
         {"elsewhere/readme.txt", "drive_c/Program Files/AS400 Spoolwright 7/readme.txt"},
         true},
        {"the menu group keeps what is no shortcut",
         [](MigrationFixture& f) { write(QDir(f.layout.menuGroups[0]).filePath("notes.txt"), "mine"); },
         {"drive_c/Windows/Start Menu/Programs/AS400 Spoolwright 7/notes.txt"},
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts from a fresh drive with no outside file, since the previous case's run
        // left different things behind.
        QDir(drive).removeRecursively();
        QDir(dir.filePath("elsewhere")).removeRecursively();
        installOldVersion();
        c.arrange(*this);
        migrate();
        for (const QString& s : c.survivors) {
            const QFileInfo fi(dir.filePath(s));
            // A link counts as surviving even if exists(), which follows it, finds no target.
            EXPECT_TRUE(fi.exists() || fi.isSymLink()) << s.toStdString();
        }
        // The first three cases leave something unlisted inside the program folder, so the folder
        // stays; a file left in a menu group does not keep the program folder.
        EXPECT_EQ(QFileInfo::exists(layout.oldProgramDir), c.oldFolderStays);
        // Every listed file is gone all the same, unless it was a link.
        for (const QString& f : Migration::programFiles() + Migration::documentFiles()) {
            if (QFileInfo(old(f)).isSymLink()) continue;
            EXPECT_FALSE(QFileInfo::exists(old(f))) << f.toStdString();
        }
    }
}

TEST_F(MigrationFixture, OldFolderThatIsALinkOrHoldsNoOldProgramIsUntouched) {
    struct Case {
        const char* name;
        bool link;
    };
    // In both cases the folder holds the document files and a hosts list; only the link case also
    // has the program file, and that is reached solely through the link.
    for (const Case c : {Case{"link to another folder", true}, Case{"folder without the old program", false}}) {
        SCOPED_TRACE(c.name);
        QDir(drive).removeRecursively();
        QDir(dir.filePath("real")).removeRecursively();
        const QString real = dir.filePath("real");
        for (const QString& f : Migration::documentFiles() + QStringList{"SpwHosts.ini"})
            write(QDir(real).filePath(f), "x");
        if (c.link) {
            write(QDir(real).filePath("swdesk.exe"), "x");
            QDir().mkpath(QFileInfo(layout.oldProgramDir).path());
            // The old folder's own path is a link here, so the run must not follow it into real.
            ASSERT_TRUE(QFile::link(real, layout.oldProgramDir));
        } else {
            QDir().rename(real, layout.oldProgramDir);
        }
        const QStringList before = tree();
        const MigrationReport r = migrate();
        EXPECT_EQ(tree(), before);
        EXPECT_FALSE(r.hostsListTaken);
        // The hosts list is not taken in either case, so no current list appears.
        EXPECT_FALSE(QFileInfo::exists(QDir(installer).filePath("SpwHosts.ini")));
    }
}

// The settings the values would move to cannot be read (a folder or a pipe at
// their name): the store would keep what it is given only for this run, so
// nothing moves and the older settings stay whole on the disk.
TEST_F(MigrationFixture, NewerSettingsThatCannotBeReadStopItBeforeAnythingIsTouched) {
    // These are the values the old store would hand over if the move went ahead.
    const QByteArray oldBytes = "[Settings]\r\nOutq=\"PRT01\"\r\nUser=\"ann\"\r\nURL=\"AS400A\"\r\n";
    for (const bool pipe : {false, true}) {
        SCOPED_TRACE(pipe ? "a pipe" : "a folder");
        QTemporaryDir config;
        int problems = 0;
        // The callback counts each problem the ini store reports, and the run reads that count
        // through its last argument.
        IniSettingsStore ini(config.path(), [&](const QString&) { ++problems; });
        const QString oldFile = ini.fileName(kOld);
        write(oldFile, oldBytes);
        const QByteArray newFile = QFile::encodeName(ini.fileName(kNew));
        // A folder or a FIFO occupies the new settings file's name, so that name can be neither
        // read nor written as a file; both calls return 0 on success.
        ASSERT_EQ(pipe ? ::mkfifo(newFile.constData(), 0600) : ::mkdir(newFile.constData(), 0700), 0);
        installOldVersion();
        const QStringList before = tree();

        const MigrationReport r = Migration::run(ini, layout, [&] { return problems; });
        EXPECT_TRUE(r.movedKeys.isEmpty()) << r.movedKeys.join(u',').toStdString();
        EXPECT_TRUE(r.removed.isEmpty());
        // The report names the new file with native separators.
        EXPECT_TRUE(r.unwritable.contains(QDir::toNativeSeparators(ini.fileName(kNew)))) << r.unwritable.toStdString();
        EXPECT_EQ(tree(), before);
        EXPECT_EQ(read(oldFile), oldBytes);
        // A fresh store rereads the old file from disk, which shows the values survived there and
        // not only in the first store's memory.
        IniSettingsStore fresh(config.path(), [](const QString&) {});
        EXPECT_EQ(fresh.get(kOld, kS, "User", "None"), "ann");
        EXPECT_EQ(fresh.get(kOld, kS, "URL", "None"), "AS400A");
    }
}

// Older settings that cannot be read (a damaged file, one the user may not
// read, a pipe that would wait for ever) stop the migration before it touches
// anything: the file is not set aside, no value moves and the old program's
// files stay for a later start.
TEST_F(MigrationFixture, OlderSettingsThatCannotBeReadStopItBeforeAnythingIsTouched) {
    // The three cases are an old file with an unterminated quote, one without read permission, and
    // a FIFO that a read would block on.
    const struct {
        const char* what;
        QByteArray bytes;
        bool unreadable;
        bool pipe;
    } cases[] = {{"a damaged file", "[Settings]\nOutq=\"PRT01\nUser=\"ann\"\n", false, false},
                 {"a file the user may not read", "[Settings]\nOutq=\"PRT01\"\n", true, false},
                 {"a pipe", {}, false, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        QTemporaryDir config;
        IniSettingsStore ini(config.path());
        const QString file = ini.fileName(kOld);
        if (c.pipe)
            ASSERT_EQ(::mkfifo(QFile::encodeName(file).constData(), 0600), 0);
        else
            write(file, c.bytes);
        // Only write permission is left, so an ordinary user cannot open the file.
        if (c.unreadable) QFile::setPermissions(file, QFileDevice::WriteOwner);
        // A user who can open the file anyway, such as a superuser, cannot exercise this case, so
        // it is skipped.
        if (c.unreadable && QFile(file).open(QIODevice::ReadOnly)) continue;  // a user who reads every file
        installOldVersion();
        const QStringList before = tree();

        const MigrationReport r = Migration::run(ini, layout);
        EXPECT_TRUE(r.unreadable.contains(QDir::toNativeSeparators(file))) << r.unreadable.toStdString();
        EXPECT_TRUE(r.movedKeys.isEmpty());
        EXPECT_TRUE(r.removed.isEmpty());
        EXPECT_EQ(tree(), before);
        // The config folder still holds only the old file, so the run neither renamed it aside nor
        // created the new one.
        EXPECT_EQ(QDir(config.path()).entryList(QDir::Files | QDir::Hidden | QDir::System),
                  QStringList{QFileInfo(file).fileName()})
            << "the file is not set aside and nothing new is written";
        if (c.pipe) continue;  // still a pipe: the listing above shows it where it was
        // Read permission is given back so the file's bytes can be compared with what was written.
        QFile::setPermissions(file, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        EXPECT_EQ(read(file), c.bytes);
    }
}
