#pragma once
#include <QString>

#include "EmailCommon.h"

// Automatic e-mail to the recipients named in the report: the report is cut
// at its "MAILTO:" lines, each part becomes a text or PDF file, and the parts
// for one list of addresses are sent as one message. Done when every message
// of the report was sent; stopped, with why, when the transfer failed, the
// report names nobody, or a message was not sent (it is kept as a draft, and
// the other messages are still tried; the user is told that at once, before
// the status of the messages sent).
Outcome ProcAttachOAMS(ReportJob& job);
Outcome ProcAttachIEAMS(ReportJob& job);
Outcome ProcAttachNotesAMS(ReportJob& job);
