// The automated e-mail options and their text files.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPlainTextEdit>

#include "client/delivery/EmailCommon.h"
#include "client/delivery/EmailTextFiles.h"
#include "client/delivery/ui/frmEdit.h"
#include "tests/support/TestSupport.h"
#include "tests/support/core/TransferTestSupport.h"

namespace {
// Reads the named file in the given folder whole, so the expectations compare its exact bytes, CR
// LF line ends included.
std::string fileIn(const QString& dir, const char* name) {
    return ReadFileBytes(QDir(dir).filePath(QString::fromLatin1(name)));
}
}  // namespace

// Each case gives what is typed, the exact bytes each file must hold, and the message the run
// keeps. Trailing line ends collapse to one CR LF: typing "Text\n\n\n" writes "Text\r\n", while
// the kept message carries no final line end at all. An empty subject or message still writes a
// lone CR LF.
TEST(EmailOptions, SubjectAndMessageAreSavedAsCrLfLinesAndComeBackAsTyped) {
    ensureApplication();
    const struct {
        const char* subject;
        const char* message;
        const char* subjectFile;
        const char* messageFile;
        const char* keptMessage;
    } cases[] = {
        {"Monthly sales", "Line one\nLine two", "Monthly sales\r\n", "Line one\r\nLine two\r\n",
         "Line one\r\nLine two"},
        {"Sales\r\n\r\n", "Text\n\n\n", "Sales\r\n", "Text\r\n", "Text"},
        {"", "", "\r\n", "\r\n", ""},
        {"100% ^ {x}", "a & b < c", "100% ^ {x}\r\n", "a & b < c\r\n", "a & b < c"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.subject);
        // A fresh context for each case, so files written by an earlier case can never be read
        // back by a later one.
        TestContext t;
        frmEdit dlg(t.ctx.run.services, Email(t.ctx.run));
        dlg.Form_Load();
        dlg.txtSubject->setText(QString::fromLatin1(c.subject));
        dlg.txtEdit->setPlainText(QString::fromLatin1(c.message));
        ASSERT_TRUE(dlg.cmdOK_Click());
        EXPECT_EQ(fileIn(t.paths->configPath(), "emailsub.txt"), c.subjectFile);
        EXPECT_EQ(fileIn(t.paths->configPath(), "emailmsg.txt"), c.messageFile);
        EXPECT_EQ(Email(t.ctx.run).gEmailMessage, QString::fromLatin1(c.keptMessage));
        // A second dialog reads the files back. Its subject equals the typed one with line ends
        // stripped, and a second OK must rewrite the very same bytes, so a save followed by a load
        // and another save is stable.
        frmEdit again(t.ctx.run.services, Email(t.ctx.run));
        again.Form_Load();
        EXPECT_EQ(again.txtSubject->text(), EmailTextFiles::stripLineEnds(QString::fromLatin1(c.subject)));
        ASSERT_TRUE(again.cmdOK_Click());  // unchanged by a second OK
        EXPECT_EQ(fileIn(t.paths->configPath(), "emailsub.txt"), c.subjectFile);
        EXPECT_EQ(fileIn(t.paths->configPath(), "emailmsg.txt"), c.messageFile);
    }
}

TEST(EmailOptions, ReadFromTheProgramFolderWhenTheUserHasNone) {
    ensureApplication();
    TestContext t;
    // Only the program folder is made, so the user's folder has no text files and the dialog has
    // to read the program's own ones.
    QDir().mkpath(t.paths->appPath());
    WriteFileBytes(QDir(t.paths->appPath()).filePath(QStringLiteral("emailsub.txt")), "Shipped subject\r\n");
    WriteFileBytes(QDir(t.paths->appPath()).filePath(QStringLiteral("emailmsg.txt")), "Shipped\r\nmessage\r\n");
    frmEdit dlg(t.ctx.run.services, Email(t.ctx.run));
    dlg.Form_Load();
    EXPECT_EQ(dlg.txtSubject->text(), QStringLiteral("Shipped subject"));
    // The CR LF ends of the message file come back as plain newlines in the editor.
    EXPECT_EQ(dlg.txtEdit->toPlainText(), QStringLiteral("Shipped\nmessage\n"));
    dlg.txtSubject->setText(QStringLiteral("Mine"));
    ASSERT_TRUE(dlg.cmdOK_Click());
    EXPECT_EQ(fileIn(t.paths->configPath(), "emailsub.txt"), "Mine\r\n");
    EXPECT_EQ(fileIn(t.paths->appPath(), "emailsub.txt"), "Shipped subject\r\n");  // the program's own stays
    saveScreenshot(dlg, QStringLiteral("frmEdit.png"));
}

// A text file of the user's that is no plain file (a pipe would wait for a
// writer, a device never ends) is passed over like a missing one: the
// dialog opens at once with the program's own texts, and it stays as it was.
TEST(EmailOptions, AUsersTextFileThatIsNoPlainFileIsPassedOver) {
    ensureApplication();
    const struct {
        const char* what;
        const char* linkTo;  // nullptr: a pipe at the name itself
    } cases[] = {{"a pipe", nullptr}, {"a link to a device", "/dev/zero"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TestContext t;
        QDir().mkpath(t.paths->appPath());
        QDir().mkpath(t.paths->configPath());
        WriteFileBytes(QDir(t.paths->appPath()).filePath(QStringLiteral("emailsub.txt")), "Shipped subject\r\n");
        WriteFileBytes(QDir(t.paths->appPath()).filePath(QStringLiteral("emailmsg.txt")), "Shipped\r\n");
        // Each of the two names in the user's folder becomes either a link to the device or a
        // pipe. The check against 0 stops the case if the file system refuses to make one.
        for (const char* name : {"emailsub.txt", "emailmsg.txt"}) {
            const QByteArray p = QFile::encodeName(QDir(t.paths->configPath()).filePath(QString::fromLatin1(name)));
            ASSERT_EQ(c.linkTo ? ::symlink(c.linkTo, p.constData()) : ::mkfifo(p.constData(), 0600), 0);
        }
        frmEdit dlg(t.ctx.run.services, Email(t.ctx.run));
        dlg.Form_Load();
        EXPECT_EQ(dlg.txtSubject->text(), QStringLiteral("Shipped subject"));
        EXPECT_EQ(dlg.txtEdit->toPlainText(), QStringLiteral("Shipped\n"));
        struct stat st {};
        // lstat rather than stat, so the entry itself is examined and not the device it points at.
        // Its type must still be a link or a pipe, showing that loading left the user's entry as
        // it was.
        ASSERT_EQ(::lstat(QFile::encodeName(EmailTextFiles::subjectFile(t.ctx.run.services)).constData(), &st), 0);
        EXPECT_EQ(st.st_mode & S_IFMT, c.linkTo ? S_IFLNK : S_IFIFO);
    }
}

TEST(EmailOptions, CancelAfterOkKeepsTheFilesButNotTheRunsTexts) {
    ensureApplication();
    TestContext t;
    frmEdit dlg(t.ctx.run.services, Email(t.ctx.run));
    dlg.Form_Load();
    dlg.txtSubject->setText(QStringLiteral("Kept"));
    // An emptied company name is saved too, and the next dialog must show it empty.
    dlg.txtCompanyName->setText(QString());
    ASSERT_TRUE(dlg.cmdOK_Click());
    EXPECT_EQ(t.setting(QStringLiteral("Company name")), QString());  // empty, not "None"
    frmEdit again(t.ctx.run.services, Email(t.ctx.run));
    again.Form_Load();
    EXPECT_TRUE(again.txtCompanyName->text().isEmpty());
    // Cancelling the second dialog empties the subject and message held for the run. The file
    // written by the first OK still stays.
    again.cmdCancel_Click();
    EXPECT_TRUE(Email(t.ctx.run).gEmailSubject.isEmpty());
    EXPECT_TRUE(Email(t.ctx.run).gEmailMessage.isEmpty());
    EXPECT_EQ(fileIn(t.paths->configPath(), "emailsub.txt"), "Kept\r\n");
}

TEST(EmailOptions, FailedWriteIsReportedTheDialogStaysAndEarlierFilesSurvive) {
    ensureApplication();
    TestContext t;
    QDir().mkpath(t.paths->configPath());
    WriteFileBytes(QDir(t.paths->configPath()).filePath(QStringLiteral("emailmsg.txt")), "old message\r\n");
    // A folder in the subject file's place: no file can be written there.
    QDir().mkpath(QDir(t.paths->configPath()).filePath(QStringLiteral("emailsub.txt")));
    frmEdit dlg(t.ctx.run.services, Email(t.ctx.run));
    dlg.Form_Load();
    dlg.txtSubject->setText(QStringLiteral("New"));
    dlg.txtEdit->setPlainText(QStringLiteral("new message"));
    // The box text is expected before OK is pressed. done() afterwards confirms that it was shown.
    t.boxes->expect(QStringLiteral("The automated email options were not saved:"));
    EXPECT_FALSE(dlg.cmdOK_Click());
    EXPECT_TRUE(t.boxes->done());
    EXPECT_EQ(dlg.result(), 0);  // still open, nothing accepted
    EXPECT_TRUE(Email(t.ctx.run).gEmailSubject.isEmpty());
    // The message changed in the dialog, but its file still holds the old bytes, so a refused save
    // leaves the earlier files as they were.
    EXPECT_EQ(fileIn(t.paths->configPath(), "emailmsg.txt"), "old message\r\n");
}
