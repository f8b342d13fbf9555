// A nightly job: the real Swdesk, started with a command line, mails a report
// to the people named inside it through the SMTP server of its settings.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <map>

#include "client/batch/BatchRun.h"
#include "tests/support/SmtpSink.h"
#include "tests/support/SwdeskRun.h"
#include "tests/support/core/HostSimFixture.h"

namespace {
const std::string kReport =
    "name=REGIONS\njob=NIGHTLY\nuser=SWUSER\njobnumber=200001\nnumber=1\nwidth=80\nformtype=*STD\n"
    "date=2024-06-30\ntime=23:59:01\nuserdata=JUNE\n[records]\n"
    "001 SALES BY REGION            contact: help@acme.example\n"
    "   1MAILTO:Ann@x.org REPORT:EAST\n"
    "   1EAST  widgets   12\n"
    "   1MAILTO:bob@y.org;carl@z.org REPORT:WEST\n"
    "   1WEST  widgets    3\n";

// What the user had before the run; no run may cost it.
const QByteArray kEarlier = "an earlier report\r\n";

struct MailJob {
    explicit MailJob(const SmtpSinkOptions& server = {}, const QByteArray& process = "Outlook e-mail",
                     const std::string& report = kReport)
        : sink(server) {
        HostSimFixture::writeSpooledFile(spool.path(), QStringLiteral("SALES"), QStringLiteral("PRT01"),
                                         QStringLiteral("REGIONS.splf"), report);
        host = std::make_unique<HostSimFixture>(HostSimFixtureOptions{.spool = spool.path()});
        QDir().mkpath(home.path(QStringLiteral("out")));
        QDir().mkpath(home.path(QStringLiteral("drafts")));
        home.setting("URL", host->address());
        home.setting("User", QStringLiteral("SWUSER"));
        home.savePassword(QStringLiteral("SWPASS"));
        home.setting("Save Path", home.path(QStringLiteral("out")));
        home.setting("Wait time", QStringLiteral("2"));
        home.setting("Mail server", sink.url());
        home.setting("Mail TLS", QStringLiteral("No"));
        home.setting("Mail sender", QStringLiteral("reports@acme.example"));
        home.setting("Mail timeout", QStringLiteral("3"));
        home.setting("Drafts folder", home.path(QStringLiteral("drafts")));
        home.setting("Company name", QStringLiteral("ACME"));
        for (const char* f : {"out/REGIONS.txt", "drafts/earlier.eml"}) {
            QFile earlier(home.path(QString::fromLatin1(f)));
            EXPECT_TRUE(earlier.open(QIODevice::WriteOnly));
            earlier.write(kEarlier);
        }
        QFile sets(home.path(QStringLiteral("mail.spw")));
        EXPECT_TRUE(sets.open(QIODevice::WriteOnly));
        sets.write(
            "[Properties]\r\nID=Spwrter_10.0\r\nOutq=PRT01\r\nLibrary=SALES\r\nUser=*ALL\r\n"
            "Process=" +
            process + "\r\nEmail=False\r\nAuto send=1\r\nRemove blanks=1\r\n");
    }
    SwdeskRun run(const QStringList& report) {
        return home.run(QStringList{QStringLiteral("SETS:") + home.path(QStringLiteral("mail.spw"))} + report);
    }
    // Every file the user had is there as it was; the drafts written by the run.
    QStringList checkFilesKept() {
        for (const char* f : {"out/REGIONS.txt", "drafts/earlier.eml"}) {
            QFile earlier(home.path(QString::fromLatin1(f)));
            EXPECT_TRUE(earlier.open(QIODevice::ReadOnly)) << f;
            EXPECT_EQ(earlier.readAll(), kEarlier) << f;
        }
        EXPECT_EQ(QDir(home.path(QStringLiteral("out"))).entryList(QDir::Files),
                  QStringList{QStringLiteral("REGIONS.txt")});
        QStringList drafts;
        for (const QString& f : QDir(home.path(QStringLiteral("drafts"))).entryList(QDir::Files))
            if (f != QLatin1String("earlier.eml")) drafts << home.path(QStringLiteral("drafts/") + f);
        return drafts;
    }

    SmtpSink sink;
    QTemporaryDir spool;
    SwdeskHome home;
    std::unique_ptr<HostSimFixture> host;
};

const QStringList kOneReport = {QStringLiteral("FILE:REGIONS"), QStringLiteral("JOB:NIGHTLY"),
                                QStringLiteral("USER:SWUSER"),  QStringLiteral("NBR:200001"),
                                QStringLiteral("SEQ:1"),        QStringLiteral("DATE:2024/06/30 23:59:01")};
const QStringList kWholeQueue = {QStringLiteral("FILE:*ALL")};
}  // namespace

// Outlook mails one report by itself, and a whole queue goes as the screen's
// driver sends it: every program whose "Automatically send" is on mails each
// list its part.
TEST(MailBatch, MailsEachListItsPartOfTheReport) {
    const struct {
        const char* process;
        QStringList road;
        const char *first, *subject, *body;  // Outlook takes the addresses in lower case
    } cases[] = {
        {"Outlook e-mail", kOneReport, "ann@x.org", "Attached reports from ACME",
         "Please find reports attached from ACME."},
        {"Outlook e-mail", kWholeQueue, "ann@x.org", "Attached reports from ACME",
         "Please find reports attached from ACME."},
        {"Outlook Express e-mail", kWholeQueue, "Ann@x.org", "ACME", "Please find report(s) from ACME attached."},
        {"Lotus Notes", kWholeQueue, "Ann@x.org", "ACME", "Please find report(s) from ACME attached."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.process) + " " + c.road.join(QLatin1Char(' ')).toStdString());
        MailJob job({}, c.process);
        ASSERT_TRUE(job.sink.running()) << job.sink.problem().toStdString();
        const SwdeskRun r = job.run(c.road);
        EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
        // No file is written: the line names the report that went, and how many messages.
        EXPECT_TRUE(r.out.startsWith(QStringLiteral("delivered REGIONS"))) << r.out.toStdString();
        EXPECT_TRUE(r.out.contains(QStringLiteral(": 2 messages sent to the recipients the report names.")))
            << r.out.toStdString();
        const auto got = job.sink.messages();
        ASSERT_EQ(got.size(), 2u) << r.err.toStdString();
        EXPECT_EQ(got[0].recipients, QStringList{QString::fromLatin1(c.first)});
        EXPECT_EQ(got[1].recipients, (QStringList{QStringLiteral("bob@y.org"), QStringLiteral("carl@z.org")}));
        const ParsedMail east = ParsedMail::parse(got[0].data), west = ParsedMail::parse(got[1].data);
        EXPECT_EQ(east.from, QStringLiteral("reports@acme.example"));
        EXPECT_EQ(east.subject, QString::fromLatin1(c.subject));
        // Notes keeps the line its attach step types below the message.
        EXPECT_TRUE(east.body.startsWith(QString::fromLatin1(c.body))) << east.body.toStdString();
        ASSERT_EQ(east.attachments.size(), 1u);
        EXPECT_EQ(east.attachments[0].content, QByteArray("EAST  widgets   12\r\n"));
        ASSERT_EQ(west.attachments.size(), 1u);
        EXPECT_EQ(west.attachments[0].content, QByteArray("WEST  widgets    3\r\n"));
        EXPECT_TRUE(job.checkFilesKept().isEmpty());
    }
}

TEST(MailBatch, AMessageThatDoesNotGoIsKeptAndTheOthersStillGo) {
    struct Case {
        const char* name;
        SmtpSinkOptions server;
        const char* said;
        size_t delivered;
    };
    const Case cases[] = {
        {"refuses the first recipient",
         {.refuse = {QStringLiteral("ann@x.org")}},
         "refused the recipient ann@x.org: 550 5.1.1 <ann@x.org>: Recipient address rejected. Draft written to ",
         1},
        {"stops answering",
         {.stall = true},
         "did not take the message: the server did not answer in time. 2 drafts written to ",
         0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MailJob job(c.server);
        ASSERT_TRUE(job.sink.running()) << job.sink.problem().toStdString();
        const SwdeskRun r = job.run(kOneReport);
        EXPECT_EQ(r.exitCode, kExitNotDelivered) << r.err.toStdString();
        EXPECT_TRUE(r.out.contains(QStringLiteral("FAILED    REGIONS"))) << r.out.toStdString();
        // The batch line says why, how many went and where the rest is, in sentences.
        EXPECT_TRUE(r.out.contains(QString::fromLatin1(c.said))) << r.out.toStdString();
        EXPECT_TRUE(r.out.contains(QStringLiteral("%1 of 2 messages of report REGIONS were sent.").arg(c.delivered)))
            << r.out.toStdString();
        const auto got = job.sink.messages();
        ASSERT_EQ(got.size(), c.delivered);
        if (c.delivered) {
            EXPECT_EQ(got[0].recipients, (QStringList{QStringLiteral("bob@y.org"), QStringLiteral("carl@z.org")}));
        }
        // The messages that did not go are kept for the user as drafts, named on the line.
        const QStringList drafts = job.checkFilesKept();
        ASSERT_EQ(drafts.size(), static_cast<qsizetype>(2 - c.delivered));
        for (const QString& d : drafts) EXPECT_TRUE(r.out.contains(QFileInfo(d).fileName())) << r.out.toStdString();
        const ParsedMail kept = ParsedMail::parseFile(drafts[0]);
        EXPECT_EQ(kept.to, QStringList{QStringLiteral("ann@x.org")});
        EXPECT_EQ(kept.subject, QStringLiteral("Attached reports from ACME"));
        ASSERT_EQ(kept.attachments.size(), 1u);
        EXPECT_EQ(kept.attachments[0].content, QByteArray("EAST  widgets   12\r\n"));
    }
}

TEST(MailBatch, AMailServerThatStopsAnsweringLeavesTheWholeQueuesMessagesAsDrafts) {
    for (const char* process : {"Outlook Express e-mail", "Lotus Notes"}) {
        SCOPED_TRACE(process);
        MailJob job({.stall = true}, process);
        ASSERT_TRUE(job.sink.running()) << job.sink.problem().toStdString();
        job.home.setting("Mail timeout", QStringLiteral("1"));
        const SwdeskRun r = job.run(kWholeQueue);
        EXPECT_EQ(r.exitCode, kExitNotDelivered) << r.err.toStdString();
        // The line says how many went and where the rest are.
        EXPECT_TRUE(r.out.startsWith(QStringLiteral("FAILED    REGIONS")) &&
                    r.out.contains(QStringLiteral("0 of 2 messages of report REGIONS were sent.")))
            << r.out.toStdString();
        const QStringList drafts = job.checkFilesKept();
        ASSERT_EQ(drafts.size(), 2) << r.out.toStdString();
        for (const QString& d : drafts) EXPECT_TRUE(r.out.contains(QFileInfo(d).fileName())) << r.out.toStdString();
    }
}

// A MAILTO: entry that is no address (a comma list, a broken address, one
// with a line break in it) keeps its message from going: the message is kept
// as a draft with every entry as the report wrote it, for the user to mend
// and send; no entry adds a header of its own.
TEST(MailBatch, AMessageHeldBackForAnEntryThatIsNoAddressKeepsEveryEntry) {
    const std::string report =
        "name=REGIONS\njob=NIGHTLY\nuser=SWUSER\njobnumber=200001\nnumber=1\nwidth=80\nformtype=*STD\n"
        "date=2024-06-30\ntime=23:59:01\nuserdata=JUNE\n[records]\n"
        "001 SALES BY REGION\n"
        "   1MAILTO:Ann@x.org;bob@ REPORT:EAST\n"
        "   1EAST  widgets   12\n"
        "   1MAILTO:carl@z.org, dora@w.org REPORT:WEST\n"
        "   1WEST  widgets    3\n"
        "   1MAILTO:eve@x.org\rBcc: mallory@evil.example REPORT:NORTH\n"
        "   1NORTH widgets    7\n";
    MailJob job({}, "Outlook e-mail", report);
    ASSERT_TRUE(job.sink.running()) << job.sink.problem().toStdString();
    const SwdeskRun r = job.run(kWholeQueue);
    EXPECT_EQ(r.exitCode, kExitNotDelivered) << r.err.toStdString();
    EXPECT_TRUE(r.out.contains(QStringLiteral("0 of 3 messages of report REGIONS were sent."))) << r.out.toStdString();
    EXPECT_TRUE(job.sink.recipientsGiven().isEmpty());
    // Outlook takes the addresses in lower case.
    const std::map<QByteArray, QByteArray> expected = {
        {"EAST  widgets   12\r\n", "ann@x.org, bob@"},
        {"WEST  widgets    3\r\n", "carl@z.org, dora@w.org"},
        {"NORTH widgets    7\r\n", "eve@x.org bcc: mallory@evil.example"},
    };
    const QStringList drafts = job.checkFilesKept();
    ASSERT_EQ(drafts.size(), 3) << r.out.toStdString();
    std::map<QByteArray, QByteArray> kept;
    for (const QString& d : drafts) {
        const ParsedMail mail = ParsedMail::parseFile(d);
        ASSERT_EQ(mail.attachments.size(), 1u);
        kept[mail.attachments[0].content] = mail.header("To");
        EXPECT_TRUE(mail.header("Bcc").isEmpty());
        EXPECT_EQ(mail.unsent, QStringLiteral("1"));
    }
    EXPECT_EQ(kept, expected);
}

// A long report goes to each list in its parts, each whole and right, and is
// kept whole and right when the server stops answering; the user's earlier
// files stay as they were.
TEST(MailBatch, ALongReportsPartsAreMailedAndKeptWhole) {
    constexpr int kLines = 12000;
    std::string report =
        "name=REGIONS\njob=NIGHTLY\nuser=SWUSER\njobnumber=200001\nnumber=1\nwidth=80\nformtype=*STD\n"
        "date=2024-06-30\ntime=23:59:01\nuserdata=JUNE\n[records]\n";
    QByteArray part[2];
    for (int p = 0; p < 2; ++p) {
        report += p == 0 ? "001 MAILTO:ann@x.org REPORT:EAST\n" : "001 MAILTO:bob@y.org REPORT:WEST\n";
        for (int i = 1; i <= kLines; ++i) {
            const QByteArray text = QStringLiteral("LINE %1 OF PART %2   AMOUNT %3.00")
                                        .arg(i, 6, 10, QLatin1Char('0'))
                                        .arg(p + 1)
                                        .arg(i * 7 % 1000, 5)
                                        .toLatin1();
            report += (i % 60 == 0 ? "001 " : "   1") + text.toStdString() + "\n";
            part[p] += text + "\r\n";
        }
    }
    for (const bool stall : {false, true}) {
        SCOPED_TRACE(stall ? "the server stops answering" : "the server takes them");
        MailJob job({.stall = stall}, "Outlook e-mail", report);
        ASSERT_TRUE(job.sink.running()) << job.sink.problem().toStdString();
        job.home.setting("Mail timeout", QStringLiteral("1"));
        const SwdeskRun r = job.run(kWholeQueue);
        EXPECT_EQ(r.exitCode, stall ? kExitNotDelivered : 0) << r.err.toStdString();
        std::vector<ParsedMail> mails;
        for (const auto& m : job.sink.messages()) mails.push_back(ParsedMail::parse(m.data));
        const QStringList drafts = job.checkFilesKept();
        for (const QString& d : drafts) mails.push_back(ParsedMail::parseFile(d));
        EXPECT_EQ(drafts.size(), stall ? 2 : 0) << r.out.toStdString();
        ASSERT_EQ(mails.size(), 2u) << r.out.toStdString();
        QList<QByteArray> got;
        for (const ParsedMail& m : mails) {
            ASSERT_EQ(m.attachments.size(), 1u);
            got << m.attachments[0].content;
        }
        std::sort(got.begin(), got.end());
        EXPECT_TRUE(got[0] == part[0]) << got[0].size() << " bytes, " << part[0].size() << " expected";
        EXPECT_TRUE(got[1] == part[1]) << got[1].size() << " bytes, " << part[1].size() << " expected";
    }
}

// A part under a "MAILTO:" line that gives no address goes to nobody: it is
// kept as a draft, and the line says so and where it is; the others still
// go, or are kept too when the server stops answering.
TEST(MailBatch, ThePagesUnderAMailtoLineWithNoAddressAreKeptAndSaid) {
    const std::string report =
        "name=REGIONS\njob=NIGHTLY\nuser=SWUSER\njobnumber=200001\nnumber=1\nwidth=80\nformtype=*STD\n"
        "date=2024-06-30\ntime=23:59:01\nuserdata=JUNE\n[records]\n"
        "001 SALES BY REGION\n"
        "   1MAILTO:ann@x.org REPORT:EAST\n"
        "   1EAST  widgets   12\n"
        "   1MAILTO: REPORT:NORTH\n"
        "   1NORTH widgets    7\n"
        "   1MAILTO:bob@y.org REPORT:WEST\n"
        "   1WEST  widgets    3\n";
    for (const char* process : {"Outlook e-mail", "Outlook Express e-mail", "Lotus Notes"})
        for (const bool stall : {false, true}) {
            SCOPED_TRACE(std::string(process) + (stall ? ", the server stops answering" : ""));
            MailJob job({.stall = stall}, process, report);
            ASSERT_TRUE(job.sink.running()) << job.sink.problem().toStdString();
            job.home.setting("Mail timeout", QStringLiteral("1"));
            const SwdeskRun r = job.run(kWholeQueue);
            EXPECT_EQ(r.exitCode, kExitNotDelivered) << r.err.toStdString();
            const int sent = stall ? 0 : 2;
            EXPECT_TRUE(r.out.startsWith(QStringLiteral("FAILED    REGIONS")) &&
                        r.out.contains(QStringLiteral("%1 of 3 messages of report REGIONS were sent. ").arg(sent)) &&
                        r.out.contains(QStringLiteral("A MAILTO: line of report REGIONS has no address right after the "
                                                      "keyword; the pages under it were not mailed. ")))
                << r.out.toStdString();
            EXPECT_EQ(job.sink.messages().size(), size_t(sent));
            const QStringList drafts = job.checkFilesKept();
            ASSERT_EQ(drafts.size(), 3 - sent) << r.out.toStdString();
            bool north = false;
            for (const QString& d : drafts) {
                EXPECT_TRUE(r.out.contains(QFileInfo(d).fileName())) << r.out.toStdString();
                const ParsedMail kept = ParsedMail::parseFile(d);
                ASSERT_EQ(kept.attachments.size(), 1u);
                if (!kept.attachments[0].content.contains("NORTH")) continue;
                north = true;
                EXPECT_TRUE(kept.to.isEmpty()) << kept.to.join(QLatin1Char(',')).toStdString();
                EXPECT_EQ(kept.attachments[0].content, QByteArray("NORTH widgets    7\r\n"));
            }
            EXPECT_TRUE(north);
        }
}

// One report named on the command line is attached to a message left for the
// user by every program but Outlook.
TEST(MailBatch, OutlookExpressAndNotesAttachTheOneReportInstead) {
    for (const char* process : {"Outlook Express e-mail", "Lotus Notes"}) {
        SCOPED_TRACE(process);
        MailJob job({}, process);
        ASSERT_TRUE(job.sink.running()) << job.sink.problem().toStdString();
        const SwdeskRun r = job.run(kOneReport);
        EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
        EXPECT_TRUE(job.sink.messages().empty());
        const QStringList drafts = job.checkFilesKept();
        ASSERT_EQ(drafts.size(), 1) << r.err.toStdString();
        // The batch line says where the message is.
        EXPECT_TRUE(r.out.contains(QStringLiteral("delivered REGIONS")) &&
                    r.out.contains(QStringLiteral("Draft written to ") + drafts[0]))
            << r.out.toStdString();
        const ParsedMail draft = ParsedMail::parseFile(drafts[0]);
        EXPECT_TRUE(draft.to.isEmpty());
        ASSERT_EQ(draft.attachments.size(), 1u);
        EXPECT_TRUE(draft.attachments[0].content.contains("MAILTO:bob@y.org;carl@z.org"));
    }
}

TEST(MailBatch, ADraftThatCannotBeWrittenFailsTheRun) {
    MailJob job({}, "Outlook Express e-mail");
    ASSERT_TRUE(job.sink.running()) << job.sink.problem().toStdString();
    // The drafts folder's name is taken by a file of the user's.
    const QString taken = job.home.path(QStringLiteral("out/REGIONS.txt"));
    job.home.setting("Drafts folder", taken);
    const SwdeskRun r = job.run(kOneReport);
    EXPECT_EQ(r.exitCode, kExitNotDelivered) << r.err.toStdString();
    EXPECT_TRUE(r.err.contains(QStringLiteral("drafts folder"))) << r.err.toStdString();
    EXPECT_TRUE(job.sink.messages().empty());
    EXPECT_TRUE(job.checkFilesKept().isEmpty());
}

// The mail server's password, set as the README says (swmailpass reads it from
// standard input, no display needed), is the one a nightly run signs in with; a
// password the tool refuses leaves the stored one in place.
TEST(MailBatch, ThePasswordSetWithSwmailpassSignsTheRunIn) {
    const SmtpSinkOptions server{.user = QStringLiteral("mailer"), .password = QStringLiteral("s3cr%t pass")};
    MailJob job(server);
    ASSERT_TRUE(job.sink.running()) << job.sink.problem().toStdString();
    job.home.setting("Mail user", QStringLiteral("mailer"));
    const SwdeskRun set = job.home.runProgram(QStringLiteral("swmailpass"), {}, "s3cr%t pass\n");
    EXPECT_EQ(set.exitCode, 0) << set.err.toStdString();
    const SwdeskRun refused = job.home.runProgram(QStringLiteral("swmailpass"), {}, "caf\xc3\xa9\n");
    EXPECT_EQ(refused.exitCode, 1);
    EXPECT_TRUE(refused.err.contains(QStringLiteral("printable ASCII"))) << refused.err.toStdString();

    const SwdeskRun r = job.run(kWholeQueue);
    EXPECT_EQ(r.exitCode, 0) << r.err.toStdString() << r.out.toStdString();
    EXPECT_EQ(job.sink.messages().size(), 2u);
    EXPECT_TRUE(job.checkFilesKept().isEmpty());

    // A wrong password: nothing goes, every message is kept as a draft, the earlier files stay.
    const SwdeskRun wrong = job.home.runProgram(QStringLiteral("swmailpass"), {}, "not it\n");
    EXPECT_EQ(wrong.exitCode, 0) << wrong.err.toStdString();
    const SwdeskRun refusedRun = job.run(kWholeQueue);
    EXPECT_EQ(refusedRun.exitCode, kExitNotDelivered) << refusedRun.err.toStdString();
    EXPECT_EQ(job.sink.messages().size(), 2u);
    EXPECT_EQ(job.checkFilesKept().size(), 2);
}
