// The FTP script runner against a real FTP server: Debian's pyftpdlib.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTcpSocket>
#include <QTemporaryDir>

#include "platform/Clock.h"
#include "platform/FtpClientRunner.h"
#include "tests/support/TestSupport.h"

namespace {
// Debian's own interpreter, which has the python3-pyftpdlib package.
constexpr auto kPython = "/usr/bin/python3";
constexpr quint16 kPort = 2121;

// Fixture that starts a pyftpdlib server for each test, waits until it accepts connections, and
// points the runner's local directory at a fresh temporary folder; the server's root is a second
// temporary folder, so uploads can be read back from disk.
class PyFtpd : public ::testing::Test {
protected:
    void SetUp() override {
        ensureApplication();
        ASSERT_TRUE(root.isValid() && local.isValid());
        addr = uniqueLoopbackAddress(kPort);
        server.setProcessChannelMode(QProcess::MergedChannels);
        // The pyftpdlib options set the listen address and port, allow writes (-w), serve the root
        // folder (-d), and add one user with the given password.
        server.start(QString::fromLatin1(kPython), {"-m", "pyftpdlib", "-i", addr, "-p", QString::number(kPort), "-w",
                                                    "-d", root.path(), "-u", "swuser", "-P", "swpass"});
        ASSERT_TRUE(server.waitForStarted(10000)) << "cannot start " << kPython;
        // Ready once it accepts a connection; bounded.
        bool up = false;
        // Polls at most 100 times, each with a 100 ms connect wait and a 100 ms pause after a
        // miss, so startup is bounded to about 20 s.
        for (int i = 0; i < 100 && !up; ++i) {
            QTcpSocket probe;
            probe.connectToHost(addr, kPort);
            up = probe.waitForConnected(100);
            if (!up) clock.waitMs(100);
            // Checked after every probe, so a server that exits at once (such as a missing module)
            // fails immediately with its merged output instead of after the full polling time.
            ASSERT_NE(server.state(), QProcess::NotRunning)
                << "pyftpdlib ended (is python3-pyftpdlib installed?): " << server.readAll().toStdString();
        }
        ASSERT_TRUE(up) << server.readAll().toStdString();
        runner.localDir = local.path();
    }
    void TearDown() override {
        server.kill();
        server.waitForFinished(5000);
    }
    // Script prefix of open, user name and password, one per CRLF line; any password other than
    // the default makes the server refuse the logon.
    std::string logon(const char* password = "swpass") {
        return "open " + addr.toStdString() + " " + std::to_string(kPort) + "\r\nswuser\r\n" + password + "\r\n";
    }

    RealClock clock;
    QTemporaryDir root, local;
    QProcess server;
    QString addr;
    FtpClientRunner runner;
};

// 4096 rounds of 256 bytes give 1 MiB in which every byte value occurs each round (round 1, i=1
// gives 8); the trailing CR/LF mix would expose any line-ending translation.
TEST_F(PyFtpd, BinaryPutArrivesByteForByteInBothModes) {
    std::string bytes;
    for (int round = 0; round < 4096; ++round)
        for (int i = 0; i < 256; ++i) bytes += static_cast<char>((i * 7 + round) & 255);
    bytes += "\r\n\n\r";
    QFile f(QDir(local.path()).filePath("spwsvv4.sav"));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes.data(), static_cast<qint64>(bytes.size()));
    f.close();

    // Distinct remote names keep the active upload from overwriting the passive one before it is
    // compared.
    for (bool passive : {true, false}) {
        SCOPED_TRACE(passive ? "passive" : "active");
        runner.passive = passive;
        const std::string remote = passive ? "passive.savf" : "active.savf";
        const FtpRunResult r =
            runner.run(logon() + "binary\r\nput spwsvv4.sav " + remote + "\r\nquit\r\nbye\r\n", clock);
        ASSERT_TRUE(r.ok()) << r.description.toStdString() << "\n" << r.transcript.join('\n').toStdString();
        QFile got(QDir(root.path()).filePath(QString::fromStdString(remote)));
        ASSERT_TRUE(got.open(QIODevice::ReadOnly));
        EXPECT_TRUE(got.readAll().toStdString() == bytes);
        // The password may be sent but must not appear in the transcript.
        EXPECT_FALSE(r.transcript.join('\n').contains("swpass"));
        // A PASV or PORT line shows that the requested data-connection mode was actually used.
        EXPECT_FALSE(r.transcript.filter(passive ? "> PASV" : "> PORT").isEmpty());
    }
}

TEST_F(PyFtpd, QuotedCommandsReachTheServerAndTakeEffect) {
    const FtpRunResult r = runner.run(logon() + "quote MKD quoted\r\nquote NOOP\r\nquit\r\nbye\r\n", clock);
    ASSERT_TRUE(r.ok()) << r.description.toStdString() << "\n" << r.transcript.join('\n').toStdString();
    EXPECT_TRUE(QDir(QDir(root.path()).filePath("quoted")).exists());
    EXPECT_FALSE(r.transcript.filter("> MKD quoted").isEmpty()) << r.transcript.join('\n').toStdString();
    EXPECT_FALSE(r.transcript.filter("> NOOP").isEmpty());
}

TEST_F(PyFtpd, RemoteCommandUnknownToTheServerIsAFailure) {
    const FtpRunResult r = runner.run(logon() + "quote rcmd SPWLB/STRSPWRT\r\nquit\r\nbye\r\n", clock);
    EXPECT_EQ(r.status, FtpRunStatus::CommandRefused);
    EXPECT_NE(r.code(), 0);
    EXPECT_EQ(r.failedLine, "quote rcmd SPWLB/STRSPWRT");
    // pyftpdlib answers an unknown command with 500, which the runner must report as a refusal of
    // that script line.
    EXPECT_TRUE(r.serverReply.startsWith("500")) << r.serverReply.toStdString();
    // The logon itself was accepted.
    ASSERT_GE(r.commands.size(), 3u);
    EXPECT_EQ(r.commands[2].replyCode, 230);
}

TEST_F(PyFtpd, RefusedLogonIsAFailure) {
    // A wrong password gets 530, and the following binary line must never go out as TYPE.
    const FtpRunResult r = runner.run(logon("wrong") + "binary\r\nquit\r\n", clock);
    EXPECT_EQ(r.status, FtpRunStatus::LogonRefused);
    EXPECT_TRUE(r.serverReply.startsWith("530")) << r.serverReply.toStdString();
    // Nothing after the refusal was sent.
    EXPECT_TRUE(r.transcript.filter("TYPE").isEmpty());
}
}  // namespace
