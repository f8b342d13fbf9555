/*
 * Routes each office and mail program through deliver, which makes sure the job carries run
 * settings for one procedure call. Mail programs go first through mail, which picks one of three
 * procedures from the options and stores the program's command in the context's mail state. It
 * then wraps that procedure's outcome in a result whose width and file name are empty. Office
 * programs hand their procedure straight to deliver.
 */
#include "OfficeMailDelivery.h"

#include "EmailAttach.h"
#include "EmailAuto.h"
#include "EmailBody.h"
#include "EmailCommon.h"
#include "OfficeDelivery.h"
#include "client/download/RunContext.h"
#include "client/download/RunSettings.h"

namespace {
using MailProc = Outcome (*)(ReportJob&);

// As a message (`body`), attached, or sent by itself (`automatic`), with the
// mail program's command `program`.
ReportResult mail(ReportJob& job, const QString& program, MailProc body, MailProc attach, MailProc automatic) {
    // Message body when email is 0. Otherwise the automatic procedure when autoSend is set and the
    // program has one, and the attachment procedure in every other case. Netscape has no automatic
    // procedure, so with autoSend it still attaches.
    const MailProc proc = job.options.email == 0 ? body : job.options.autoSend && automatic ? automatic : attach;
    // Set before the call, so the chosen procedure finds it in the mail state; Outlook and Notes
    // pass an empty command.
    Email(job.ctx).gMailProgram = program;
    return ReportResult{proc(job), {}, {}};
}

ReportResult netscape(ReportJob& job) {
    return mail(job, job.ctx.targets.netscapeCommand(), ProcEmail, EmailAttachNetscape, nullptr);
}
ReportResult outlookExpress(ReportJob& job) {
    return mail(job, job.ctx.targets.outlookExpressCommand(), EmailBodyOutlookExpress, EmailAttachOutlookExpress,
                ProcAttachIEAMS);
}
ReportResult outlook(ReportJob& job) {
    return mail(job, QString(), EmailBodyOutlook, EmailAttachOutlook, ProcAttachOAMS);
}
ReportResult notes(ReportJob& job) {
    return mail(job, QString(), EmailBodyNotes, EmailAttachNotes, ProcAttachNotesAMS);
}
}  // namespace

// Settings the job already has are used as they are. Otherwise a local RunSettings holding only
// the options is lent for one call, and the pointer is cleared afterwards so the job keeps no
// pointer to it.
ReportResult OfficeMailDeliveries::deliver(ReportJob& job, ReportDelivery procedure) {
    if (job.settings) return procedure(job);
    RunSettings settings;
    settings.options = job.options;
    job.settings = &settings;
    const ReportResult result = procedure(job);
    job.settings = nullptr;
    return result;
}

ReportResult OfficeMailDeliveries::netscapeMail(ReportJob& job) { return deliver(job, netscape); }
ReportResult OfficeMailDeliveries::outlookExpressMail(ReportJob& job) { return deliver(job, outlookExpress); }
ReportResult OfficeMailDeliveries::outlookMail(ReportJob& job) { return deliver(job, outlook); }
ReportResult OfficeMailDeliveries::lotusNotes(ReportJob& job) { return deliver(job, notes); }
ReportResult OfficeMailDeliveries::excel(ReportJob& job) { return deliver(job, ProcExcel); }
ReportResult OfficeMailDeliveries::lotus123(ReportJob& job) { return deliver(job, ProcLotus123); }
ReportResult OfficeMailDeliveries::word(ReportJob& job) { return deliver(job, ProcWord_8); }
ReportResult OfficeMailDeliveries::word695(ReportJob& job) { return deliver(job, ProcWord_6); }
ReportResult OfficeMailDeliveries::wordPro(ReportJob& job) { return deliver(job, ProcWordPro); }
