/*
 * Emulates the compose windows and automation objects of several mail programs, so that code
 * driving them by program starts, key strings, automation calls and registry look-ups ends at a
 * MailOutbox. The four decorators from wrap() share one State: the starter opens a Window for the
 * program names it knows, the keyboard routes key strings to the window last activated, the
 * automation layer hands out objects that build a MailMessage, and the registry answers the
 * programs' commands. Every other request goes to the wrapped inner object. A message ends in
 * MailOutbox::send when keys or calls send it, or in openDraft when it is closed unsent.
 */
#include "MailStandIns.h"

#include <QFile>
#include <QFileInfo>
#include <QMap>

#include "Codec.h"
#include "MemoryMachineRegistry.h"
#include "SendKeys.h"

namespace {
// Every refused key or input becomes a KeysError naming the place and what was refused; the
// callers rely on it never returning.
[[noreturn]] void refuse(const QString& where, const QString& what) {
    throw KeysError((where + QStringLiteral(" does not take ") + what).toStdString());
}

// One key of a key string: a typed character or a command ("%F", "+{TAB}").
struct Token {
    QString typed;
    QString command;
};

// Turns a key string into tokens through SendKeys::parse: a stroke with text stays typed, any
// other is spelled back as a command with its modifiers in the order +, ^, % and then the key, so
// Alt with F gives "%F" and Shift with Tab gives "+{TAB}". An unnamed key below 0x80 is its
// upper-case character; any other unnamed key is "{?}", which no window takes.
std::vector<Token> tokens(const QString& keys) {
    static const QMap<int, QString> names = {
        {Qt::Key_Tab, QStringLiteral("{TAB}")},     {Qt::Key_Return, QStringLiteral("{ENTER}")},
        {Qt::Key_End, QStringLiteral("{END}")},     {Qt::Key_Home, QStringLiteral("{HOME}")},
        {Qt::Key_Right, QStringLiteral("{RIGHT}")}, {Qt::Key_Left, QStringLiteral("{LEFT}")},
    };
    std::vector<Token> out;
    for (const KeyStroke& k : SendKeys::parse(keys)) {
        if (!k.text.isEmpty()) {
            out.push_back({k.text, {}});
            continue;
        }
        QString c;
        if (k.modifiers & Qt::ShiftModifier) c += QLatin1Char('+');
        if (k.modifiers & Qt::ControlModifier) c += QLatin1Char('^');
        if (k.modifiers & Qt::AltModifier) c += QLatin1Char('%');
        c += names.value(k.key, k.key < 0x80 ? QString(QChar(k.key)).toUpper() : QStringLiteral("{?}"));
        out.push_back({{}, c});
    }
    return out;
}

// Menu letters are matched against typed text only and in any case, so a command token never
// counts as a letter.
bool isLetter(const Token& t, char c) { return t.typed.compare(QString(QLatin1Char(c)), Qt::CaseInsensitive) == 0; }
QString show(const Token& t) {
    return t.typed.isEmpty() ? t.command : QStringLiteral("\"") + t.typed + QLatin1Char('"');
}

// What a program answers when the mail layer did not send a message.
constexpr int kNotSent = -2147467259;

// The automation error for a member an object does not handle, naming both, as in "Memo.Send".
AutomationError noSuchMember(const QString& object, const QString& member) {
    return AutomationError(
        438, QStringLiteral("Object doesn't support this property or method (%1.%2)").arg(object, member));
}

QString baseName(const QString& program) {
    // Keeps what follows the last slash or backslash, so both path styles give the bare file name;
    // with neither, the cut is -1 and the whole name stays.
    const qsizetype cut = std::max(program.lastIndexOf(QLatin1Char('/')), program.lastIndexOf(QLatin1Char('\\')));
    return program.mid(cut + 1);
}
}  // namespace

// ---------------------------------------------------------------- windows --

struct MailStandIns::State {
    std::shared_ptr<MailOutbox> outbox;
    // Points at MailStandIns::onProblem, so a handler set later still counts; the facade's
    // destructor clears it, because the decorators may keep State alive after it.
    std::function<void(const QString&)>* onProblem = nullptr;
    QStringList log;
    // Handed out by makeWindow from 7001 upward; a refused start answers 0, which is never one of
    // them.
    qint64 nextTask = 7001;
    struct Window;
    std::vector<std::shared_ptr<Window>> windows;
    // Held weakly, so getObject finds this object only while a caller still holds the one
    // createObject made.
    std::weak_ptr<AutomationObject> outlook;  // the running Outlook

    void problem(const QString& text) {
        if (onProblem && *onProblem) (*onProblem)(text);
    }
    // An unsent message is handed to the user. Called from destructors too:
    // nothing may leave it.
    bool present(const MailMessage& m) noexcept {
        // A failure in the result goes to onProblem and an exception is swallowed; either way the
        // answer is false, which closeWindows uses to count the drafts opened.
        try {
            const MailOutbox::Result r = outbox->openDraft(m);
            if (!r.ok()) problem(r.error);
            return r.ok();
        } catch (...) {
            return false;
        }
    }
    // A message that does not go has been kept as a draft by the mail layer.
    void send(const QString& where, const MailMessage& m) {
        const MailOutbox::Result r = outbox->send(m);
        if (r.ok()) return;
        // The error names the window's program and carries kNotSent as its number, the same number
        // OutlookItemObject gives a failed Send.
        KeysError e((where + QStringLiteral(": the message was not sent. ") + r.error).toStdString());
        e.number = kNotSent;
        throw e;
    }
    std::shared_ptr<Window> find(const std::function<bool(Window&)>& match);
};

// A compose window of one of the programs that take keys.
struct MailStandIns::State::Window {
    // The mode says which menu or dialog the next key reaches; each window class accepts only the
    // keys of its own path through these, and wrong() refuses the rest.
    enum Mode { Fields, MenuFile, MenuFileAttach, MenuInsert, MenuActions, AttachPath, TextPath, ConfirmSend };
    State* state;
    // Set by makeWindow from nextTask; memos made by NotesWorkspaceObject keep 0.
    qint64 task = 0;
    QString program;
    Mode mode = Fields;
    QString path;  // typed into the file dialog
    MailMessage message;
    // Set once the message has gone to the outbox or been presented; find, sendKeys and
    // openWindows skip closed windows and closeWindows drops them.
    bool closed = false;
    virtual ~Window() = default;
    virtual QString title() const = 0;
    virtual void key(const Token& t) = 0;

    void keys(const QString& keyString) {
        // The whole string is logged before the first key, so a key that throws still leaves the
        // attempt in the log; the keys before it have already changed the window.
        state->log << QStringLiteral("keys %1: %2").arg(title(), keyString);
        for (const Token& t : tokens(keyString)) key(t);
    }
    [[noreturn]] void wrong(const Token& t) {
        // Indexed by mode, so its order must follow the Mode enum; AttachPath and TextPath both
        // read as the file dialog.
        static const char* const modes[] = {"its text",        "the File menu",    "the Attach menu",
                                            "the Insert menu", "the Actions menu", "the file dialog",
                                            "the file dialog", "the send question"};
        refuse(program + QStringLiteral(" (") + QLatin1String(modes[mode]) + QLatin1Char(')'), show(t));
    }
    void attach() {
        // The typed path must name an existing regular file; when it does not, the window stays in
        // its dialog mode with the path as typed.
        if (!QFileInfo(path).isFile()) throw KeysError((program + QStringLiteral(": no file ") + path).toStdString());
        message.attachments.push_back({path, {}});
        path.clear();
        mode = Fields;
    }
    // Typing into the file dialog; true when the token was that.
    bool dialogTyping(const Token& t) {
        // Only typed text in either file-dialog mode is taken here; commands such as {ENTER} fall
        // through to the window's own handling of its dialog.
        if ((mode != AttachPath && mode != TextPath) || t.typed.isEmpty()) return false;
        path += t.typed;
        return true;
    }
    void close() {
        // Presents the message at most once, however often the window is closed.
        if (closed) return;
        closed = true;
        state->present(message);
    }
};

std::shared_ptr<MailStandIns::State::Window> MailStandIns::State::find(const std::function<bool(Window&)>& match) {
    // Searches from the newest window back, so when two open windows match, the one started last
    // is found.
    for (auto it = windows.rbegin(); it != windows.rend(); ++it)
        if (!(*it)->closed && match(**it)) return *it;
    return nullptr;
}

namespace {
using Window = MailStandIns::State::Window;

// Takes only the attach path, Alt+F, H, F, the path typed and Enter; the body comes from the file
// given at start and no key sends it, so its message leaves only through closeWindows.
struct NetscapeWindow : Window {
    QString title() const override { return QStringLiteral("Composition"); }
    void key(const Token& t) override {
        if (dialogTyping(t)) return;
        if (mode == Fields && t.command == QLatin1String("%F"))
            mode = MenuFile;
        else if (mode == MenuFile && isLetter(t, 'H'))
            mode = MenuFileAttach;
        else if (mode == MenuFileAttach && isLetter(t, 'F'))
            mode = AttachPath;
        else if (mode == AttachPath && t.command == QLatin1String("{ENTER}"))
            attach();
        else
            wrong(t);
    }
};

struct OutlookExpressWindow : Window {
    enum Field { To, Cc, Subject, Text, FieldCount };
    int focus = To;
    QString fields[FieldCount];
    QString title() const override {
        // The title follows the typed subject, so once a subject is typed, activate() must name it
        // to reach this window.
        return fields[Subject].isEmpty() ? QStringLiteral("New Message") : fields[Subject];
    }
    void key(const Token& t) override {
        if (dialogTyping(t)) return;
        const QString& c = t.command;
        switch (mode) {
            // Tab and Shift+Tab cycle the focus and wrap around: from Text (3) Tab gives (3+1)%4 =
            // 0, To, and from To Shift+Tab gives (0+4-1)%4 = 3, Text. Enter adds a line only in
            // Text.
            case Fields:
                if (!t.typed.isEmpty())
                    fields[focus] += t.typed;
                else if (c == QLatin1String("{TAB}"))
                    focus = (focus + 1) % FieldCount;
                else if (c == QLatin1String("+{TAB}"))
                    focus = (focus + FieldCount - 1) % FieldCount;
                else if (c == QLatin1String("{ENTER}") && focus == Text)
                    fields[Text] += QLatin1Char('\n');
                else if (c == QLatin1String("%I"))
                    mode = MenuInsert;
                else if (c == QLatin1String("%F"))
                    mode = MenuFile;
                else
                    wrong(t);
                return;
            case MenuInsert:
                if (isLetter(t, 'A'))
                    mode = AttachPath;
                else if (isLetter(t, 'T'))
                    mode = TextPath;
                else
                    wrong(t);
                return;
            case MenuFile:
                // Only E is taken in the File menu, and it sends at once; the mode goes back to
                // Fields first, so a send that fails leaves no window stuck in a menu.
                if (!isLetter(t, 'E')) wrong(t);
                mode = Fields;
                sendNow();
                return;
            case AttachPath:
                // Alt+A or Enter confirms the attach dialog; attach() then checks the file.
                if (c != QLatin1String("%A") && c != QLatin1String("{ENTER}")) wrong(t);
                attach();
                return;
            case TextPath: {
                if (c != QLatin1String("%O") && c != QLatin1String("{ENTER}")) wrong(t);
                QFile f(path);
                if (!f.open(QIODevice::ReadOnly))
                    throw KeysError((program + QStringLiteral(": no file ") + path).toStdString());
                // The file's bytes are decoded by Codec::toUnicode and appended at the end of the
                // message text.
                fields[Text] += Codec::toUnicode(f.readAll().toStdString());
                path.clear();
                mode = Fields;
                return;
            }
            default: wrong(t);
        }
    }
    void fill() {
        // The fields become the message only here, at send or through closeWindows, so the typed
        // text stays as it is until then.
        message.to = MailMessage::splitAddresses(fields[To]);
        message.cc = MailMessage::splitAddresses(fields[Cc]);
        message.subject = fields[Subject];
        message.body = fields[Text];
    }
    void sendNow() {
        fill();
        // closed is set before the send, so a send that throws leaves no open window for
        // closeWindows to present a second time.
        closed = true;  // sent, or kept by the mail layer
        state->send(program, message);
    }
};

struct NotesMemo : Window {
    // The five fields come first so that they index fields[5]; the two bars after them take no
    // typing.
    enum Stop { To, Cc, Bcc, Subject, Body, ActionBar, AttachmentBar };
    int focus = To;
    QString fields[5];
    // Typed text and Enter go in at the caret; ^{END}, ^{HOME} and {RIGHT} move it, and {RIGHT}
    // stops at the body's end.
    qsizetype caret = 0;  // in the Body
    bool sent = false;
    QString title() const override { return QStringLiteral("Lotus Notes"); }
    void type(const QString& text) {
        // Typing on a bar is refused; in the Body text goes in at the caret, which moves past it,
        // and in any other field it is appended.
        if (focus > Body) refuse(program + QStringLiteral(" (a bar of the memo)"), QStringLiteral("typing"));
        if (focus == Body) {
            fields[Body].insert(caret, text);
            caret += text.size();
        } else {
            fields[focus] += text;
        }
    }
    void key(const Token& t) override {
        if (dialogTyping(t)) return;
        const QString& c = t.command;
        switch (mode) {
            case Fields:
                if (!t.typed.isEmpty())
                    type(t.typed);
                else if (c == QLatin1String("{TAB}") && focus < Body)
                    ++focus;
                else if (c == QLatin1String("+{TAB}"))
                    focus = shiftTab();
                else if (c == QLatin1String("{ENTER}") && focus == Body)
                    type(QStringLiteral("\n"));
                else if (c == QLatin1String("^{END}"))
                    caret = fields[Body].size();
                else if (c == QLatin1String("^{HOME}"))
                    caret = 0;
                else if (c == QLatin1String("{RIGHT}"))
                    caret = std::min(caret + 1, fields[Body].size());
                else if (c == QLatin1String("%F"))
                    mode = MenuFile;
                else if (c == QLatin1String("%A"))
                    mode = MenuActions;
                else
                    wrong(t);
                return;
            case MenuFile:
                // Attaching runs Alt+F, A, the path typed, then Alt+R; Enter does not confirm this
                // dialog.
                if (!isLetter(t, 'A')) wrong(t);
                mode = AttachPath;
                return;
            case AttachPath:
                if (c != QLatin1String("%R")) wrong(t);
                attach();
                return;
            case MenuActions:
                // Sending runs Alt+A, S, then Enter at the send question; any other key there is
                // refused and the mode stays ConfirmSend.
                if (!isLetter(t, 'S')) wrong(t);
                mode = ConfirmSend;
                return;
            case ConfirmSend:
                if (c != QLatin1String("{ENTER}")) wrong(t);
                mode = Fields;
                fill();
                // sent keeps NotesDocumentObject's destructor from presenting the memo again, and
                // closed keeps any later keys away from it.
                sent = closed = true;  // sent, or kept by the mail layer
                state->send(program, message);
                return;
            default: wrong(t);
        }
    }
    int shiftTab() const {
        // From To, Shift+Tab goes to the action bar, then Body, then the attachment bar, then back
        // to To; from Cc, Bcc or Subject it steps back one field.
        switch (focus) {
            case To: return ActionBar;
            case ActionBar: return Body;
            case Body: return AttachmentBar;
            case AttachmentBar: return To;
            default: return focus - 1;
        }
    }
    void fill() {
        message.to = MailMessage::splitAddresses(fields[To]);
        // Bcc entries join cc, since MailMessage has only the to and cc lists.
        message.cc = MailMessage::splitAddresses(fields[Cc]) + MailMessage::splitAddresses(fields[Bcc]);
        message.subject = fields[Subject];
        message.body = fields[Body];
    }
};

std::shared_ptr<Window> makeWindow(MailStandIns::State& s, const QString& program, const QStringList& args) {
    // A program is known by its lower-cased file name and only with fixed arguments: "-compose"
    // with at most one file for kNetscapeProgram, exactly "/mailurl:test" for
    // kOutlookExpressProgram or msimn.exe; anything else gives nullptr.
    const QString name = baseName(program).toLower();
    std::shared_ptr<Window> w;
    if (name == QLatin1String(MailStandIns::kNetscapeProgram)) {
        if (args.value(0) != QLatin1String("-compose") || args.size() > 2) return nullptr;
        w = std::make_shared<NetscapeWindow>();
        w->program = QStringLiteral("Netscape");
        if (args.size() == 2) {
            QFile f(args[1]);
            // A body file that cannot be read refuses the start instead of opening a window
            // without the body.
            if (!f.open(QIODevice::ReadOnly)) return nullptr;
            const QString text = Codec::toUnicode(f.readAll().toStdString());
            w->message.body = text;
            // The body counts as HTML only when it begins with <HTML>, in any case.
            w->message.htmlBody = text.startsWith(QLatin1String("<HTML>"), Qt::CaseInsensitive);
        }
    } else if (name == QLatin1String(MailStandIns::kOutlookExpressProgram) || name == QLatin1String("msimn.exe")) {
        if (args != QStringList{QStringLiteral("/mailurl:test")}) return nullptr;
        w = std::make_shared<OutlookExpressWindow>();
        w->program = QStringLiteral("Outlook Express");
    } else {
        return nullptr;
    }
    w->state = &s;
    // Only an accepted window takes a task number, so a refused start leaves nextTask as it was.
    w->task = s.nextTask++;
    s.windows.push_back(w);
    return w;
}

// --------------------------------------------------------- decorators --

class StandInStarter : public ProcessStarter {
public:
    StandInStarter(std::shared_ptr<MailStandIns::State> s, std::unique_ptr<ProcessStarter> inner)
        : s_(std::move(s)), inner_(std::move(inner)) {}
    static bool ours(const QString& program) {
        const QString n = baseName(program).toLower();
        return n == QLatin1String(MailStandIns::kNetscapeProgram) ||
               n == QLatin1String(MailStandIns::kOutlookExpressProgram) || n == QLatin1String("msimn.exe");
    }
    bool start(const QString& program, const QStringList& args, bool hidden) override {
        // Other programs go to the inner starter; without one they are not started and the answer
        // is false.
        if (!ours(program)) return inner_ && inner_->start(program, args, hidden);
        // A known program goes through startTask with NormalFocus, whatever hidden says.
        return startTask(program, args, NormalFocus) != 0;
    }
    int run(const QString& program, const QStringList& args, int timeoutMs) override {
        // run() always goes to the inner starter, answering -1 when there is none.
        return inner_ ? inner_->run(program, args, timeoutMs) : -1;
    }
    qint64 startTask(const QString& program, const QStringList& args, WindowStyle style) override {
        if (!ours(program)) return inner_ ? inner_->startTask(program, args, style) : 0;
        s_->log << (QStringLiteral("start ") + (QStringList{baseName(program)} + args).join(QLatin1Char(' ')));
        const auto w = makeWindow(*s_, program, args);
        if (!w) s_->log << QStringLiteral("  refused");
        return w ? w->task : 0;
    }

private:
    std::shared_ptr<MailStandIns::State> s_;
    std::unique_ptr<ProcessStarter> inner_;
};

class StandInKeyboard : public Keyboard {
public:
    StandInKeyboard(std::shared_ptr<MailStandIns::State> s, std::unique_ptr<Keyboard> inner)
        : s_(std::move(s)), inner_(std::move(inner)) {}
    quint8 lockState(LockKey key) override { return inner_ ? inner_->lockState(key) : 0; }
    void toggleLock(LockKey key) override {
        if (inner_) inner_->toggleLock(key);
    }
    void sendKeys(const QString& keys, bool wait) override {
        // Keys go to the window last activated while it is open; once it is closed or gone, or
        // when none was activated, they go to the inner keyboard.
        const auto w = active_.lock();
        if (w && !w->closed) return w->keys(keys);
        if (inner_) inner_->sendKeys(keys, wait);
    }
    bool activate(const QString& title) override {
        // A window matches when its title starts with the text, in any case; active_ is replaced
        // even by null, so a failed activation stops keys from reaching an earlier window.
        const auto w = s_->find([&](Window& x) { return x.title().startsWith(title, Qt::CaseInsensitive); });
        active_ = w;
        if (w) return true;
        return inner_ && inner_->activate(title);
    }
    bool activateTask(qint64 taskId) override {
        const auto w = s_->find([&](Window& x) { return x.task == taskId; });
        active_ = w;
        if (w) return true;
        return inner_ && inner_->activateTask(taskId);
    }

private:
    std::shared_ptr<MailStandIns::State> s_;
    std::unique_ptr<Keyboard> inner_;
    std::weak_ptr<Window> active_;
};

// An automation object of the stand-ins: every operation is logged and
// answered by `handle`; what it does not know is error 438.
class StandInObject : public AutomationObject {
public:
    StandInObject(MailStandIns::State& s, QString name) : s_(s), name_(std::move(name)) {}
    QVariant call(const QString& member, const AutoArgs& args) override {
        logCall(member, args);
        return handle(member, args);
    }
    std::shared_ptr<AutomationObject> object(const QString& member, const AutoArgs& args) override {
        logCall(member, args);
        return child(member, args);
    }
    QVariant get(const QString& property) override {
        s_.log << QStringLiteral("get %1.%2").arg(name_, property);
        return read(property);
    }
    void set(const QString& property, const QVariant& value) override {
        s_.log << QStringLiteral("set %1.%2 = \"%3\"").arg(name_, property, value.toString());
        write(property, value);
    }

protected:
    virtual QVariant handle(const QString& member, const AutoArgs&) { throw noSuchMember(name_, member); }
    virtual std::shared_ptr<AutomationObject> child(const QString& member, const AutoArgs&) {
        throw noSuchMember(name_, member);
    }
    virtual QVariant read(const QString& property) { throw noSuchMember(name_, property); }
    virtual void write(const QString& property, const QVariant&) { throw noSuchMember(name_, property); }
    bool is(const QString& member, const char* name) const {
        return member.compare(QLatin1String(name), Qt::CaseInsensitive) == 0;
    }
    // A missing argument reads as an empty string instead of failing.
    static QString arg(const AutoArgs& args, int i) { return i < args.size() ? args[i].value.toString() : QString(); }
    MailStandIns::State& s_;
    QString name_;

private:
    void logCall(const QString& member, const AutoArgs& args) {
        QStringList shown;
        for (const AutoArg& a : args) {
            const QVariant& v = a.value;
            // Booleans are logged as True or False and strings in double quotes, giving lines such
            // as call Notes.NotesSession.GETENVIRONMENTSTRING("MailFile", True).
            shown << (v.typeId() == QMetaType::Bool ? (v.toBool() ? QStringLiteral("True") : QStringLiteral("False"))
                      : v.typeId() == QMetaType::QString ? QStringLiteral("\"%1\"").arg(v.toString())
                                                         : v.toString());
        }
        s_.log << QStringLiteral("call %1.%2(%3)").arg(name_, member, shown.join(QStringLiteral(", ")));
    }
};

// The mail server and file that the session reports, and the only ones OpenDatabase and
// ComposeDocument accept.
constexpr auto kMailServer = "";
constexpr auto kMailFile = "mail/user.nsf";

class NotesSessionObject : public StandInObject {
public:
    using StandInObject::StandInObject;
    QVariant handle(const QString& member, const AutoArgs& args) override {
        // Only a call whose second argument is true is answered, and only for the exact names
        // MailServer and MailFile; everything else fails as no such member.
        if (is(member, "GETENVIRONMENTSTRING") && args.size() == 2 && args[1].value.toBool()) {
            if (arg(args, 0) == QLatin1String("MailServer")) return QString::fromLatin1(kMailServer);
            if (arg(args, 0) == QLatin1String("MailFile")) return QString::fromLatin1(kMailFile);
        }
        return StandInObject::handle(member, args);
    }
    QVariant read(const QString& property) override {
        if (is(property, "NOTESVERSION")) return QString::fromLatin1(MailStandIns::kNotesVersion);
        return StandInObject::read(property);
    }
};

// The memo as a document object; the memo window takes the keys.
class NotesDocumentObject : public StandInObject {
public:
    NotesDocumentObject(MailStandIns::State& s, std::shared_ptr<NotesMemo> memo)
        : StandInObject(s, QStringLiteral("Memo")), memo_(std::move(memo)) {}
    ~NotesDocumentObject() override {
        // The memo is left to the user when nothing sent it.
        if (!memo_->sent) {
            // fill() copies the typed fields into the message first, since the fields hold them
            // until a send.
            memo_->fill();
            memo_->close();
        }
    }
    QVariant handle(const QString& member, const AutoArgs& args) override {
        if (is(member, "FieldAppendText") && args.size() == 2 &&
            arg(args, 0).compare(QLatin1String("Body"), Qt::CaseInsensitive) == 0) {
            // Appends at the end of the body and leaves the caret where it was.
            memo_->fields[NotesMemo::Body] += arg(args, 1);
            return {};
        }
        return StandInObject::handle(member, args);
    }

private:
    std::shared_ptr<NotesMemo> memo_;
};

class NotesWorkspaceObject : public StandInObject {
public:
    using StandInObject::StandInObject;
    QVariant handle(const QString& member, const AutoArgs& args) override {
        // OpenDatabase must name exactly the session's server and file, the inbox view and an
        // empty fourth argument; the last two flags are not checked.
        if (is(member, "OpenDatabase") && args.size() == 6 && arg(args, 0) == QLatin1String(kMailServer) &&
            arg(args, 1) == QLatin1String(kMailFile) && arg(args, 2) == QLatin1String("($Inbox)") &&
            arg(args, 3).isEmpty()) {
            opened_ = true;
            return {};
        }
        return StandInObject::handle(member, args);
    }
    std::shared_ptr<AutomationObject> child(const QString& member, const AutoArgs& args) override {
        // Here the server argument is not compared, only the file and the form; the database must
        // have been opened through this same workspace object first.
        if (is(member, "ComposeDocument") && args.size() == 3 && arg(args, 1) == QLatin1String(kMailFile) &&
            arg(args, 2) == QLatin1String("Memo")) {
            if (!opened_) throw AutomationError(4000, QStringLiteral("The mail database is not open"));
            auto memo = std::make_shared<NotesMemo>();
            memo->state = &s_;
            memo->program = QStringLiteral("Lotus Notes");
            // The memo joins the windows so that keys reach it by its title, but it has no task
            // number and closes only through its document object.
            s_.windows.push_back(memo);
            return std::make_shared<NotesDocumentObject>(s_, memo);
        }
        return StandInObject::child(member, args);
    }

private:
    bool opened_ = false;
};

class OutlookItemObject : public StandInObject {
public:
    explicit OutlookItemObject(MailStandIns::State& s) : StandInObject(s, QStringLiteral("MailItem")) {}
    // A displayed message that nobody sent is left to the user.
    ~OutlookItemObject() override {
        // Only an item that was displayed and not sent is presented when its last reference goes;
        // an item never displayed disappears with its message.
        if (displayed_ && !sent_) s_.present(message_);
    }
    QVariant handle(const QString& member, const AutoArgs& args) override {
        if (is(member, "Display") && args.isEmpty()) {
            displayed_ = true;
        } else if (is(member, "Attachments.Add") && args.size() == 1) {
            if (!QFileInfo(arg(args, 0)).isFile())
                throw AutomationError(-2147024894, QStringLiteral("Cannot find this file: ") + arg(args, 0));
            message_.attachments.push_back({arg(args, 0), {}});
        } else if (is(member, "Recipients.Add") && args.size() == 1) {
            // Each call adds one trimmed entry to To as given, without splitting it into
            // addresses.
            message_.to << arg(args, 0).trimmed();
        } else if (is(member, "Send") && args.isEmpty() && !sent_) {
            // Send is taken once: sent_ is set before the outbox call, so a failed send is not
            // presented again by the destructor, and a second Send is no such member.
            sent_ = true;  // sent, or kept by the mail layer
            const MailOutbox::Result r = s_.outbox->send(message_);
            if (!r.ok()) throw AutomationError(kNotSent, r.error);
        } else {
            return StandInObject::handle(member, args);
        }
        return {};
    }
    void write(const QString& property, const QVariant& value) override {
        if (is(property, "Subject"))
            message_.subject = value.toString();
        else if (is(property, "Body"))
            message_.body = value.toString();
        else
            StandInObject::write(property, value);
    }

private:
    MailMessage message_;
    bool displayed_ = false, sent_ = false;
};

class OutlookObject : public StandInObject {
public:
    using StandInObject::StandInObject;
    std::shared_ptr<AutomationObject> child(const QString& member, const AutoArgs& args) override {
        // CreateItem needs exactly one argument, 0, given as a value and not as an object.
        if (is(member, "CreateItem") && args.size() == 1 && args[0].value.toInt() == 0 && !args[0].object)
            return std::make_shared<OutlookItemObject>(s_);
        return StandInObject::child(member, args);
    }
};

class StandInAutomation : public Automation {
public:
    StandInAutomation(std::shared_ptr<MailStandIns::State> s, std::unique_ptr<Automation> inner)
        : s_(std::move(s)), inner_(std::move(inner)) {}
    std::shared_ptr<AutomationObject> getObject(const QString& progId) override {
        if (is(progId, "Outlook.application")) {
            s_->log << QStringLiteral("GetObject Outlook.application");
            // Found only while an object from createObject is still held; otherwise the look-up
            // fails with kCannotCreateObject.
            if (auto running = s_->outlook.lock()) return running;
            throw AutomationError(kCannotCreateObject, QStringLiteral("ActiveX component can't create object"));
        }
        // The Notes objects can only be created here, never found running.
        if (ours(progId))
            throw AutomationError(kCannotCreateObject, QStringLiteral("ActiveX component can't create object"));
        return inner(progId, true);
    }
    std::shared_ptr<AutomationObject> createObject(const QString& progId) override {
        if (!ours(progId)) return inner(progId, false);
        s_->log << (QStringLiteral("CreateObject ") + progId);
        if (is(progId, "Outlook.application")) {
            auto app = std::make_shared<OutlookObject>(*s_, QStringLiteral("Outlook.application"));
            s_->outlook = app;
            return app;
        }
        if (is(progId, "Notes.NotesSession"))
            return std::make_shared<NotesSessionObject>(*s_, QStringLiteral("Notes.NotesSession"));
        // ours() leaves only Notes.NotesUIWorkspace for this last case.
        return std::make_shared<NotesWorkspaceObject>(*s_, QStringLiteral("Notes.NotesUIWorkspace"));
    }
    std::shared_ptr<DdeConversation> ddeInitiate(const QString& application, const QString& topic) override {
        if (!inner_)
            throw AutomationError(kNoDdeAnswer, QStringLiteral("No foreign application responded to a DDE initiate"));
        return inner_->ddeInitiate(application, topic);
    }

private:
    static bool is(const QString& id, const char* name) {
        return id.compare(QLatin1String(name), Qt::CaseInsensitive) == 0;
    }
    static bool ours(const QString& id) {
        return is(id, "Outlook.application") || is(id, "Notes.NotesSession") || is(id, "Notes.NotesUIWorkspace");
    }
    std::shared_ptr<AutomationObject> inner(const QString& progId, bool running) {
        if (!inner_)
            throw AutomationError(kCannotCreateObject, QStringLiteral("ActiveX component can't create object"));
        return running ? inner_->getObject(progId) : inner_->createObject(progId);
    }
    std::shared_ptr<MailStandIns::State> s_;
    std::unique_ptr<Automation> inner_;
};

class StandInRegistry : public MachineRegistry {
public:
    // These values sit in a MemoryMachineRegistry that query, keyExists and lookup ask first, so
    // they hide the inner registry's values under the same keys; every other key reaches the inner
    // one.
    explicit StandInRegistry(std::unique_ptr<MachineRegistry> inner) : inner_(std::move(inner)) {
        const QString mail = QStringLiteral("HKEY_LOCAL_MACHINE\\Software\\Clients\\Mail\\");
        // The discovered commands come out as the stand-in programs: Netscape's
        // value loses its last five characters, Outlook Express's its first
        // one and everything past three characters after the first ".".
        ours_.setString(mail + QStringLiteral("Netscape Messenger\\Protocols\\mailto\\shell\\open\\command"), {},
                        QLatin1String(MailStandIns::kNetscapeProgram) + QStringLiteral(" \"%1\""));
        ours_.setString(QStringLiteral("HKEY_LOCAL_MACHINE\\SOFTWARE\\Netscape\\Netscape Navigator"),
                        QStringLiteral("CurrentVersion"), QStringLiteral("4.8 (en)"));
        // Filling %2 with "%1" leaves a %1 after /mailurl: in the stored command, for whoever
        // reads the command to fill.
        ours_.setString(mail + QStringLiteral("Outlook Express\\shell\\open\\command"), {},
                        QStringLiteral("\"%1\" /mailurl:%2")
                            .arg(QLatin1String(MailStandIns::kOutlookExpressProgram), QStringLiteral("%1")));
        ours_.setString(mail + QStringLiteral("Microsoft Outlook\\shell\\open\\command"), {},
                        QStringLiteral("\"swmail-outlook.exe\" /c ipm.note"));
        ours_.setString(mail + QStringLiteral("Lotus Notes\\shell\\open\\command"), {},
                        QStringLiteral("swmail-notes.exe"));
    }
    std::optional<QString> query(const QString& key, const QString& value) override {
        if (auto v = ours_.query(key, value)) return v;
        return inner_ ? inner_->query(key, value) : std::nullopt;
    }
    bool keyExists(const QString& key) override { return ours_.keyExists(key) || (inner_ && inner_->keyExists(key)); }
    std::optional<RegistryValue> lookup(const QString& key, const QString& value) override {
        if (auto v = ours_.lookup(key, value)) return v;
        return inner_ ? inner_->lookup(key, value) : std::nullopt;
    }

private:
    MemoryMachineRegistry ours_;
    std::unique_ptr<MachineRegistry> inner_;
};
}  // namespace

// ------------------------------------------------------------- facade --

MailStandIns::MailStandIns(std::shared_ptr<MailOutbox> outbox) : state_(std::make_shared<State>()) {
    state_->outbox = std::move(outbox);
    state_->onProblem = &onProblem;
}

MailStandIns::~MailStandIns() {
    // Windows still open are handed to the user before the facade goes, and onProblem is then cut
    // off, because the decorators may keep State alive after this object.
    closeWindows();
    state_->onProblem = nullptr;
}

std::unique_ptr<ProcessStarter> MailStandIns::wrap(std::unique_ptr<ProcessStarter> inner) {
    return std::make_unique<StandInStarter>(state_, std::move(inner));
}
std::unique_ptr<Keyboard> MailStandIns::wrap(std::unique_ptr<Keyboard> inner) {
    return std::make_unique<StandInKeyboard>(state_, std::move(inner));
}
std::unique_ptr<Automation> MailStandIns::wrap(std::unique_ptr<Automation> inner) {
    return std::make_unique<StandInAutomation>(state_, std::move(inner));
}
std::unique_ptr<MachineRegistry> MailStandIns::wrap(std::unique_ptr<MachineRegistry> inner) {
    // The registry wrapper needs no State: its values are fixed at construction.
    return std::make_unique<StandInRegistry>(std::move(inner));
}

int MailStandIns::closeWindows() {
    // Presents every open window except Notes memos and counts the drafts opened; an
    // OutlookExpressWindow first copies its fields into the message, since it fills it only at
    // send. Afterwards every closed window, memos included, is dropped from State.
    int drafts = 0;
    for (const auto& w : state_->windows) {
        // A Notes memo goes with its document object.
        if (w->closed || dynamic_cast<NotesMemo*>(w.get())) continue;
        if (auto* oe = dynamic_cast<OutlookExpressWindow*>(w.get())) oe->fill();
        w->closed = true;
        if (state_->present(w->message)) ++drafts;
    }
    std::erase_if(state_->windows, [](const auto& w) { return w->closed; });
    return drafts;
}

QStringList MailStandIns::log() const { return state_->log; }
void MailStandIns::clearLog() { state_->log.clear(); }

QStringList MailStandIns::openWindows() const {
    QStringList titles;
    // Memos count here too, while they are open.
    for (const auto& w : state_->windows)
        if (!w->closed) titles << w->title();
    return titles;
}
