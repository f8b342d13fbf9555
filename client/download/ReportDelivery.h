#pragma once
#include <QString>
#include <QStringList>
#include <optional>

#include "DownloadOptions.h"
#include "ProcessType.h"
#include "ReportJob.h"
#include "client/connection/HostLink.h"
#include "client/connection/Reporting.h"

class RunContext;
class SpoolFileRow;

// What happened to one report of a download run.
struct ReportOutcome {
    QString row;  // the spooled-file row
    enum Status {
        Delivered,  // the destination got the whole report
        Skipped,    // its save-as dialog was cancelled
        Failed,     // not delivered: refused, incomplete, a file error, or no such destination
        Canceled    // the user's cancel stopped it, or came before it
    } status = Failed;
    QString target;  // file written, when there was one
    // A failed report's new file that holds what arrived before the failure.
    QString partial;
    QString reason;                  // why it was not delivered, when something said so
    std::optional<Failure> failure;  // the failure that stopped it, when one did
    QStringList drafts;              // mail drafts written for it and not opened for the user
    QString note;                    // delivered, but with something left out that the user must know
    bool nothingArrived = false;     // the host sent none of its records: no file was left
    // What the user is to be told of it, in order, with what follows (TellAll):
    // the caller that runs the reports tells it as each report ends.
    Telling telling;
};

// Delivers one report to the destination `options` names: finds its row in
// the table, refuses a destination the run cannot deliver and a work-folder
// destination without a work folder, takes the file name from `presetName`
// or else from the run's name source (a name nobody chose for this report
// never replaces what the run wrote before: the next free name is taken),
// runs the row's delivery, and says how it went, with the failure that
// stopped it as the reason it failed and what the delivery handed back to
// tell in the outcome's telling.
ReportOutcome DeliverReport(RunDeliveries& run, const DownloadOptions& options, const SpoolFileRow& row,
                            const std::optional<QString>& presetName = std::nullopt);
// The same with `procedure` in place of the row's own delivery, for any row (a stand-in).
ReportOutcome DeliverReport(RunDeliveries& run, ReportDelivery procedure, const DownloadOptions& options,
                            const SpoolFileRow& row, const std::optional<QString>& presetName = std::nullopt);

// Whether the link was reported lost while it watched: the reports after
// that would only fail again on the closed link.
struct LinkLostWatch : LinkObserver {
    explicit LinkLostWatch(HostLink& l) : link(l) { link.addObserver(this); }
    ~LinkLostWatch() override { link.removeObserver(this); }
    LinkLostWatch(const LinkLostWatch&) = delete;
    LinkLostWatch& operator=(const LinkLostWatch&) = delete;
    void linkLost() override { lost = true; }
    HostLink& link;
    bool lost = false;
};
