#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>

#include "platform/FileMachineRegistry.h"
#include "platform/OfficeAutomation.h"
#include "platform/ProcessStarter.h"
#include "platform/RegistryAccess.h"
#include "standins/LocalDde.h"
#include "tests/support/OfficeFiles.h"
#include "tests/support/TestSupport.h"

namespace {
// Tries up to attempts times, 100 ms apart, so 100 attempts give the started program about ten
// seconds to listen. Returns nullptr if it never answers.
std::shared_ptr<DdeConversation> initiateWithin(int attempts) {
    for (int i = 0; i < attempts; ++i) {
        if (auto c = LocalDde::initiate(QStringLiteral("Winword"), QStringLiteral("System"))) return c;
        QThread::msleep(100);
    }
    return nullptr;
}

// Returns the AutomationError number the command raised, or 0 when the command ran.
int errorOf(DdeConversation& c, const QString& command) {
    try {
        c.execute(command);
    } catch (const AutomationError& e) {
        return e.number;
    }
    return 0;
}
}  // namespace

TEST(LocalDde, TheStandInProgramAnswersOnlyOnceStartedAndShowsTheDocumentWhenTheLinkEnds) {
    ensureApplication();
    PrivateRuntimeDir runtime;
    QTemporaryDir work;
    // Before the program starts, nothing answers, so initiate returns nullptr without waiting.
    EXPECT_EQ(LocalDde::initiate(QStringLiteral("Winword"), QStringLiteral("System")), nullptr);

    RecordingOpener opener;
    QProcess word;
    // The program hands each shown document to opener.program() from the "shown" folder, and is
    // told to exit when idle.
    word.start(QStringLiteral(SW_BINARY_DIR "/swoffice"),
               {QStringLiteral("--opener"), opener.program(), QStringLiteral("--documents"),
                work.filePath(QStringLiteral("shown")), QStringLiteral("--idle-exit"), QStringLiteral("60")});
    ASSERT_TRUE(word.waitForStarted(10000));
    auto link = initiateWithin(100);
    ASSERT_NE(link, nullptr);

    const QString report = work.filePath(QStringLiteral("SPW 0001.txt"));
    WriteMarkedReport(report, {{"page one"}, {"page two"}, {"page three"}});
    // Opening the template fails with kUnavailable, the same number running a macro gives below.
    // Closing gives 285.
    EXPECT_EQ(errorOf(*link, WordBasic::fileOpen(work.filePath(QStringLiteral("macros.dot")))),
              OfficeMacros::kUnavailable);
    EXPECT_EQ(errorOf(*link, WordBasic::fileOpen(report)), 0);
    EXPECT_EQ(errorOf(*link, WordBasic::toolsMacroRun(QStringLiteral("Macro1"))), OfficeMacros::kUnavailable);
    EXPECT_EQ(errorOf(*link, QStringLiteral("[FileClose]")), 285);
    link.reset();  // the delivery sets the link mode to none

    const QString shown = work.filePath(QStringLiteral("shown/SPW 0001.odt"));
    // The report reaches the opener as an .odt of the same name in the shown folder, and only
    // after the link is reset.
    EXPECT_EQ(opener.shown(10000), QStringList({shown}));
    const QJsonObject facts = OdtFacts(shown);
    // Three marked pages give three lines and two breaks between them.
    EXPECT_EQ(facts.value(QStringLiteral("lines")).toArray().size(), 3);
    EXPECT_EQ(facts.value(QStringLiteral("pageBreaks")).toArray().size(), 2);
    // The program is killed so it does not outlive the test.
    word.kill();
    word.waitForFinished(10000);
}

TEST(LocalDde, AFolderOthersMayEnterIsNotUsed) {
    PrivateRuntimeDir runtime;
    const QString shared = runtime.dir.filePath(QStringLiteral("tolvane-dde"));
    ASSERT_TRUE(QDir().mkpath(shared));
    // The owner has every right and others may read and enter. Such a folder is refused.
    QFile::setPermissions(shared, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner |
                                      QFileDevice::ReadOther | QFileDevice::ExeOther);
    // folder() comes back empty, so initiate finds nothing and the server cannot listen.
    EXPECT_TRUE(LocalDde::folder().isEmpty());
    EXPECT_EQ(LocalDde::initiate(QStringLiteral("Winword"), QStringLiteral("System")), nullptr);
    LocalDdeServer server(QStringLiteral("Winword"), QStringLiteral("System"),
                          [] { return LocalDdeServer::Conversation{}; });
    EXPECT_FALSE(server.listen());
}

TEST(OfficeRegistry, TheBuildsMachineRegistryFindsTheStandIns) {
    // Reads the registry file the build placed under SW_BINARY_DIR.
    FileMachineRegistry registry(FileMachineRegistry::defaultPath(QStringLiteral(SW_BINARY_DIR)));
    qint32 n = 0;
    // Only the last two characters of each CurVer value are compared.
    EXPECT_EQ(
        ReadMachineRegistryValue(registry, QStringLiteral("SOFTWARE\\Classes\\Excel.Application\\CurVer"), n).right(2),
        QStringLiteral("16"));
    EXPECT_EQ(
        ReadMachineRegistryValue(registry, QStringLiteral("SOFTWARE\\Classes\\Word.Application\\CurVer"), n).right(2),
        QStringLiteral("16"));
    EXPECT_EQ(
        ReadMachineRegistryValue(registry, QStringLiteral("SOFTWARE\\Classes\\Lotus123.Workbook\\CurVer"), n).right(2),
        QStringLiteral("98"));
    EXPECT_EQ(ReadMachineRegistryValue(registry, QStringLiteral("SOFTWARE\\Classes\\WordPro.Application"), n),
              QStringLiteral("WordPro.Application"));
    // Word 6's open command without its last three characters starts the stand-in program.
    const QString command = ReadMachineRegistryValue(
        registry, QStringLiteral("SOFTWARE\\Classes\\Word.Document.6\\Shell\\open\\command"), n);
    // n is filled by the read above and must be greater than 4, so left(n - 4) keeps some text.
    ASSERT_GT(n, 4);
    const QStringList parts = ProcessStarter::splitCommandLine(command.left(n - 4));
    // What remains splits into one part, the program's path, and that path must be executable.
    ASSERT_EQ(parts.size(), 1);
    EXPECT_TRUE(QFileInfo(parts.first()).isExecutable());
    // problems() lists what the registry file could not read, and it must be empty.
    EXPECT_TRUE(registry.problems().isEmpty()) << registry.problems().join(QLatin1Char('\n')).toStdString();
}
