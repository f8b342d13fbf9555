// The mail programs' stand-ins: each takes the key strings and calls that its
// deliveries send, and refuses anything else.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "platform/MailAutomation.h"
#include "platform/MailStandIns.h"
#include "platform/MemoryMachineRegistry.h"
#include "platform/RegistryAccess.h"
#include "platform/SendKeys.h"
#include "tests/doubles/RecordingAutomation.h"
#include "tests/doubles/RecordingKeyboard.h"
#include "tests/doubles/RecordingMailOutbox.h"
#include "tests/doubles/RecordingProcessStarter.h"

namespace {
class StandIns : public ::testing::Test {
protected:
    void SetUp() override {
        outbox = std::make_shared<RecordingMailOutbox>();
        standIns = std::make_unique<MailStandIns>(outbox);
        auto k = std::make_unique<RecordingKeyboard>();
        // Keeps a raw pointer to the recording keyboard before the unique_ptr is moved into the
        // wrapper, so tests can still inspect what reached it.
        inner = k.get();
        keyboard = standIns->wrap(std::unique_ptr<Keyboard>(std::move(k)));
        starter = standIns->wrap(std::unique_ptr<ProcessStarter>(std::make_unique<RecordingProcessStarter>()));
        automation = standIns->wrap(std::unique_ptr<Automation>(std::make_unique<RecordingAutomation>()));
        // Each file holds the same line, "report text\n". The Outlook Express body step expects
        // that line back from files[3] (body.txt).
        for (const char* n : {"a (1).txt", "b+{x}.pdf", "c.txt", "body.txt"}) {
            QFile f(QDir(dir.path()).filePath(QString::fromLatin1(n)));
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write("report text\n");
            files << f.fileName();
        }
    }
    // Keys as the deliveries send them: data typed literally.
    void keys(const QString& k) { keyboard->sendKeys(k, true); }
    // Unlike keys(), the text goes through SendKeys::literal first, so characters such as +, % or
    // { in a path or subject are typed as themselves.
    void type(const QString& data) { keyboard->sendKeys(SendKeys::literal(data), true); }
    // The memo's attach step with two back-tabs each side (tab count 1, or the extra tab of this version).
    void notesAttach(const QString& file) {
        // This activation only succeeds while a memo is open, so notesAttach must follow
        // composeMemo.
        ASSERT_TRUE(keyboard->activate(QStringLiteral("Lotus Notes")));
        // Ctrl+End, Enter, Enter, the underscore line and Enter put "\n\n__________\n" into the
        // memo body for each attach. Two attaches therefore give the body checked in the Notes
        // test.
        for (const char* k : {"+{TAB}", "+{TAB}", "^{END}", "{Enter}", "{Enter}", "__________", "{Enter}", "%FA"})
            keys(QString::fromLatin1(k));
        type(file);
        for (const char* k : {"%r", "+{TAB}", "+{TAB}"}) keys(QString::fromLatin1(k));
    }
    // Reduces a message's attachments to their paths in order, so they compare directly with
    // slices of files.
    QStringList attachments(const MailMessage& m) {
        QStringList p;
        for (const auto& a : m.attachments) p << a.path;
        return p;
    }

    QTemporaryDir dir;
    QStringList files;
    std::shared_ptr<RecordingMailOutbox> outbox;
    std::unique_ptr<MailStandIns> standIns;
    RecordingKeyboard* inner = nullptr;
    std::unique_ptr<Keyboard> keyboard;
    std::unique_ptr<ProcessStarter> starter;
    std::unique_ptr<Automation> automation;
};
}  // namespace

// Starting "swmail-netscape" with "-compose" yields a nonzero task id. Each attach activates the
// "Composition" window, opens the attach dialog with %FHF, types the path and confirms with Enter.
// Nothing reaches the outbox until closeWindows, which returns 1 for the one window it closes and
// files that window as an unsent draft holding files[0] and files[1] in order. inner->sent() stays
// empty, so none of these keys reach the wrapped keyboard.
TEST_F(StandIns, NetscapeAttachesEachFileTypedIntoItsAttachDialog) {
    const qint64 task = starter->startTask(QStringLiteral("swmail-netscape"), {QStringLiteral("-compose")},
                                           ProcessStarter::NormalFocus);
    ASSERT_NE(task, 0);
    for (int i = 0; i < 2; ++i) {
        ASSERT_TRUE(keyboard->activate(QStringLiteral("Composition")));
        keys(QStringLiteral("%FHF"));
        type(files[i]);
        keys(QStringLiteral("{Enter}"));
    }
    EXPECT_TRUE(outbox->entries.empty());  // the user finishes the message
    EXPECT_EQ(standIns->closeWindows(), 1);
    ASSERT_EQ(outbox->entries.size(), 1u);
    EXPECT_FALSE(outbox->entries[0].sent);
    EXPECT_EQ(attachments(outbox->entries[0].message), files.mid(0, 2));
    EXPECT_TRUE(inner->sent().empty());
}

// A second argument after "-compose" names a file whose text becomes the body, with htmlBody set.
// The check shows the entity "&amp;" is kept as written, not decoded.
TEST_F(StandIns, NetscapeComposeWithAFileHasItAsTheBody) {
    QFile html(QDir(dir.path()).filePath(QStringLiteral("w.txt")));
    ASSERT_TRUE(html.open(QIODevice::WriteOnly));
    html.write("<HTML>\r\n<BODY>\r\n<P>A &amp; B</P>\r\n</BODY>\r\n</HTML>\r\n");
    html.close();
    ASSERT_NE(starter->startTask(QStringLiteral("swmail-netscape"), {QStringLiteral("-compose"), html.fileName()},
                                 ProcessStarter::NormalFocus),
              0);
    standIns->closeWindows();
    ASSERT_EQ(outbox->entries.size(), 1u);
    EXPECT_TRUE(outbox->entries[0].message.htmlBody);
    EXPECT_TRUE(outbox->entries[0].message.body.contains(QStringLiteral("<P>A &amp; B</P>")));
}

TEST_F(StandIns, OutlookExpressTakesTheSequencesOfAttachmentAutomaticMailAndBody) {
    // Attachment: task activation, Insert Attachment, path, Attach.
    qint64 task = starter->startTask(QStringLiteral("swmail-msimn.exe"), {QStringLiteral("/mailurl:test")},
                                     ProcessStarter::NormalFocus);
    // The Outlook Express window here is reached through the task id returned by startTask, not by
    // a title.
    ASSERT_TRUE(keyboard->activateTask(task));
    keys(QStringLiteral("%IA"));
    type(files[1]);
    keys(QStringLiteral("%A"));
    // An attachment without a send is only filed when the window is closed, as an unsent entry.
    standIns->closeWindows();
    ASSERT_EQ(outbox->entries.size(), 1u);
    EXPECT_EQ(attachments(outbox->entries[0].message), QStringList{files[1]});

    // Automatic mail: recipients, two tabs, subject, tab, message; the window
    // is then known by its subject; attach with Enter; File Send.
    task = starter->startTask(QStringLiteral("C:\\Program Files\\Outlook Express\\MSIMN.EXE"),
                              {QStringLiteral("/mailurl:test")}, ProcessStarter::NormalFocus);
    ASSERT_TRUE(keyboard->activate(QStringLiteral("New Message")));
    // The recipients are one semicolon-separated string; the message later holds them as two
    // addresses.
    keyboard->sendKeys(SendKeys::literal(QStringLiteral("ann@x.org;bob@y.org")), false);
    keys(QStringLiteral("{TAB}"));
    keys(QStringLiteral("{TAB}"));
    type(QStringLiteral("Sales (100%) ^ {east}"));
    keys(QStringLiteral("{TAB}"));
    type(QStringLiteral("Please find report(s) from ACME~ attached."));
    ASSERT_TRUE(keyboard->activate(QStringLiteral("Sales (100%) ^ {east}")));
    keys(QStringLiteral("%IA"));
    type(files[2]);
    keys(QStringLiteral("{ENTER}"));
    // %FE files the message as sent at once, with no closeWindows call. openWindows being empty
    // shows the send also closes the window.
    keys(QStringLiteral("%FE"));
    ASSERT_EQ(outbox->entries.size(), 2u);
    const MailMessage& sent = outbox->entries[1].message;
    EXPECT_TRUE(outbox->entries[1].sent);
    EXPECT_EQ(sent.to, (QStringList{QStringLiteral("ann@x.org"), QStringLiteral("bob@y.org")}));
    EXPECT_EQ(sent.subject, QStringLiteral("Sales (100%) ^ {east}"));
    EXPECT_EQ(sent.body, QStringLiteral("Please find report(s) from ACME~ attached."));
    EXPECT_EQ(attachments(sent), QStringList{files[2]});
    EXPECT_TRUE(standIns->openWindows().isEmpty());

    // Body: back into the text, Insert Text from File, path, Open.
    task = starter->startTask(QStringLiteral("swmail-msimn.exe"), {QStringLiteral("/mailurl:test")},
                              ProcessStarter::NormalFocus);
    ASSERT_TRUE(keyboard->activateTask(task));
    // Shift+Tab moves back into the text before %IT. The chosen file's contents then become the
    // whole body.
    keys(QStringLiteral("+{TAB}"));
    keys(QStringLiteral("%IT"));
    type(files[3]);
    keys(QStringLiteral("%O"));
    standIns->closeWindows();
    ASSERT_EQ(outbox->entries.size(), 3u);
    EXPECT_EQ(outbox->entries[2].message.body, QStringLiteral("report text\n"));
}

TEST_F(StandIns, NotesMemoTakesAttachmentsWithTheDefaultTabsAndSendsTheAutomaticMail) {
    // Both objects come from the wrapped automation by their kProgId. Their MailServer and
    // MailFile strings are what the memo steps are given.
    NotesUIWorkspace ws(automation->createObject(QString::fromLatin1(NotesUIWorkspace::kProgId)));
    NotesSession session(automation->createObject(QString::fromLatin1(NotesSession::kProgId)));
    const QString server = session.environmentString(QStringLiteral("MailServer"));
    const QString file = session.environmentString(QStringLiteral("MailFile"));
    EXPECT_TRUE(session.version().startsWith(QStringLiteral("Release 6")));
    // composeMemo is refused unless openMailDatabase came first; the errors test checks this.
    ws.openMailDatabase(server, file);
    {
        NotesUIDocument memo = ws.composeMemo(server, file);
        for (int i = 0; i < 2; ++i) {  // two reports, tab counts 1 and 1
            notesAttach(files[i]);
            keys(QStringLiteral("{RIGHT}"));
        }
    }  // released: left to the user
    ASSERT_EQ(outbox->entries.size(), 1u);
    EXPECT_FALSE(outbox->entries[0].sent);
    // The two attach steps give 2 × "\n\n__________\n".
    EXPECT_EQ(outbox->entries[0].message.body, QStringLiteral("\n\n__________\n\n\n__________\n"));
    EXPECT_EQ(attachments(outbox->entries[0].message), files.mid(0, 2));

    // The automatic mail's attach step (with the extra tab of this version), then its send step.
    NotesUIDocument memo = ws.composeMemo(server, file);
    notesAttach(files[2]);
    // After the attach step's back-tabs, the recipients are typed, three tabs lead to the subject,
    // and a tab plus Ctrl+Home lead to the start of the text.
    type(QStringLiteral("ann@x.org;bob@y.org"));
    for (const char* k : {"{TAB}", "{TAB}", "{TAB}"}) keys(QString::fromLatin1(k));
    type(QStringLiteral("ACME"));
    keys(QStringLiteral("{TAB}"));
    // Ctrl+Home puts the typed text ahead of the attach step's separator. That is why the expected
    // body is the text followed by "\n\n__________\n".
    keys(QStringLiteral("^{HOME}"));
    type(QStringLiteral("Please find report(s) from ACME attached."));
    keys(QStringLiteral("%AS"));
    // The send happens on %AS followed by Enter, so only after Enter is there a second entry,
    // marked sent.
    keys(QStringLiteral("{Enter}"));
    ASSERT_EQ(outbox->entries.size(), 2u);
    const MailMessage& sent = outbox->entries[1].message;
    EXPECT_TRUE(outbox->entries[1].sent);
    EXPECT_EQ(sent.to, (QStringList{QStringLiteral("ann@x.org"), QStringLiteral("bob@y.org")}));
    EXPECT_EQ(sent.subject, QStringLiteral("ACME"));
    EXPECT_EQ(sent.body, QStringLiteral("Please find report(s) from ACME attached.\n\n__________\n"));
    EXPECT_EQ(attachments(sent), QStringList{files[2]});
}

TEST_F(StandIns, NotesBodyByFieldAppendTextIsLeftToTheUser) {
    NotesUIWorkspace ws(automation->createObject(QStringLiteral("Notes.NotesUIWorkspace")));
    ws.openMailDatabase(QString(), QStringLiteral("mail/user.nsf"));
    // The memo is a temporary released at the end of this statement, so by the next line its draft
    // is in the outbox. Its body is exactly the appended text, with "\r\n" kept.
    ws.composeMemo(QString(), QStringLiteral("mail/user.nsf"))
        .fieldAppendText(QStringLiteral("Body"), QStringLiteral("l1\r\nl2"));
    ASSERT_EQ(outbox->entries.size(), 1u);
    EXPECT_EQ(outbox->entries[0].message.body, QStringLiteral("l1\r\nl2"));
}

TEST_F(StandIns, OutlookItemIsDraftedWhenDisplayedAndSentWhenSent) {
    EXPECT_THROW(automation->getObject(QStringLiteral("Outlook.application")), AutomationError);  // none running
    OutlookApplication app(automation->createObject(QStringLiteral("Outlook.application")));
    {
        OutlookMailItem item = app.createMailItem();
        item.display();
        item.attach(files[0]);
        item.attach(files[1]);
    }
    ASSERT_EQ(outbox->entries.size(), 1u);
    EXPECT_EQ(attachments(outbox->entries[0].message), files.mid(0, 2));
    // After createObject, getObject finds the running application.
    OutlookApplication again(automation->getObject(QStringLiteral("Outlook.application")));  // now running
    OutlookMailItem item = again.createMailItem();
    item.display();
    item.attach(files[2]);
    item.addRecipient(QStringLiteral("ann@x.org"));
    item.setSubject(QStringLiteral("Attached reports"));
    item.setBody(QStringLiteral("Please find reports attached."));
    // send files the second item as sent, with one recipient and the subject set through the item.
    item.send();
    ASSERT_EQ(outbox->entries.size(), 2u);
    EXPECT_TRUE(outbox->entries[1].sent);
    EXPECT_EQ(outbox->entries[1].message.to, QStringList{QStringLiteral("ann@x.org")});
    EXPECT_EQ(outbox->entries[1].message.subject, QStringLiteral("Attached reports"));
}

// What the stand-ins do not know is an error, never ignored.
TEST_F(StandIns, UnknownKeysCallsAndArgumentsAreErrors) {
    const qint64 ns = starter->startTask(QStringLiteral("swmail-netscape"), {QStringLiteral("-compose")},
                                         ProcessStarter::NormalFocus);
    ASSERT_TRUE(keyboard->activateTask(ns));
    // Each refused key string is tried on a new compose task, so an earlier refusal cannot leave
    // state that affects the next one. A menu that is not simulated, plain text, an unknown key
    // after %F, and a bare Enter all throw KeysError.
    for (const char* k : {"%E", "hello", "%F{TAB}", "{Enter}"}) {
        SCOPED_TRACE(k);
        ASSERT_TRUE(keyboard->activateTask(starter->startTask(
            QStringLiteral("swmail-netscape"), {QStringLiteral("-compose")}, ProcessStarter::NormalFocus)));
        EXPECT_THROW(keys(QString::fromLatin1(k)), KeysError);
    }
    ASSERT_TRUE(keyboard->activateTask(ns));
    keys(QStringLiteral("%FHF"));
    type(QDir(dir.path()).filePath(QStringLiteral("missing.txt")));
    // The attach dialog refuses a path to a file that does not exist when it is confirmed with
    // Enter.
    EXPECT_THROW(keys(QStringLiteral("{Enter}")), KeysError);

    EXPECT_EQ(
        starter->startTask(QStringLiteral("swmail-netscape"), {QStringLiteral("-mail")}, ProcessStarter::NormalFocus),
        0);
    EXPECT_EQ(starter->startTask(QStringLiteral("swmail-msimn.exe"), {}, ProcessStarter::NormalFocus), 0);

    OutlookApplication app(automation->createObject(QStringLiteral("Outlook.application")));
    OutlookMailItem item = app.createMailItem();
    try {
        // A method the Outlook mail item does not simulate throws AutomationError with number 438.
        // ADD_FAILURE marks the case where no error is raised.
        item.object().call(QStringLiteral("Save"));
        ADD_FAILURE() << "Save was taken";
    } catch (const AutomationError& e) {
        EXPECT_EQ(e.number, 438);
    }
    EXPECT_THROW(item.attach(QDir(dir.path()).filePath(QStringLiteral("missing.pdf"))), AutomationError);
    NotesSession session(automation->createObject(QStringLiteral("Notes.NotesSession")));
    EXPECT_THROW(session.environmentString(QStringLiteral("Location")), AutomationError);
    NotesUIWorkspace ws(automation->createObject(QStringLiteral("Notes.NotesUIWorkspace")));
    EXPECT_THROW(ws.composeMemo(QString(), QStringLiteral("mail/user.nsf")), AutomationError);  // database not opened
}

TEST_F(StandIns, KeysReachOtherWindowsOnlyThroughTheInnerKeyboard) {
    // The wrapper hands activation of any window it does not simulate to the inner keyboard. Here
    // that keyboard accepts only "Notepad", so the following keys arrive in inner unchanged.
    inner->canActivate = [](const QString& t) { return t == QLatin1String("Notepad"); };
    starter->startTask(QStringLiteral("swmail-netscape"), {QStringLiteral("-compose")}, ProcessStarter::NormalFocus);
    EXPECT_TRUE(keyboard->activate(QStringLiteral("Notepad")));
    keys(QStringLiteral("abc"));
    EXPECT_EQ(inner->keys(), QStringList{QStringLiteral("abc")});
    EXPECT_FALSE(keyboard->activate(QStringLiteral("Lotus Notes")));  // no memo open
}

TEST_F(StandIns, DiscoveryFindsTheFourProgramsWithUsableCommands) {
    auto registry = standIns->wrap(std::unique_ptr<MachineRegistry>(std::make_unique<MemoryMachineRegistry>()));
    const QString mail = QStringLiteral("Software\\Clients\\Mail\\");
    qint32 n = 0;
    const QString ns = ReadMachineRegistryValue(
        *registry, mail + QStringLiteral("Netscape Messenger\\Protocols\\mailto\\shell\\open\\command"), n);
    EXPECT_EQ(ns.left(n - 6), QStringLiteral("swmail-netscape"));
    const QString oe =
        ReadMachineRegistryValue(*registry, mail + QStringLiteral("Outlook Express\\shell\\open\\command"), n);
    // mid(1, …) skips the first character. For a value such as X + "swmail-msimn.exe…", the '.' is
    // at index 13, so mid(1, 16) gives exactly "swmail-msimn.exe".
    EXPECT_EQ(oe.mid(1, oe.indexOf(QLatin1Char('.')) + 3), QStringLiteral("swmail-msimn.exe"));
    for (const char* k : {"Microsoft Outlook\\shell\\open\\command", "Lotus Notes\\shell\\open\\command"})
        EXPECT_FALSE(ReadMachineRegistryValue(*registry, mail + QString::fromLatin1(k), n).isEmpty()) << k;
    // A key outside the mail clients, here Excel's CurVer, reads as empty.
    EXPECT_TRUE(ReadMachineRegistryValue(*registry, QStringLiteral("SOFTWARE\\Classes\\Excel.Application\\CurVer"), n)
                    .isEmpty());
}
