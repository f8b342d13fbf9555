#pragma once
#include <QString>
#include <functional>
#include <optional>
#include <string>

#include "HostLink.h"
#include "Reporting.h"
#include "Telling.h"

class ConnectionState;
class OutqListView;
class Services;
class SplfGrid;

// One list request exchanged block by block while the host answers "(MORE)".
struct ListExchange {
    LinkResult result = LinkResult::Reply;  // what the exchange that stopped it came to
    bool cut = false;                       // the host was still sending at the block limit
    int blocks = 0;
    HostReply last;  // the last reply read
    // The link's failure that stopped it (none: nothing failed).
    std::optional<Failure> told;
};

// Sends `request` and repeats it while the reply reads "(MORE)", handing every
// reply to onBlock; a first reply that reads "(INVALID)" is not handed on. At
// maxListBlocks blocks the list is cut: the user is told at once (naming
// `what`), since the list goes on with what arrived, and the host is told to
// drop the rest. The link's failures go into `telling`, with what follows
// them, as they happen (also when onBlock throws), and the list's hold on
// the link after them: the link stays busy until they are told.
ListExchange exchangeList(HostLink& link, Services& services, const ConnectionState& state, const HostRequest& request,
                          const QString& what, const std::function<void(const HostReply& reply)>& onBlock,
                          Telling& telling);

// What the check of a named output queue came to: done when the queue
// exists. Stopped, with why in `telling`: the host answered "(INVALID)"
// (`notFound`), or the exchange failed, was cancelled or cut.
struct OutqCheck {
    Outcome outcome = Outcome::Told();
    bool notFound = false;
    bool cut = false;  // the host was still answering at the list's limit
    // The library the host found the queue in ("*LIBL" names none); empty
    // when the host named none.
    QString library;
    Telling telling;
};

// Asks the host whether `outq` exists in `library` (the check form of the
// queue request) before its spooled files are listed.
OutqCheck checkOutq(HostLink& link, Services& services, const ConnectionState& state, const QString& outq,
                    const QString& library);

// The output queues of `library`, into `view` as they arrive (gNoOutqs is
// set when the host has none): done when the list was received; stopped
// otherwise, with why in its telling.
StepResult ListOutputQueues(HostLink& link, Services& services, ConnectionState& state, const QString& library,
                            OutqListView& view);

// The spooled-file list as the user finds it: its columns fitted to what
// they hold and its first row chosen.
void ShowListedRows(SplfGrid& grid);

// The spooled files of a queue, library and user filter, into the spooled-file
// grid: done when the list ended with rows; stopped otherwise. Either way
// its telling holds what the user is to read (rows left out, why it stopped).
// `outqShown` is the queue the main window shows, which names each row's
// queue unless it reads "*ALL".
StepResult GetSpoolFiles(HostLink& link, Services& services, ConnectionState& state, SplfGrid& grid,
                         const QString& outq, const QString& library, const QString& user, const QString& outqShown);
