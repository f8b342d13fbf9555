#pragma once
#include <QString>
#include <optional>
#include <variant>
#include <vector>

#include "Reporting.h"

class ConnectView;
class HostLink;
class LinkAnswer;
class Services;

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
// the user reads them, and what follows each. The step tells nobody; its
// caller, which knows who watches, hands it to TellAll once.
class Telling {
public:
    using Item = std::variant<Failure, FollowUp>;

    Telling& message(Failure failure);
    Telling& then(FollowUp followUp);
    // The program ends after what came before (EndProgram).
    Telling& endProgram(int exitStatus, const QString& reason);
    // A link's failure, when it has one, and what follows it (LinkClosed,
    // CancelStatus); the failure, or none.
    const std::optional<Failure>& add(const LinkAnswer& answer);
    Telling& append(const Telling& more);

    const std::vector<Item>& items() const { return items_; }
    bool empty() const { return items_.empty(); }
    // The last message, the one the step stopped with; none when it has none.
    std::optional<Failure> last() const;
    int exitStatus() const { return exitStatus_; }
    const QString& endReason() const { return endReason_; }

private:
    std::vector<Item> items_;
    int exitStatus_ = 0;
    QString endReason_;
};

// What a step came to, with what it hands back to tell.
struct StepResult {
    Outcome outcome;
    Telling telling;
    explicit operator bool() const { return outcome.done(); }
};

// Tells a step's messages through the run's reporter and does what follows
// each, in order: the one place a returned telling is told. `view` is the
// connect's (for the options, the naming options, the working controls);
// none where the telling has no follow-up that needs it. An EndProgram ends
// the program (ProgramEnd).
void TellAll(const Telling& telling, Services& services, HostLink& link, ConnectView* view = nullptr);
