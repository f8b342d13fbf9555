#pragma once
#include <QString>
#include <functional>
#include <memory>
#include <optional>
#include <utility>
#include <variant>
#include <vector>

#include "platform/MessageBoxes.h"

class ConnectView;
class HostLink;
class LinkAnswer;
class Services;
class SplfGrid;
struct RunMode;

// The title of the client's message boxes: the maker's name.
inline QString BoxTitle() { return QStringLiteral("Tolvane"); }

// A failure as a value: what the user is told, with the number it has (0:
// none), the box's title and icon. The libraries below the windows hand it to
// the run's Reporter; where it goes (a box, standard error, a test's record)
// is the reporter's business.
struct Failure {
    QString text;
    MsgIcon icon = MsgIcon::None;
    QString title = BoxTitle();
    int number = 0;
    // A file error, with its own values: what went wrong and the file's
    // path; a log puts them first.
    bool fileError = false;
    QString reason;
    QString path;
    // A refusal that a run over a whole queue does not show: it only becomes
    // the report's reason.
    bool quietInQueueRun = false;
    // The word that the user's own cancel took effect: a program that is
    // closing puts it on its status line, with nobody left to answer a box.
    bool cancelNotice = false;
};

// Where a telling's status lines and focus go: a report's progress.
class StatusView {
public:
    virtual ~StatusView() = default;
    virtual void status(const QString& text) = 0;
    // Drawn again at once, as a long step follows.
    virtual void refresh() {}
    // The focus back where it was before the delivery.
    virtual void giveFocus() {}
};

// The naming options, which hold the folders a run writes in.
class NamingWindow {
public:
    virtual ~NamingWindow() = default;
    // `fullName`: "FullName" as remembered.
    virtual void showNamingOptions(std::optional<int> fullName) = 0;
};

// What follows a message of the connection's steps, in the order the user
// meets it; done by whoever tells the message, after it.
enum class FollowUp {
    LinkClosed,      // a broken link is closed: the windows show it gone
    CancelStatus,    // the status line says the user's cancel took effect
    PointerNormal,   // the default pointer
    NoAutoConnect,   // "Auto connect" is switched off
    OfferUrlChange,  // asks whether to change the host address (a change is told as the end's reason)
    NamingOptions,   // the naming options, whose window holds the work directory
    Disconnect,      // the link is closed
    ControlsBack,    // the working controls come back and the focus goes to "&Open"
    Pump,            // the events waiting are handled
    EndProgram,      // the program ends with the telling's exit status and reason
};

// What a step hands back for its caller to tell: the messages in the order
// the user reads them, and what follows each (client/connection/Telling.h
// tells it). The step tells nobody; its caller, which knows who watches,
// hands it to TellAll once.

class Telling {
public:
    // A status line, or the focus given back, where the step shows them.
    struct Shown {
        StatusView* where;
        enum Kind { Status, StatusDrawn, Focus } kind;
        QString text;
    };
    // The naming options, on the run's windows.
    struct Naming {
        NamingWindow* where;
    };
    // A program the step holds until its messages are told: a visible one
    // shows what it holds when it is let go.
    struct Held {
        std::shared_ptr<void> what;
    };
    // A spooled-file list that arrived with a message: its columns fitted and
    // its first row chosen once the message before it is told.
    struct Listed {
        SplfGrid* grid;
    };
    using Item = std::variant<Failure, FollowUp, Shown, Naming, Held, Listed>;

    Telling& message(Failure failure);
    Telling& then(FollowUp followUp);
    Telling& then(Shown shown);
    Telling& then(Naming naming);
    Telling& then(Listed listed);
    // Holds `program` until what came before is told, then lets it go.
    Telling& hold(std::shared_ptr<void> program);
    // The program ends after what came before (EndProgram).
    Telling& endProgram(int exitStatus, const QString& reason);
    // A link's failure, when it has one, and what follows it (LinkClosed,
    // CancelStatus); the failure, or none.
    const std::optional<Failure>& add(const LinkAnswer& answer);
    Telling& append(const Telling& more);

    const std::vector<Item>& items() const { return items_; }
    bool empty() const { return items_.empty(); }
    // The first message, and the last (the one the step stopped with); none
    // when it has none.
    std::optional<Failure> first() const;
    std::optional<Failure> last() const;
    bool hasMessage() const;
    int exitStatus() const { return exitStatus_; }
    const QString& endReason() const { return endReason_; }

private:
    friend void TellAll(Telling&, Services&, HostLink&, ConnectView*);
    Telling& push(Item item);
    std::vector<Item> items_;
    int exitStatus_ = 0;
    QString endReason_;
};

// What a step of a run came to, as a value: done; cancelled by the user;
// failed, with the failure still to be told; or stopped after the user was
// told on the way (with what was told, when known). Its telling holds the
// messages the step met on the way and what follows them, still to be told
// too. Whoever receives it tells the telling, then the failure, once.
class Outcome {
public:
    enum class End { Done, Cancelled, Failed, Told };

    static Outcome Done() { return Outcome(End::Done); }
    static Outcome Cancelled() { return Outcome(End::Cancelled); }
    static Outcome Failed(Failure f) {
        Outcome o(End::Failed);
        o.failure = std::move(f);
        return o;
    }
    static Outcome Told(std::optional<Failure> what = std::nullopt) {
        Outcome o(End::Told);
        o.told = std::move(what);
        return o;
    }

    End end() const { return end_; }
    bool done() const { return end_ == End::Done; }
    explicit operator bool() const { return done(); }
    // What the user is or was told of the stop: the failure still to be
    // told, else the one told on the way; null when nothing is known.
    const Failure* why() const { return failure ? &*failure : told ? &*told : nullptr; }

    // Failed: the failure still to be told.
    std::optional<Failure> failure;
    // Told: the failure the user was told of on the way, when known.
    std::optional<Failure> told;
    // What the step hands back to tell before the failure.
    Telling telling;

private:
    explicit Outcome(End end) : end_(end) {}
    End end_;
};

// A question the user answers (Yes/No and the like), as its box would ask it.
struct Question {
    QString text;
    MsgButtons buttons = MsgButtons::YesNo;
    MsgIcon icon = MsgIcon::None;
    QString title = BoxTitle();
    int defaultButton = 1;  // 1-based
    // The default button when nobody watches (0: the same). A question whose
    // first answer would ask again has another, so that such a run ends.
    int unattendedButton = 0;
};

class Reporter {
public:
    virtual ~Reporter() = default;
    virtual void report(const Failure& failure) = 0;
};

// Answers with the MsgAnswer of the button chosen.
class Asker {
public:
    virtual ~Asker() = default;
    virtual int ask(const Question& question) = 0;
    // Nobody is there to answer (a run nobody watches): questions take their
    // unattended button, and what would ask again must end instead.
    virtual bool nobodyAnswers() const = 0;
};

// Where a box goes when one comes: the message boxes in use then (a test may
// put others in after the reporter is made); null: none.
using BoxesInUse = std::function<MessageBoxes*()>;

// Failures as message boxes: at the window on the windows' boxes, in tests on
// the scripted ones (which record them), on standard error through
// BatchMessageBoxes. With a run mode, a failure quiet in a queue run is not
// shown while the run delivers a whole queue.
class MessageBoxReporter : public Reporter {
public:
    explicit MessageBoxReporter(BoxesInUse boxes, const RunMode* mode = nullptr)
        : boxes_(std::move(boxes)), mode_(mode) {}
    void report(const Failure& failure) override;

private:
    BoxesInUse boxes_;
    const RunMode* mode_;
};

// Questions as message boxes; with no boxes, the default button answers.
// `unattended` says whether nobody watches the run now (unset: somebody does).
class MessageBoxAsker : public Asker {
public:
    explicit MessageBoxAsker(BoxesInUse boxes, std::function<bool()> unattended = {})
        : boxes_(std::move(boxes)), unattended_(std::move(unattended)) {}
    int ask(const Question& question) override;
    bool nobodyAnswers() const override { return unattended_ && unattended_(); }

private:
    BoxesInUse boxes_;
    std::function<bool()> unattended_;
};

// Shows a box on `boxes`, or writes "title: text" on standard error when there
// are none; the answer is the box's (or its default button's).
int ShowBox(MessageBoxes* boxes, const QString& text, MsgButtons buttons, MsgIcon icon, const QString& title,
            int defaultButton);
