#pragma once
#include <QSet>
#include <QString>
#include <optional>

#include "DownloadOptions.h"
#include "ProcessType.h"
#include "ReportResult.h"

class RunContext;
class SpoolFileRow;
struct RunSettings;
struct RunDeliveries;

// One report on its way to a destination: what its procedure is given.
struct ReportJob {
    RunContext& ctx;
    const ProcessType& type;  // the destination's row
    const DownloadOptions& options;
    DownloadProgress& progress;
    const SpoolFileRow& row;
    // The name its save dialog or naming rule gave (empty: it names its own).
    QString fileName;
    // The office and mail programs read the macro fields and the document
    // name a settings file gave here; null: the report's options alone.
    RunSettings* settings = nullptr;
    // The run the report belongs to: the deliveries above this layer.
    RunDeliveries* run = nullptr;
};

// The name of a file destination's file: asked in its save-as dialog, or
// given by the one batch naming rule. `chosenByUser`: a person picked it for
// this report, so it may replace what the run wrote before.
struct ChosenName {
    QString name;
    bool chosenByUser = false;
};
// Where a run's file names come from. Nothing back skips the report (its dialog was cancelled).
class NameSource {
public:
    virtual ~NameSource() = default;
    virtual std::optional<ChosenName> name(SaveDialogKind dialog, const SpoolFileRow& row) = 0;
};

// The office and e-mail programs' deliveries, one for each program. They
// live in the delivery layer above; the run's composition gives them.
class ProgramDeliveries {
public:
    virtual ~ProgramDeliveries() = default;
    virtual ReportResult netscapeMail(ReportJob& job) = 0;
    virtual ReportResult outlookExpressMail(ReportJob& job) = 0;
    virtual ReportResult outlookMail(ReportJob& job) = 0;
    virtual ReportResult lotusNotes(ReportJob& job) = 0;
    virtual ReportResult excel(ReportJob& job) = 0;
    virtual ReportResult lotus123(ReportJob& job) = 0;
    virtual ReportResult word(ReportJob& job) = 0;
    virtual ReportResult word695(ReportJob& job) = 0;
    virtual ReportResult wordPro(ReportJob& job) = 0;
};

// The viewers, which are windows; a run with windows gives them.
class ReportViewers {
public:
    virtual ~ReportViewers() = default;
    virtual ReportResult viewFewPages(ReportJob& job) = 0;
    virtual ReportResult viewEntireReport(ReportJob& job) = 0;
};

// What the reports of one run share: where they are delivered from, how
// their files are named, and which files the run has written.
struct RunDeliveries {
    RunContext& ctx;
    DownloadProgress& progress;
    // Null where no file destination is asked for a name.
    NameSource* names = nullptr;
    // The office and mail programs' macro fields and settings-file names (the batch run's).
    RunSettings* settings = nullptr;
    ProgramDeliveries* programs = nullptr;
    // Null: a run without windows, which delivers only the rows marked unattended.
    ReportViewers* viewers = nullptr;
    // The files this run has written (absolute paths).
    QSet<QString> writtenThisRun;

    // Whether the run can deliver the destination.
    bool delivers(const ProcessType& type) const {
        if (!type.unattended) return viewers != nullptr;
        return type.program == Program::None || programs != nullptr;
    }
};
