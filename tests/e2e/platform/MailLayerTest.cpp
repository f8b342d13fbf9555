// The mail layer against a real SMTP server on loopback, and its drafts.
#include <gtest/gtest.h>

#include <memory>

#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTcpServer>
#include <QTemporaryDir>

#include "platform/MailOutbox.h"
#include "platform/SafeOutputFile.h"
#include "tests/doubles/RecordingProcessStarter.h"
#include "tests/support/SmtpSink.h"
#include "tests/support/TestSupport.h"
#include "tests/support/core/FileSizeLimit.h"

namespace {
QString writeFile(const QDir& dir, const QString& name, const QByteArray& bytes) {
    QFile f(dir.filePath(name));
    EXPECT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
    return f.fileName();
}

QByteArray bytes(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

QByteArray pdfBytes() {
    QByteArray b("%PDF-1.4\n");
    for (int i = 0; i < 600; ++i) b += static_cast<char>(i * 37 % 256);
    return b + "\n%%EOF\n";
}

class MailLayer : public ::testing::Test {
protected:
    void SetUp() override {
        ensureApplication();
        files = QDir(tmp.path());
        service.draftsFolder = files.filePath(QStringLiteral("Drafts"));
        service.starter = [this] { return &starter; };
        service.canOpen = [this] { return desktop; };
        service.notice = [this](const QString& p) { notices << p; };
        service.config = [this] { return config; };
        config.sender = QStringLiteral("reports@example.org");
        config.requireTls = false;
        config.timeoutSec = 5;
        config.connectTimeoutSec = 5;
        message.to = {QStringLiteral("ann@example.org"), QStringLiteral("bob@example.com")};
        message.subject = QStringLiteral("Monthly sales \u2013 Zürich");
        message.body = QStringLiteral("Please find reports attached.\r\nSecond line, caf\u00e9.");
        message.attachments = {{writeFile(files, QStringLiteral("sales.txt"), "A & B <1>\r\nline 2\r\n"), {}},
                               {writeFile(files, QStringLiteral("stock.pdf"), pdfBytes()), {}}};
    }
    // A draft the user has already: no later message may cost it.
    struct EarlierDraft {
        QString path;
        QByteArray content;
        bool unchanged() const { return !path.isEmpty() && bytes(path) == content; }
    };
    EarlierDraft keepEarlierDraft() {
        const MailOutbox::Result r = service.openDraft(message);
        EXPECT_TRUE(r.ok()) << r.error.toStdString();
        return {r.draftPath, bytes(r.draftPath)};
    }
    QTemporaryDir tmp;
    QDir files;
    RecordingProcessStarter starter;
    bool desktop = true;
    QStringList notices;
    SmtpConfig config;
    MailService service;
    MailMessage message;
};

void expectSameAttachments(const ParsedMail& got, const MailMessage& sent);

void expectSameMessage(const ParsedMail& got, const MailMessage& sent) {
    ASSERT_TRUE(got.ok);
    EXPECT_EQ(got.subject, sent.subject);
    EXPECT_EQ(got.to, sent.to);
    EXPECT_EQ(got.body.trimmed(), QString(sent.body)
                                      .replace(QStringLiteral("\r\n"), QStringLiteral("\n"))
                                      .trimmed()
                                      .replace(QStringLiteral("\n"), QStringLiteral("\r\n")));
    expectSameAttachments(got, sent);
}

// Each part decodes to its file's bytes.
void expectSameAttachments(const ParsedMail& got, const MailMessage& sent) {
    ASSERT_EQ(got.attachments.size(), sent.attachments.size());
    for (size_t i = 0; i < sent.attachments.size(); ++i) {
        QFile f(sent.attachments[i].path);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        EXPECT_EQ(got.attachments[i].content, f.readAll()) << i;
        EXPECT_EQ(got.attachments[i].fileName, QFileInfo(f.fileName()).fileName());
    }
    EXPECT_EQ(got.attachments[0].contentType, QStringLiteral("text/plain"));
    EXPECT_EQ(got.attachments[1].contentType, QStringLiteral("application/pdf"));
}
}  // namespace

TEST_F(MailLayer, DraftIsACompleteUnsentMessageOpenedByTheDesktop) {
    const MailOutbox::Result r = service.openDraft(message);
    ASSERT_TRUE(r.ok()) << r.error.toStdString();
    EXPECT_TRUE(r.opened);
    EXPECT_TRUE(r.draftPath.startsWith(service.draftsFolder));
    EXPECT_TRUE(r.draftPath.endsWith(QStringLiteral(".eml")));
    ASSERT_EQ(starter.commandLines(), QStringList{QStringLiteral("xdg-open ") + r.draftPath});
    EXPECT_EQ(starter.started()[0].args, QStringList{r.draftPath});  // the path as one argument
    const ParsedMail got = ParsedMail::parseFile(r.draftPath);
    expectSameMessage(got, message);
    EXPECT_EQ(got.unsent, QStringLiteral("1"));
    EXPECT_EQ(got.from, QStringLiteral("reports@example.org"));
    EXPECT_TRUE(notices.isEmpty());
}

// A draft never replaces another: not one written before, nor one that
// another run is writing at the same moment under the same name.
TEST_F(MailLayer, ADraftNeverReplacesOneThatAnotherRunIsWriting) {
    desktop = false;
    message.subject = QStringLiteral("Month end");
    QDir().mkpath(service.draftsFolder);
    // The name the draft takes depends on the second it is written in: the run's.
    const QDateTime now(QDate(2024, 2, 29), QTime(9, 8, 7));
    service.now = [now] { return now; };
    std::vector<std::unique_ptr<SafeOutputFile>> running;
    QStringList earlier;
    {
        const QString base =
            QDir(service.draftsFolder)
                .filePath(now.toString(QStringLiteral("yyyyMMdd-HHmmss-")) + QStringLiteral("Month end"));
        QFile f(base + QStringLiteral(".eml"));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("EARLIER DRAFT");
        earlier << f.fileName();
        running.push_back(std::make_unique<SafeOutputFile>());
        running.back()->open(base + QStringLiteral(" (2).eml"), {});
        running.back()->write("ANOTHER RUN'S DRAFT");
    }
    const MailOutbox::Result r = service.openDraft(message);
    ASSERT_TRUE(r.ok()) << r.error.toStdString();
    EXPECT_EQ(QFileInfo(r.draftPath).fileName(), QStringLiteral("20240229-090807-Month end (3).eml"));
    EXPECT_TRUE(ParsedMail::parseFile(r.draftPath).ok);
    QFile draft(r.draftPath);
    ASSERT_TRUE(draft.open(QIODevice::ReadOnly));
    const QByteArray bytes = draft.readAll();
    EXPECT_TRUE(("\n" + bytes).contains("\nDate: Thu, 29 Feb 2024 09:08:07 "))
        << "dated by the run's clock: " << bytes.left(200).toStdString();
    for (auto& f : running) f->commit();
    for (const QString& e : earlier) {
        QFile f(e);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        EXPECT_EQ(f.readAll(), QByteArray("EARLIER DRAFT"));
    }
    for (auto& f : running) {
        QFile g(f->path());
        ASSERT_TRUE(g.open(QIODevice::ReadOnly));
        EXPECT_EQ(g.readAll(), QByteArray("ANOTHER RUN'S DRAFT"));
    }
}

TEST_F(MailLayer, WithoutDesktopTheDraftIsOnlyWrittenAndItsPathReported) {
    desktop = false;
    const MailOutbox::Result first = service.openDraft(message);
    const MailOutbox::Result second = service.openDraft(message);
    ASSERT_TRUE(first.ok() && second.ok());
    EXPECT_FALSE(first.opened);
    EXPECT_TRUE(starter.started().empty());
    EXPECT_NE(first.draftPath, second.draftPath);  // a second draft never replaces the first
    EXPECT_EQ(notices, (QStringList{first.draftPath, second.draftPath}));
    EXPECT_TRUE(ParsedMail::parseFile(first.draftPath).ok);
}

TEST_F(MailLayer, AnUnreadableAttachmentWritesNoDraftAndKeepsEarlierOnes) {
    desktop = false;
    const MailOutbox::Result earlier = service.openDraft(message);
    ASSERT_TRUE(earlier.ok());
    message.attachments.push_back({files.filePath(QStringLiteral("gone.txt")), {}});
    const MailOutbox::Result r = service.openDraft(message);
    EXPECT_FALSE(r.ok());
    EXPECT_TRUE(r.error.contains(QStringLiteral("gone.txt")));
    EXPECT_EQ(QDir(service.draftsFolder).entryList(QDir::Files), QStringList{QFileInfo(earlier.draftPath).fileName()});
    EXPECT_TRUE(ParsedMail::parseFile(earlier.draftPath).ok);
}

// A full disk: the draft that cannot be written whole leaves no file a user
// could take for a message (and send cut short); the earlier draft is kept.
TEST_F(MailLayer, ADraftThatTheDiskCannotHoldLeavesNothingAndKeepsEarlierOnes) {
    desktop = false;
    const MailOutbox::Result earlier = service.openDraft(message);
    ASSERT_TRUE(earlier.ok());
    const QByteArray kept = bytes(earlier.draftPath);
    MailOutbox::Result r;
    {
        const FileSizeLimit full(64);
        r = service.openDraft(message);
    }
    EXPECT_FALSE(r.ok());
    EXPECT_TRUE(r.error.contains(QStringLiteral("cannot be written"))) << r.error.toStdString();
    EXPECT_TRUE(r.draftPath.isEmpty());
    EXPECT_EQ(QDir(service.draftsFolder).entryList(QDir::Files | QDir::Hidden).join(QLatin1Char('|')).toStdString(),
              QFileInfo(earlier.draftPath).fileName().toStdString());
    EXPECT_EQ(bytes(earlier.draftPath), kept);
}

TEST_F(MailLayer, SentMessageArrivesWithRecipientsSubjectBodyAndAttachments) {
    SmtpSink sink;
    ASSERT_TRUE(sink.running()) << sink.problem().toStdString();
    config.url = sink.url();
    const MailOutbox::Result r = service.send(message);
    ASSERT_TRUE(r.ok()) << r.error.toStdString();
    const auto got = sink.messages();
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].from, QStringLiteral("reports@example.org"));
    EXPECT_EQ(got[0].recipients, message.to);
    const ParsedMail parsed = ParsedMail::parse(got[0].data);
    expectSameMessage(parsed, message);
    EXPECT_TRUE(parsed.unsent.isEmpty());
    // The body's bytes are those of the charset it names.
    EXPECT_TRUE(got[0].data.contains("text/plain; charset=utf-8")) << got[0].data.toStdString();
    EXPECT_TRUE(got[0].data.contains("caf=C3=A9") || got[0].data.contains(QByteArray("caf\xC3\xA9")))
        << got[0].data.toStdString();
}

TEST_F(MailLayer, AuthenticationUsesTheConfiguredUserAndPassword) {
    SmtpSink sink({.user = QStringLiteral("mailer"), .password = QStringLiteral("s3cr%t pass")});
    ASSERT_TRUE(sink.running()) << sink.problem().toStdString();
    config.url = sink.url();
    config.user = QStringLiteral("mailer");
    config.password = QStringLiteral("wrong");
    EXPECT_FALSE(service.send(message).ok());
    EXPECT_TRUE(sink.messages().empty());
    config.password = QStringLiteral("s3cr%t pass");
    const MailOutbox::Result r = service.send(message);
    EXPECT_TRUE(r.ok()) << r.error.toStdString();
    EXPECT_EQ(sink.messages().size(), 1u);
}

TEST_F(MailLayer, RefusedRecipientIsAFailureAndNothingIsDelivered) {
    SmtpSink sink({.refuse = {QStringLiteral("bob@example.com")}});
    ASSERT_TRUE(sink.running()) << sink.problem().toStdString();
    config.url = sink.url();
    const MailOutbox::Result r = service.send(message);
    EXPECT_FALSE(r.ok());
    EXPECT_TRUE(r.error.contains(QStringLiteral("550"))) << r.error.toStdString();
    EXPECT_TRUE(sink.messages().empty());
}

TEST_F(MailLayer, ServerThatStopsAnsweringOrIsMissingIsAFailure) {
    QTcpServer silent;  // takes the connection, never greets
    ASSERT_TRUE(silent.listen(QHostAddress::LocalHost));
    config.url = QStringLiteral("smtp://127.0.0.1:%1").arg(silent.serverPort());
    config.timeoutSec = 2;
    EXPECT_FALSE(service.send(message).ok());
    const quint16 port = silent.serverPort();
    silent.close();
    config.url = QStringLiteral("smtp://127.0.0.1:%1").arg(port);
    EXPECT_FALSE(service.send(message).ok());
    config.url.clear();
    const MailOutbox::Result none = service.send(message);
    EXPECT_TRUE(none.error.contains(QStringLiteral("Mail server")));
}

// A server that takes the message's text and then never answers: the send
// fails within the configured bound (a bound of 120 s would outlast the
// test's own limit).
TEST_F(MailLayer, ServerThatStopsAnsweringAfterTheMessageIsAFailure) {
    SmtpSink sink({.stall = true});
    ASSERT_TRUE(sink.running()) << sink.problem().toStdString();
    config.url = sink.url();
    config.timeoutSec = 2;
    const MailOutbox::Result first = service.send(message), second = service.send(message);
    EXPECT_FALSE(first.ok());
    EXPECT_FALSE(second.ok());
    EXPECT_TRUE(first.error.contains(QStringLiteral("did not take the message"))) << first.error.toStdString();
    EXPECT_TRUE(sink.messages().empty());
}

// A large report over a slow uplink takes longer than the bound, but never
// stops moving: it is sent whole, unless the user cancels it. The line moves
// every 50 ms and the server answers at once: the bound is a hundred times
// the one and many times the other, and the line stays slow for longer than it.
TEST_F(MailLayer, ASlowLineThatKeepsMovingDeliversTheWholeMessageUnlessCancelled) {
    SmtpSink sink({.slowSeconds = 8});
    ASSERT_TRUE(sink.running()) << sink.problem().toStdString();
    config.url = sink.url();
    config.timeoutSec = 5;
    QByteArray big;
    for (int i = 0; big.size() < 12 * 1024 * 1024; ++i)
        big += "LINE " + QByteArray::number(i) + " OF A LARGE REPORT\r\n";
    message.attachments = {{writeFile(files, QStringLiteral("large.txt"), big), {}}};
    // The windows keep answering while it goes.
    int calls = 0;
    service.whileSending = [&] {
        ++calls;
        return true;
    };
    QElapsedTimer took;
    took.start();
    const MailOutbox::Result r = service.send(message);
    EXPECT_TRUE(r.ok()) << r.error.toStdString();
    EXPECT_GT(took.elapsed(), config.timeoutSec * 1000) << "the send took longer than the bound";
    EXPECT_GT(calls, 4);
    const auto got = sink.messages();
    ASSERT_EQ(got.size(), 1u);
    const ParsedMail parsed = ParsedMail::parse(got[0].data);
    ASSERT_EQ(parsed.attachments.size(), 1u);
    EXPECT_EQ(parsed.attachments[0].content, big);

    // Cancel while it goes: nothing is delivered, and the failure says why.
    int polls = 0;
    service.whileSending = [&] { return ++polls < 3; };
    const MailOutbox::Result stopped = service.send(message);
    EXPECT_FALSE(stopped.ok());
    EXPECT_TRUE(stopped.error.contains(QStringLiteral("cancelled"))) << stopped.error.toStdString();
    EXPECT_EQ(polls, 3);
    EXPECT_EQ(sink.messages().size(), 1u);
}

TEST_F(MailLayer, PlainServerIsRefusedWhenTlsIsRequired) {
    SmtpSink sink;
    ASSERT_TRUE(sink.running()) << sink.problem().toStdString();
    config.url = sink.url();
    config.requireTls = true;
    EXPECT_FALSE(service.send(message).ok());
    EXPECT_TRUE(sink.messages().empty());
}

// A message for the user to finish that names a recipient who is no address
// is opened with that entry as it was given: the user mends it there.
TEST_F(MailLayer, ADraftToFinishKeepsARecipientWhoIsNoAddressForTheUserToMend) {
    message.to << QStringLiteral("two words@");
    const MailOutbox::Result r = service.openDraft(message);
    ASSERT_TRUE(r.ok()) << r.error.toStdString();
    EXPECT_TRUE(r.opened);
    const ParsedMail kept = ParsedMail::parseFile(r.draftPath);
    EXPECT_EQ(kept.header("To"), QByteArray("ann@example.org, bob@example.com, two words@"));
    expectSameAttachments(kept, message);
}

// A message that names a recipient who is no address goes to nobody (a relay
// would take a bare word for a local user of its own); it is kept as a draft
// with every recipient entry as it was given, so that the user can mend it
// and send it, next to the drafts already there. An entry with a line break
// stays in the To header: it never starts a header of its own.
TEST_F(MailLayer, AMessageToARecipientWhoIsNoAddressGoesNowhereAndIsKeptWithEveryEntry) {
    SmtpSink sink;
    ASSERT_TRUE(sink.running()) << sink.problem().toStdString();
    config.url = sink.url();
    desktop = false;
    const EarlierDraft earlier = keepEarlierDraft();
    const struct {
        const char* entry;
        const char* written;  // as the draft's To header holds it
    } cases[] = {
        {"not an address at all", "not an address at all"},
        {"bad@", "bad@"},
        {"@example.org", "@example.org"},
        {"ann", "ann"},
        {"carl@example.org, dora@example.org", "carl@example.org, dora@example.org"},
        {"carl@example.org;dora@example.org", "carl@example.org;dora@example.org"},
        {"eve@example.org\r\nBcc: mallory@evil.example", "eve@example.org  Bcc: mallory@evil.example"},
        {"eve@example.org\nX-Unsent: 0", "eve@example.org X-Unsent: 0"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.entry);
        MailMessage m = message;
        m.to.insert(1, QString::fromLatin1(c.entry));
        const MailOutbox::Result r = service.send(m);
        EXPECT_FALSE(r.ok());
        EXPECT_EQ(r.error, QStringLiteral("\"%1\" is not an e-mail address.").arg(QString::fromLatin1(c.entry)));
        ASSERT_FALSE(r.draftPath.isEmpty());
        const ParsedMail kept = ParsedMail::parseFile(r.draftPath);
        ASSERT_TRUE(kept.ok);
        EXPECT_EQ(kept.header("To"), QByteArray("ann@example.org, ") + c.written + ", bob@example.com");
        // One header each: none that the entry could have added.
        for (const char* name : {"Bcc", "X-Unsent", "To"}) {
            qsizetype count = 0;
            for (const auto& h : kept.headers) count += h.first.compare(name, Qt::CaseInsensitive) == 0;
            EXPECT_EQ(count, QByteArray(name) == "Bcc" ? 0 : 1) << name;
        }
        EXPECT_EQ(kept.unsent, QStringLiteral("1"));
        EXPECT_EQ(kept.subject, message.subject);
        expectSameAttachments(kept, message);
    }
    // Each one that is no address is named, and kept where it stood.
    MailMessage several = message;
    several.to << QStringLiteral("bob@") << QStringLiteral("carl");
    several.cc << QStringLiteral("@example.org") << QStringLiteral("dora@example.org");
    const MailOutbox::Result r = service.send(several);
    EXPECT_EQ(r.error, QStringLiteral("\"bob@\", \"carl\" and \"@example.org\" are not e-mail addresses."));
    ASSERT_FALSE(r.draftPath.isEmpty());
    const ParsedMail kept = ParsedMail::parseFile(r.draftPath);
    EXPECT_EQ(kept.header("To"), QByteArray("ann@example.org, bob@example.com, bob@, carl"));
    EXPECT_EQ(kept.header("Cc"), QByteArray("@example.org, dora@example.org"));
    EXPECT_TRUE(sink.messages().empty());
    EXPECT_TRUE(sink.recipientsGiven().isEmpty());
    EXPECT_TRUE(earlier.unchanged());
}

// An address with characters outside ASCII goes to a server that offers
// SMTPUTF8, with it; a server that does not is never given it: the message
// is refused with a message that says why, and kept as a draft. A server
// that stops answering keeps it as a draft too.
TEST_F(MailLayer, AnAddressOutsideAsciiGoesOnlyToAServerThatOffersSmtputf8) {
    desktop = false;
    const EarlierDraft earlier = keepEarlierDraft();
    const QString wide = QString::fromUtf8("j\u00f6rg.m\u00fcller@example.org");
    message.to = {QStringLiteral("ann@example.org"), wide};
    for (const bool offers : {true, false}) {
        SCOPED_TRACE(offers ? "the server offers SMTPUTF8" : "the server does not offer SMTPUTF8");
        SmtpSink sink({.smtputf8 = offers});
        ASSERT_TRUE(sink.running()) << sink.problem().toStdString();
        config.url = sink.url();
        const MailOutbox::Result r = service.send(message);
        const auto got = sink.messages();
        if (offers) {
            ASSERT_TRUE(r.ok()) << r.error.toStdString();
            ASSERT_EQ(got.size(), 1u);
            EXPECT_EQ(got[0].recipients, (QStringList{QStringLiteral("ann@example.org"), wide}));
            EXPECT_TRUE(got[0].mailOptions.contains(QStringLiteral("SMTPUTF8")))
                << got[0].mailOptions.join(' ').toStdString();
            expectSameMessage(ParsedMail::parse(got[0].data), message);
            continue;
        }
        EXPECT_FALSE(r.ok());
        EXPECT_EQ(r.error, QStringLiteral("The mail server %1 offers no SMTPUTF8, so it cannot take the address %2 "
                                          "(it has characters outside ASCII); the message was not sent.")
                               .arg(sink.url(), wide));
        EXPECT_TRUE(got.empty());
        EXPECT_TRUE(sink.recipientsGiven().isEmpty()) << sink.recipientsGiven().join(' ').toStdString();
        ASSERT_FALSE(r.draftPath.isEmpty());
        const ParsedMail kept = ParsedMail::parseFile(r.draftPath);
        EXPECT_EQ(kept.to, message.to);
        expectSameAttachments(kept, message);
    }
    // A server that offers it and then stops answering, or never greets.
    SmtpSink stalls({.stall = true, .smtputf8 = true});
    ASSERT_TRUE(stalls.running()) << stalls.problem().toStdString();
    QTcpServer silent;
    ASSERT_TRUE(silent.listen(QHostAddress::LocalHost));
    config.timeoutSec = 1;
    for (const QString& url : {stalls.url(), QStringLiteral("smtp://127.0.0.1:%1").arg(silent.serverPort())}) {
        SCOPED_TRACE(url.toStdString());
        config.url = url;
        const MailOutbox::Result r = service.send(message);
        EXPECT_FALSE(r.ok());
        ASSERT_FALSE(r.draftPath.isEmpty()) << r.error.toStdString();
        EXPECT_EQ(ParsedMail::parseFile(r.draftPath).to, message.to);
    }
    EXPECT_TRUE(stalls.messages().empty());
    EXPECT_TRUE(earlier.unchanged());
}

// A large message goes whole and right, and is kept whole and right when the
// server stops answering: every part decodes to its file's bytes. The earlier
// draft stays as it was.
TEST_F(MailLayer, ALargeMessageIsSentAndKeptWhole) {
    desktop = false;
    const EarlierDraft earlier = keepEarlierDraft();
    QByteArray text, binary;
    for (int i = 0; text.size() < 6 * 1024 * 1024; ++i)
        text += "ACCOUNT " + QByteArray::number(i).rightJustified(8) + "  OPENING BALANCE   1,234.56\r\n";
    for (int i = 0; binary.size() < 2 * 1024 * 1024; ++i) binary += static_cast<char>((i * 7919) >> 3);
    message.attachments = {{writeFile(files, QStringLiteral("large.txt"), text), {}},
                           {writeFile(files, QStringLiteral("large.pdf"), binary), {}},
                           {writeFile(files, QStringLiteral("empty.txt"), QByteArray()), {}}};
    for (const bool stall : {false, true}) {
        SCOPED_TRACE(stall ? "kept" : "sent");
        SmtpSink sink({.stall = stall});
        ASSERT_TRUE(sink.running()) << sink.problem().toStdString();
        config.url = sink.url();
        // The server that takes it may be slow to read 8 MB on a busy machine; only the
        // one that stops answering needs a short wait.
        config.timeoutSec = stall ? 2 : 60;
        const MailOutbox::Result r = service.send(message);
        EXPECT_EQ(r.ok(), !stall) << r.error.toStdString();
        const auto got = sink.messages();
        ASSERT_EQ(got.size(), stall ? 0u : 1u);
        const ParsedMail parsed = stall ? ParsedMail::parseFile(r.draftPath) : ParsedMail::parse(got[0].data);
        expectSameMessage(parsed, message);
        EXPECT_EQ(parsed.unsent, stall ? QStringLiteral("1") : QString());
    }
    EXPECT_TRUE(earlier.unchanged());
}

// A recipient written with its name ("Ann Smith <ann@example.org>", as a
// report's own mailing line may hold it) is mailed at its address; the name
// stays in the header.
TEST_F(MailLayer, ARecipientWrittenWithItsNameIsMailedAtItsAddress) {
    SmtpSink sink;
    ASSERT_TRUE(sink.running()) << sink.problem().toStdString();
    config.url = sink.url();
    message.to = {QStringLiteral("Ann Smith <ann@example.org>"), QStringLiteral("bob@example.com")};
    message.cc = {QStringLiteral("\"Sales, North\" <north@example.org>")};
    const MailOutbox::Result r = service.send(message);
    ASSERT_TRUE(r.ok()) << r.error.toStdString();
    const auto got = sink.messages();
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].recipients, QStringList({"ann@example.org", "bob@example.com", "north@example.org"}));
    EXPECT_TRUE(got[0].data.contains("To: Ann Smith <ann@example.org>, bob@example.com")) << got[0].data.toStdString();
}

// A message that goes needs no drafts folder: where it cannot be made (a
// file stands at its place), the message still goes whole, and the file
// stays as it was. Only a message that does not go is told that it could
// not be kept.
TEST_F(MailLayer, AMessageGoesWhereTheDraftsFolderCannotBeMade) {
    const QString inTheWay = writeFile(files, QStringLiteral("Mail"), "the user's own file\n");
    service.draftsFolder = files.filePath(QStringLiteral("Mail/Drafts"));
    desktop = false;
    for (const bool stall : {false, true}) {
        SCOPED_TRACE(stall ? "the server stops answering" : "the server takes it");
        SmtpSink sink({.stall = stall});
        ASSERT_TRUE(sink.running()) << sink.problem().toStdString();
        config.url = sink.url();
        config.timeoutSec = 1;
        const MailOutbox::Result r = service.send(message);
        EXPECT_EQ(r.ok(), !stall) << r.error.toStdString();
        EXPECT_TRUE(r.draftPath.isEmpty());
        const auto got = sink.messages();
        ASSERT_EQ(got.size(), stall ? 0u : 1u);
        if (stall)
            EXPECT_TRUE(r.error.endsWith(QStringLiteral("The drafts folder %1 cannot be created.")
                                             .arg(QDir::toNativeSeparators(service.draftsFolder))))
                << r.error.toStdString();
        else
            expectSameMessage(ParsedMail::parse(got[0].data), message);
    }
    EXPECT_EQ(bytes(inTheWay), QByteArray("the user's own file\n"));
}

// A domain outside ASCII needs no SMTPUTF8: the message goes to a server
// without it with the domain in its ASCII form, in the envelope and in the
// headers alike, whatever the letters' case.
TEST_F(MailLayer, ADomainOutsideAsciiGoesInItsAsciiForm) {
    SmtpSink sink;
    ASSERT_TRUE(sink.running()) << sink.problem().toStdString();
    config.url = sink.url();
    message.to = {QString::fromUtf8("ann@b\u00fccher.example"), QString::fromUtf8("Bo <bo@B\u00dcCHER.example>")};
    message.cc = {QString::fromUtf8("cy@stra\u00dfe.example")};
    const MailOutbox::Result r = service.send(message);
    ASSERT_TRUE(r.ok()) << r.error.toStdString();
    const auto got = sink.messages();
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].recipients,
              QStringList({"ann@xn--bcher-kva.example", "bo@xn--bcher-kva.example", "cy@xn--strae-oqa.example"}));
    EXPECT_FALSE(got[0].mailOptions.contains(QStringLiteral("SMTPUTF8")));
    const ParsedMail parsed = ParsedMail::parse(got[0].data);
    EXPECT_EQ(parsed.header("To"), QByteArray("ann@xn--bcher-kva.example, Bo <bo@xn--bcher-kva.example>"));
    EXPECT_EQ(parsed.header("Cc"), QByteArray("cy@xn--strae-oqa.example"));
    expectSameAttachments(parsed, message);
}

// A domain with a character no domain may hold has no ASCII form: a server
// without SMTPUTF8 is never given it (nor its headers in UTF-8), as with a
// local part outside ASCII; the message is kept as a draft.
TEST_F(MailLayer, ADomainWithNoAsciiFormGoesOnlyToAServerThatOffersSmtputf8) {
    desktop = false;
    const EarlierDraft earlier = keepEarlierDraft();
    for (const char* domain : {"acme.de\u00a7", "\u00e4\u2044x.example"}) {
        SCOPED_TRACE(domain);
        const QString address = QStringLiteral("ann@") + QString::fromUtf8(domain);
        message.to = {QStringLiteral("bob@example.com"), address};
        SmtpSink sink;
        ASSERT_TRUE(sink.running()) << sink.problem().toStdString();
        config.url = sink.url();
        const MailOutbox::Result r = service.send(message);
        EXPECT_EQ(r.error, QStringLiteral("The mail server %1 offers no SMTPUTF8, so it cannot take the address %2 "
                                          "(it has characters outside ASCII); the message was not sent.")
                               .arg(sink.url(), address));
        EXPECT_TRUE(sink.recipientsGiven().isEmpty()) << sink.recipientsGiven().join(' ').toStdString();
        ASSERT_FALSE(r.draftPath.isEmpty());
        const ParsedMail kept = ParsedMail::parseFile(r.draftPath);
        EXPECT_EQ(kept.to, message.to);
        expectSameAttachments(kept, message);

        SmtpSink offers({.smtputf8 = true});
        ASSERT_TRUE(offers.running()) << offers.problem().toStdString();
        config.url = offers.url();
        const MailOutbox::Result sent = service.send(message);
        ASSERT_TRUE(sent.ok()) << sent.error.toStdString();
        ASSERT_EQ(offers.messages().size(), 1u);
        EXPECT_TRUE(offers.messages()[0].mailOptions.contains(QStringLiteral("SMTPUTF8")));
        expectSameMessage(ParsedMail::parse(offers.messages()[0].data), message);
    }
    EXPECT_TRUE(earlier.unchanged());
}

// A "Mail sender" that is no address (a name, a word, a broken address) can
// send nothing, but loses nothing either: the message is kept as a draft
// with its recipients, subject and reports (the mail program fills in the
// sender), the server is given nothing, and the message says which setting
// to mend. A draft left for the user is written as well.
TEST_F(MailLayer, ASenderThatIsNoAddressLosesNoMessage) {
    SmtpSink sink;
    ASSERT_TRUE(sink.running()) << sink.problem().toStdString();
    config.url = sink.url();
    desktop = false;
    const EarlierDraft earlier = keepEarlierDraft();
    for (const char* sender : {"reports", "reports@", "Reports Office"}) {
        SCOPED_TRACE(sender);
        config.sender = QString::fromLatin1(sender);
        const MailOutbox::Result r = service.send(message);
        EXPECT_FALSE(r.ok());
        EXPECT_TRUE(r.error.startsWith(QStringLiteral("The sender address \"%1\" is not an e-mail address: set "
                                                      "\"Mail sender\" in the [Settings] section")
                                           .arg(config.sender)))
            << r.error.toStdString();
        ASSERT_FALSE(r.draftPath.isEmpty()) << r.error.toStdString();
        const ParsedMail kept = ParsedMail::parseFile(r.draftPath);
        expectSameMessage(kept, message);
        EXPECT_EQ(kept.unsent, QStringLiteral("1"));

        const MailOutbox::Result left = service.openDraft(message);
        ASSERT_TRUE(left.ok()) << left.error.toStdString();
        expectSameMessage(ParsedMail::parseFile(left.draftPath), message);
    }
    EXPECT_TRUE(sink.recipientsGiven().isEmpty());
    EXPECT_TRUE(earlier.unchanged());
}
