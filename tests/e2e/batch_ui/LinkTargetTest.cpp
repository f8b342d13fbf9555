// A batch run that finds a link at the file it would write, as a run from
// cron (often as root) may in a folder that others write: another user's
// link, or one that names another user's file, is refused before the host is
// asked, for every destination, and link and file stay as they were; the
// user's own link is written through and stays a link.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>
#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>

#include "BatchHost.h"
#include "client/batch/BatchRun.h"
#include "client/connection/Connect.h"
#include "tests/support/core/TransferTestSupport.h"

namespace {
const QStringList kInvoiceReport = {QStringLiteral("FILE:INVOICE"), QStringLiteral("JOB:BILLING"),
                                    QStringLiteral("USER:SWUSER"), QStringLiteral("NBR:104211"),
                                    QStringLiteral("SEQ:1")};
const uid_t kOtherUser = 65534;

struct Target {
    const char* process;
    const char* key;      // of the settings file
    const char* name;     // the name it gives
    const char* written;  // the file the destination writes under it
    const char* addLine;  // a line that makes it add to the file, when it can
};
const Target kDestinations[] = {
    {"Text file", "Text file", "daily.txt", "daily.txt", nullptr},
    {"HTML document", "HTML file", "daily.html", "daily.html", "Add replace=False"},
    {"XML document", "XML file", "daily.xml", "daily.xml", nullptr},
    {"PDF document", "PDF file", "daily.pdf", "daily.pdf", nullptr},
    {"Microsoft Excel", "Excel file", "daily.xlsx", "daily.xlsx", nullptr},
    {"Microsoft Word", "Word file", "daily.doc", "daily.odt", nullptr},
};

bool downloadAsked(BatchHost& b) {
    for (const std::string& frame : b.host.jobFrames())
        if (frame.size() > 10 && frame[10] == 'W') return true;
    return false;
}
}  // namespace

TEST(LinkTarget, ALinkOfAnotherUserOrToAFileOfAnotherUserIsRefusedBeforeTheHostIsAsked) {
    if (::geteuid() != 0) GTEST_SKIP() << "files of another user need root";
    const struct {
        const char* what;
        bool linkTheirs, fileTheirs;
    } owners[] = {{"another user's file", false, true}, {"another user's link", true, false}};
    for (const Target& d : kDestinations) {
        for (const auto& o : owners) {
            for (const bool adds : {false, true}) {
                if (adds && !d.addLine && std::string(d.process) != "Text file") continue;
                SCOPED_TRACE(std::string(d.process) + ", " + o.what + (adds ? ", adding" : ""));
                BatchHost b;
                QTemporaryDir elsewhere;
                const QString file = elsewhere.filePath(QStringLiteral("theirs"));
                WriteFileBytes(file, "NOT YOURS\r\n");
                if (o.fileTheirs) {
                    ASSERT_EQ(::chown(QFile::encodeName(file).constData(), kOtherUser, kOtherUser), 0);
                }
                const QString link = QDir(b.outDir).filePath(QString::fromLatin1(d.written));
                ASSERT_TRUE(QFile::link(file, link));
                if (o.linkTheirs) {
                    ASSERT_EQ(::lchown(QFile::encodeName(link).constData(), kOtherUser, kOtherUser), 0);
                }
                QStringList lines{QString::fromLatin1(d.key) + QLatin1Char('=') +
                                  QDir(b.outDir).filePath(QString::fromLatin1(d.name))};
                if (adds && d.addLine) lines << QString::fromLatin1(d.addLine);
                if (adds && !d.addLine) b.remember("Add replace", QStringLiteral("False"));
                const RunResult r =
                    b.run(QStringList{QStringLiteral("SETS:") +
                                      b.settingsFile("l.spw", QString::fromLatin1(d.process), "QPRINT", lines)} +
                          kInvoiceReport);
                EXPECT_EQ(r.exitCode, kExitNotDelivered) << r.err.toStdString();
                EXPECT_TRUE(r.out.startsWith(QStringLiteral("FAILED"))) << r.out.toStdString();
                EXPECT_TRUE(r.err.contains(link + QStringLiteral(" is a link to a file of another user, not written")))
                    << r.err.toStdString();
                EXPECT_FALSE(downloadAsked(b));
                EXPECT_EQ(ReadFileBytes(file), "NOT YOURS\r\n");
                EXPECT_EQ(QFileInfo(link).symLinkTarget(), file);
                EXPECT_EQ(b.files(), QStringList{QString::fromLatin1(d.written)});
            }
        }
    }
}

TEST(LinkTarget, TheUsersOwnLinkIsWrittenThroughAndStaysALink) {
    for (const Target& d : kDestinations) {
        SCOPED_TRACE(d.process);
        BatchHost b;
        QTemporaryDir elsewhere;
        const QString file =
            elsewhere.filePath(QStringLiteral("kept.") + QFileInfo(QString::fromLatin1(d.written)).suffix());
        WriteFileBytes(file, "AN EARLIER REPORT\r\n");
        const QString link = QDir(b.outDir).filePath(QString::fromLatin1(d.written));
        ASSERT_TRUE(QFile::link(file, link));
        const RunResult r = b.run(QStringList{QStringLiteral("SETS:") +
                                              b.settingsFile("l.spw", QString::fromLatin1(d.process), "QPRINT",
                                                             {QString::fromLatin1(d.key) + QLatin1Char('=') +
                                                              QDir(b.outDir).filePath(QString::fromLatin1(d.name))})} +
                                  kInvoiceReport);
        EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
        EXPECT_TRUE(r.out.startsWith(QStringLiteral("written   ") + link)) << r.out.toStdString();
        EXPECT_TRUE(QFileInfo(link).isSymLink());
        EXPECT_EQ(QFileInfo(link).symLinkTarget(), file);
        EXPECT_GT(QFileInfo(file).size(), 100);
        EXPECT_EQ(QDir(elsewhere.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
                  QStringList{QFileInfo(file).fileName()});
    }
}

// Every link on the way counts, a folder's too: the user's own link that
// leads through another user's folder link, and a "Save Path" that is
// another user's link, are refused before the host is asked; the message
// names that link and nothing is written.
TEST(LinkTarget, ALinkOfAnotherUserOnTheWayToTheFileIsRefusedBeforeTheHostIsAsked) {
    if (::geteuid() != 0) GTEST_SKIP() << "files of another user need root";
    for (const Target& d : {kDestinations[0], kDestinations[4]}) {
        SCOPED_TRACE(d.process);
        BatchHost b;
        QTemporaryDir elsewhere;
        const QString real = QFileInfo(elsewhere.path()).canonicalFilePath();
        ASSERT_TRUE(QDir(real).mkdir(QStringLiteral("fake")));
        const QString file = real + QStringLiteral("/fake/") + QString::fromLatin1(d.written);
        WriteFileBytes(file, "AN EARLIER REPORT\r\n");
        const QString dl = real + QStringLiteral("/dl");
        ASSERT_TRUE(QFile::link(real + QStringLiteral("/fake"), dl));
        ASSERT_EQ(::lchown(QFile::encodeName(dl).constData(), kOtherUser, kOtherUser), 0);
        const QString link = QDir(b.outDir).filePath(QString::fromLatin1(d.written));
        ASSERT_TRUE(QFile::link(dl + QLatin1Char('/') + QString::fromLatin1(d.written), link));
        const RunResult r = b.run(QStringList{QStringLiteral("SETS:") +
                                              b.settingsFile("l.spw", QString::fromLatin1(d.process), "QPRINT",
                                                             {QString::fromLatin1(d.key) + QLatin1Char('=') +
                                                              QDir(b.outDir).filePath(QString::fromLatin1(d.name))})} +
                                  kInvoiceReport);
        EXPECT_EQ(r.exitCode, kExitNotDelivered) << r.err.toStdString();
        EXPECT_TRUE(r.out.startsWith(QStringLiteral("FAILED"))) << r.out.toStdString();
        EXPECT_TRUE(r.err.contains(dl + QStringLiteral(" is a link to a folder of another user, not written")))
            << r.err.toStdString();
        EXPECT_FALSE(downloadAsked(b));
        EXPECT_EQ(ReadFileBytes(file), "AN EARLIER REPORT\r\n");
        EXPECT_TRUE(QFileInfo(link).isSymLink());
        EXPECT_EQ(
            QDir(real + QStringLiteral("/fake")).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
            QStringList{QString::fromLatin1(d.written)});
    }

    SCOPED_TRACE("a Save Path that is another user's link");
    BatchHost b;
    QTemporaryDir elsewhere;
    const QString real = QFileInfo(elsewhere.path()).canonicalFilePath();
    WriteFileBytes(real + QStringLiteral("/theirs.txt"), "NOT YOURS\r\n");
    const QString savePath = QFileInfo(b.home.path()).canonicalFilePath() + QStringLiteral("/reports");
    ASSERT_TRUE(QFile::link(real, savePath));
    ASSERT_EQ(::lchown(QFile::encodeName(savePath).constData(), kOtherUser, kOtherUser), 0);
    b.remember("Save Path", savePath);
    const RunResult r = b.run(
        {QStringLiteral("SETS:") + b.settingsFile("s.spw", QStringLiteral("Text file")), QStringLiteral("FILE:*ALL")});
    EXPECT_EQ(r.exitCode, kExitNoSavePath) << r.err.toStdString();
    EXPECT_TRUE(r.err.contains(savePath + QStringLiteral(" is a link to a folder of another user, not written")))
        << r.err.toStdString();
    EXPECT_TRUE(b.host.listenerFrames().empty() && b.host.jobFrames().empty()) << "the host was asked";
    EXPECT_EQ(QDir(real).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
              QStringList{QStringLiteral("theirs.txt")});
    EXPECT_EQ(ReadFileBytes(real + QStringLiteral("/theirs.txt")), "NOT YOURS\r\n");
}

// The remembered-settings file as a link: a batch run writes nothing back to
// it; what it must remember (a saved password the host refused is cleared)
// goes through the link only where the link and its file are the user's own,
// and changes only that line: the file keeps its owner, its mode and every
// other byte. Where it could not be cleared, the message says so.
TEST(LinkTarget, ARememberedSettingsFileThatIsALinkIsWrittenOnlyWhereItIsTheUsersOwn) {
    if (::geteuid() != 0) GTEST_SKIP() << "files of another user need root";
    for (const bool theirs : {true, false}) {
        SCOPED_TRACE(theirs ? "another user's file" : "the user's own file");
        BatchHost b;
        const QString ini = QDir(b.home.path()).filePath(QStringLiteral("config/Tolvane/iSeries Spoolwright.ini"));
        QTemporaryDir elsewhere;
        const QString file = elsewhere.filePath(QStringLiteral("settings.ini"));
        // As the user wrote it: no header of ours, lines ended by CR LF, readable by the group.
        QByteArray handWritten = QByteArray(ReadFileBytes(ini).c_str());
        handWritten = handWritten.mid(handWritten.indexOf('\n') + 1).replace("\n", "\r\n");
        ASSERT_TRUE(QFile::remove(ini));
        WriteFileBytes(file, handWritten.toStdString());
        ASSERT_EQ(::chmod(QFile::encodeName(file).constData(), 0640), 0);
        const uid_t owner = theirs ? kOtherUser : ::geteuid();
        ASSERT_EQ(::chown(QFile::encodeName(file).constData(), owner, owner), 0);
        ASSERT_TRUE(QFile::link(file, ini));
        const QStringList args =
            QStringList{QStringLiteral("SETS:") + b.settingsFile("t.spw", QStringLiteral("Text file"))} +
            kInvoiceReport;

        const RunResult done = b.run(args);
        EXPECT_EQ(done.exitCode, 0) << done.err.toStdString();
        EXPECT_EQ(QByteArray(ReadFileBytes(file).c_str()), handWritten);

        b.host.faults().refuseSignOn = true;
        const RunResult refused = b.run(args);
        EXPECT_EQ(refused.exitCode, kExitSignOnCancelled) << refused.err.toStdString();
        EXPECT_TRUE(QFileInfo(ini).isSymLink());
        EXPECT_EQ(QFileInfo(ini).symLinkTarget(), file);
        const QByteArray after = ReadFileBytes(file).c_str();
        if (theirs) {
            EXPECT_EQ(after, handWritten);
            EXPECT_TRUE(refused.err.contains(ini + QStringLiteral(" is a link to a file of another user, not written")))
                << refused.err.toStdString();
            EXPECT_TRUE(refused.err.contains(QStringLiteral("The saved password could not be cleared")))
                << refused.err.toStdString();
            EXPECT_FALSE(refused.err.contains(QStringLiteral("has been cleared"))) << refused.err.toStdString();
        } else {
            // Only the saved password's line changed.
            QList<QByteArray> was = handWritten.split('\n'), is = after.split('\n');
            ASSERT_EQ(is.size(), was.size()) << after.constData();
            for (qsizetype i = 0; i < was.size(); ++i) {
                if (was[i].startsWith("century=")) {
                    EXPECT_NE(is[i], was[i]);
                    EXPECT_TRUE(is[i].startsWith("century=\"") && is[i].endsWith("\"\r"));
                } else {
                    EXPECT_EQ(is[i], was[i]);
                }
            }
            EXPECT_TRUE(refused.err.contains(QStringLiteral("The saved password has been cleared")))
                << refused.err.toStdString();
        }
        struct stat st {};
        ASSERT_EQ(::stat(QFile::encodeName(file).constData(), &st), 0);
        EXPECT_EQ(st.st_mode & 07777, mode_t(0640));
        EXPECT_EQ(st.st_uid, owner);
        EXPECT_EQ(QDir(elsewhere.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
                  QStringList{QStringLiteral("settings.ini")});
    }
}
