#pragma once
#include <QString>

#include "EmailCommon.h"

// A report as an attachment of a new message that the user finishes in the
// mail program; with "Attach all to single email" the reports of one
// download go into one message. Done when the file was attached; else
// stopped, with why not (still to be told where nothing follows the message).
Outcome EmailAttachNetscape(ReportJob& job);
Outcome EmailAttachOutlookExpress(ReportJob& job);
Outcome EmailAttachNotes(ReportJob& job);
Outcome EmailAttachOutlook(ReportJob& job);
