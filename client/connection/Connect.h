#pragma once

#include "Reporting.h"
#include "Telling.h"

class ConnectView;
class ConnectionState;
class HostLink;
class Services;

// Exit statuses of a run that the connection ends.
constexpr int kExitConnectFailed = 3;    // no link to the host server program
constexpr int kExitSignOnCancelled = 4;  // the user cancelled or let the sign-on time out
constexpr int kExitHostChanged = 5;      // the host address was changed while connected

// "Wait time": the seconds the connect gives the host to start its job.
constexpr int kMinWaitTime = 2;
constexpr int kMaxWaitTime = 30;
constexpr int kDefaultWaitTime = 6;
// The remembered "Wait time", or the default when it is missing or out of range.
int waitTimeSetting(Services& services);

// What the connect came to: done when connected; stopped otherwise, with its
// message and what follows it to tell (TellAll, with the connect's view).
using ConnectResult = StepResult;

// Brings the client from "Not connected." to a working link on the job port.
// Stopped when not connected: the program goes on after the message when the
// host's name does not resolve; every other failure ends it once told (its
// telling ends in EndProgram), and a cancel or a refusal the user answered
// ends it at once (ProgramEnd). What it shows and asks goes to `view`; it
// sets the pointer as it goes, and leaves it to the caller to put it back.
ConnectResult ConnectToHost(HostLink& link, Services& services, ConnectionState& state, ConnectView& view);

// The default button, when nobody watches, of a question whose first answer
// would ask again: the second ("No", "Cancel"), so that such a run ends.
constexpr int kAskAgainNo = 2;
