#pragma once
#include "Reporting.h"

class ConnectView;
class HostLink;
class Services;

// What a step came to, with what it hands back to tell.
struct StepResult {
    Outcome outcome;
    Telling telling;
    explicit operator bool() const { return outcome.done(); }
};

// Tells a step's messages through the run's reporter and does what follows
// each, in order: the one place a returned telling is told. A program the
// telling holds is let go where it stands in it. `view` is the
// connect's (for the options, the naming options, the working controls);
// none where the telling has no follow-up that needs it. An EndProgram ends
// the program (ProgramEnd).
void TellAll(Telling& telling, Services& services, HostLink& link, ConnectView* view = nullptr);
