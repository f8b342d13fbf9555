#pragma once
#include "client/download/ReportJob.h"

// The office and e-mail programs' deliveries, one for each program, as a
// run with or without windows delivers them. A mail program chooses its
// procedure by the options (as a message, attached, or sent by itself) and
// starts with its command as target discovery found it; an office program
// names its document in the result.
class OfficeMailDeliveries : public ProgramDeliveries {
public:
    ReportResult netscapeMail(ReportJob& job) override;
    ReportResult outlookExpressMail(ReportJob& job) override;
    ReportResult outlookMail(ReportJob& job) override;
    ReportResult lotusNotes(ReportJob& job) override;
    ReportResult excel(ReportJob& job) override;
    ReportResult lotus123(ReportJob& job) override;
    ReportResult word(ReportJob& job) override;
    ReportResult word695(ReportJob& job) override;
    ReportResult wordPro(ReportJob& job) override;

protected:
    // Runs one program's procedure. A job without settings is given the
    // report's options alone; the windows give what they hold instead.
    virtual ReportResult deliver(ReportJob& job, ReportDelivery procedure);
};
