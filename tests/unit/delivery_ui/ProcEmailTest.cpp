// The report as the body of a Netscape message: HTML paragraphs, or plain
// lines for the 4.6 program, which takes no HTML.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QRegularExpression>

#include "client/control/ScreenOptions.h"
#include "client/delivery/EmailBody.h"
#include "tests/support/TestSupport.h"
#include "tests/support/core/ScriptedHost.h"
#include "tests/support/core/TransferTestSupport.h"

// Runs ProcEmail once per Netscape version, each time on a fresh context, and reads back the body
// file passed to the one program it starts.
TEST(ProcEmail, NetscapeBodyIsHtmlOrPlainLinesFor46) {
    struct Case {
        const char* version;
        QStringList lines;  // the body file the program is started with
    };
    const Case cases[] = {
        {"4.6", {"FIRST & <b>", " ", "SECOND"}},
        {"4.8",
         {"<HTML>", "<HEAD>", "<META HTTP-EQUIV=\"Content-Type\" CONTENT=\"text/html; charset=windows-1252\">",
          "<META NAME=\"Generator\" CONTENT=\"Microsoft Word\">", "</HEAD>", "<BODY>", "",
          "<FONT FACE=\"Courier New\" SIZE=2><P>&nbsp;</P>", "<P>FIRST &amp; &lt;b&gt;</P>", "<P> </P>",
          "<P>SECOND</P>", "</FONT></BODY>", "</HTML>"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.version);
        TestContext t;
        std::shared_ptr<ScriptedHost> host = UseScriptedHost(t.ctx.run);
        PlainSplfScreen& screen = TextFileScreen(t.ctx);
        t.ctx.run.connection.gWorkDir = t.dir.path() + QStringLiteral("/work");
        ASSERT_TRUE(QDir().mkpath(t.ctx.run.connection.gWorkDir));
        // Two records: skip 001 puts FIRST & <b> on the first line, and spacing 2 leaves one blank
        // line before SECOND. That blank line is the single-space line in the 4.6 case and the <P>
        // </P> paragraph in the 4.8 case.
        host->replies(SpoolReplies::report({{"001", ' ', "FIRST & <b>"}, {"   ", '2', "SECOND"}}, " 80"));
        EmailState& email = Email(t.ctx.run);
        // The version reported by the target search picks the format: 4.6 gets plain lines with &,
        // < and > left as they are, 4.8 an HTML page with them escaped.
        t.ctx.run.targets.found({.netscapeVersion = QString::fromLatin1(c.version)});
        email.gMailProgram = QStringLiteral("netscape");
        ScreenProgress progress(screen);
        const DownloadOptions options = ReadScreenOptions(screen, t.ctx.run.download.minusSignApplicable());
        const SpoolFileRow row = SampleRow();
        ReportJob job{t.ctx.run, ProcessTypeOf(Destination::NetscapeMail), options, progress, row};
        ASSERT_TRUE(ProcEmail(job));
        ASSERT_EQ(t.processes->started().size(), 1u);
        const auto& start = t.processes->started().front();
        EXPECT_EQ(start.program, QStringLiteral("netscape"));
        ASSERT_EQ(start.args.size(), 2);
        EXPECT_EQ(start.args[0], QStringLiteral("-compose"));
        QFile body(start.args[1]);
        ASSERT_TRUE(body.open(QIODevice::ReadOnly));
        // The file is split on CRLF with empty parts skipped, so the expected list must also lose
        // its empty entries. The one-character regex does that; without it the empty line after
        // <BODY> in the 4.8 case could never match.
        EXPECT_EQ(QString::fromLatin1(body.readAll())
                      .split(QStringLiteral("\r\n"), Qt::SkipEmptyParts)
                      .join(QLatin1Char('|')),
                  c.lines.filter(QRegularExpression(QStringLiteral("."))).join(QLatin1Char('|')));
    }
}
