#pragma once
#include <QString>

#include "EmailCommon.h"

// A report as the body of a new message that the user finishes in the mail
// program. Done when the message was opened with the whole report; else
// stopped, with why not (still to be told where nothing follows the message).
Outcome ProcEmail(ReportJob& job);
Outcome EmailBodyOutlookExpress(ReportJob& job);
Outcome EmailBodyNotes(ReportJob& job);
Outcome EmailBodyOutlook(ReportJob& job);

// A report line as HTML text: "&", "<" and ">" escaped.
QString HtmlText(const QString& text);
