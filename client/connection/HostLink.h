#pragma once
#include <QString>
#include <QtGlobal>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "HostMessages.h"
#include "Reporting.h"

struct SocketError;

class HostLink;
class HostSocket;
class Services;

// What the windows learn of the link. Nothing below the windows calls one:
// they implement this and register with the link.
class LinkObserver {
public:
    virtual ~LinkObserver() = default;
    // A status text of the exchange ("Canceling...").
    virtual void linkStatus(const QString& /*text*/) {}
    // A download or list holds the link, or has let it go: while it is busy
    // every command that would talk to the host is off.
    virtual void linkBusy(bool /*busy*/) {}
    // The socket was closed (a disconnect, or after a failure).
    virtual void linkClosed() {}
    // The link failed or went out of step and was closed; the user has been told.
    virtual void linkLost() {}
};

// What one exchange came to.
enum class LinkResult {
    Reply,      // a reply was read (or nothing was sent for a blank request)
    Cancelled,  // the user cancelled; the host was told, or the link closed when it could not be
    LinkLost,   // the link broke or the host stopped answering; it is closed
    Refused,    // a reply was still owed: the request was not sent
};

// What one call of the link came to, with the failure it ended with. The link
// tells nobody: its caller hands the answer back in a Telling (Telling::add),
// and whoever tells that closes a broken link after its failure.
class LinkAnswer {
public:
    LinkAnswer(LinkResult result = LinkResult::Reply) : result_(result) {}
    LinkAnswer(LinkResult result, Failure failure) : result_(result), failure_(std::move(failure)) {}

    LinkResult result() const { return result_; }
    // Not told yet; none when the caller's own failure is the message (a
    // reply dropped after the caller gave up) or when nothing failed.
    const std::optional<Failure>& failure() const { return failure_; }
    // The link broke: it is closed once its failure has been told, so that
    // the user reads why before the windows show the link gone.
    bool closesWhenTold() const { return closeWhenTold_; }
    friend bool operator==(const LinkAnswer& a, LinkResult r) { return a.result_ == r; }

private:
    friend class HostLink;
    LinkResult result_;
    std::optional<Failure> failure_;
    bool closeWhenTold_ = false;
};

// Where the link stands: no socket; idle; a request's reply owed; the cancel
// request's reply awaited. A disconnect, or a failure in an exchange, leads
// back to NotConnected; a cancel leaves the link Connected.
enum class SessionState { NotConnected, Connected, AwaitingReply, CancelPending };

// The one link to the host server program: the socket, the count of bytes
// that arrived since the last send, the user's cancel request, and whether a
// reply is owed or a transfer holds the link.
class HostLink {
public:
    explicit HostLink(Services& services);
    ~HostLink();
    HostLink(const HostLink&) = delete;
    HostLink& operator=(const HostLink&) = delete;

    // The socket, created on first use; one per connection attempt.
    HostSocket* socket();
    HostSocket* socketIfOpen() const { return socket_.get(); }
    // Drops the socket (a fresh one comes with the next socket()).
    void discardSocket();

    // Bytes the socket reported since clearReceived() (the sign-on counts them too).
    qint32 receivedBytes() const { return received_; }
    void clearReceived() { received_ = 0; }
    // The socket's data-arrival count; saturates instead of overflowing.
    void countArrived(qint64 bytes);

    // The user's cancel of the running transfer; read after every reply and
    // during every wait.
    void requestCancel() { cancel_ = true; }
    void clearCancel() { cancel_ = false; }
    bool cancelRequested() const { return cancel_; }

    // A reply is owed, or a download or list holds the link.
    bool busy() const { return replyOwed() || holds_ > 0; }
    bool replyOwed() const { return exchange_ != SessionState::Connected; }
    SessionState state() const { return socket_ ? exchange_ : SessionState::NotConnected; }

    // A new download or list that would start while the link is busy is
    // refused: the failure to tell then, none while the link is free.
    std::optional<Failure> refusalWhileBusy() const;

    // Marks the link busy for a whole download or list (nests).
    class Hold {
    public:
        explicit Hold(HostLink& link);
        ~Hold();
        Hold(const Hold&) = delete;
        Hold& operator=(const Hold&) = delete;

    private:
        HostLink& link_;
    };

    void addObserver(LinkObserver* o);
    void removeObserver(LinkObserver* o);
    void status(const QString& text);

    // One request, one reply (the procedure SendReceive), the failure handed
    // back untold. A reply that is still owed refuses the request: it is not
    // sent. A cancel seen after the reply sends the cancel request and hands
    // back a reply that reads as the end of the data; a cancel during a wait
    // that no reply ends within a second closes the link (it is out of step).
    // A broken link is closed once its failure has been told.
    LinkAnswer sendReceive(const HostRequest& request, HostReply& reply);
    // The two halves of sendReceive, for a caller that works while the host
    // answers: the request goes out and its reply is owed until
    // receiveReply reads it (or dropOwedReply reads and drops it). Each half
    // answers as sendReceive does.
    LinkAnswer sendRequest(const HostRequest& request);
    LinkAnswer receiveReply(HostReply& reply);
    // Reads the owed reply and drops it, as a cancel does with a reply on its
    // way: it is awaited for the cancel grace only. Reply when it came or none
    // was owed; when none came the link is closed: Cancelled after the user's
    // Cancel (with the cancel's notice to tell), LinkLost otherwise (nothing
    // to tell: the caller's own failure is the message).
    LinkAnswer dropOwedReply(HostReply& reply);
    // The same on the records' text, as the download exchange reads them: the
    // request text is placed into the 124 characters as HostRequest does.
    LinkAnswer sendReceive(const std::string& request, std::string& reply);
    LinkAnswer sendRequest(const std::string& request);
    LinkAnswer receiveReply(std::string& reply);
    LinkAnswer dropOwedReply(std::string& reply);
    // Tells the host to drop the rest of a transfer: Reply once it has. A
    // link that fails here, or a host that does not answer within the cancel
    // grace, is closed and its observers hear it lost (LinkLost, nothing to
    // tell); after the user's Cancel the answer is Cancelled, with the
    // cancel's notice to tell.
    LinkAnswer abandonTransfer();
    // Closes the socket and tells the observers; never fails.
    void disconnect();
    // What follows a told failure of the link: a broken link is closed (its
    // observers hear it lost); the status line says the user's cancel took effect.
    void closeBroken() { lose(); }
    void cancelTookEffect();
    // The services the link was made with (its clock, its sockets).
    Services& services() const { return services_; }

    // Limits of our own, so that no wait is without end: a reply may fall
    // silent this long, and must be whole this long after the send (a host
    // that sends a byte now and then holds nobody for ever either).
    qint64 replyTimeoutMs = 120000;
    qint64 wholeReplyMs = 120000;
    // How long a reply that is on its way may still come after a cancel.
    qint64 cancelGraceMs = 1000;

private:
    enum class Wait { Reply, Cancelled };
    // Sends the cancel request and drops its reply; throws SocketError on a link error.
    // Its reply is awaited for the cancel grace only: when none comes, the link
    // is out of step. After the user's Cancel it is closed and the answer is
    // the notice to tell; otherwise that is a SocketError. None when answered.
    std::optional<Failure> sendCancelRequest();
    // `cancelling`: the reply to a cancel request, awaited for the grace only.
    Wait awaitReply(HostSocket* s, bool cancelling = false);
    void sendChecked(HostSocket* s, const std::string& bytes);
    void lose();
    // A cancel that no reply ended within the grace: the link is closed; the
    // answer carries the notice to tell.
    LinkAnswer closeUnanswered();
    // A broken link: the answer carries the failure to tell; the link is
    // closed once it has been told.
    LinkAnswer broken(const SocketError& e);
    template <class F>
    void notify(F f);

    Services& services_;
    std::unique_ptr<HostSocket> socket_;
    qint32 received_ = 0;
    bool cancel_ = false;
    // With a socket: Connected, AwaitingReply or CancelPending.
    SessionState exchange_ = SessionState::Connected;
    int holds_ = 0;
    std::vector<LinkObserver*> observers_;
};

// Closes the socket; never fails.
void Disconnect(HostLink& link);
