#pragma once
#include <QString>
#include <memory>
#include <optional>

#include "client/connection/SettingKeys.h"
#include "client/download/DownloadOptions.h"
#include "client/download/ReportJob.h"
#include "client/download/ReportResult.h"
#include "client/download/RunSettings.h"
#include "client/download/SpoolFileRow.h"
#include "platform/Automation.h"

class RunContext;
class Services;
namespace OfficeFlow {
struct Steps;
}

// The office deliveries: the report goes through the core transfer into a
// text work file, which the office program opens, formats and (Excel, Word)
// saves under a name built from the report. Each is done when the report
// reached the program (and, where it saves, was saved), else stopped, with
// why: still to be told, or told already where the user sees more after the
// message (the naming dialog after a missing save folder; the documents a
// visible program shows when it is let go, after the report's load or the
// save failed in it).
// The result's writtenAs is the document saved, when one was (empty otherwise).
//
// They read the job's settings (which must be given): the macro fields, and
// the name a settings file gave the document (the text save name it marks
// `fromFile`), which names one report only: a delivery that used it takes
// the mark off. The work file is laid out as the job's row says.
ReportResult ProcExcel(ReportJob& job);
ReportResult ProcWord_8(ReportJob& job);
ReportResult ProcLotus123(ReportJob& job);
ReportResult ProcWord_6(ReportJob& job);
ReportResult ProcWordPro(ReportJob& job);

enum class MacroProgram { Excel, Word };

// The macro dialog as the windows show it when a delivery comes to its
// macro: its fields as the user left them.
class MacroWindows {
public:
    virtual ~MacroWindows() = default;
    virtual RunSettings::Macro askMacro(MacroProgram program) = 0;
};

// What the office deliveries keep for the run: the WordPro application
// object (kept until the program ends) and the macro fields.
struct OfficeState {
    std::shared_ptr<AutomationObject> gWordProApp;
    // How often the Word 6/95 link is tried after the program starts, and the
    // wait between tries: a Word that never answers ends the delivery rather
    // than holding the run.
    int ddeRetryLimit = 50;
    int ddeRetryWaitMs = 200;
    // The macro fields of a run without the macro dialogs, once loaded.
    std::optional<RunSettings::Macro> excelMacro, wordMacro;
    // The macro dialogs, set by the windows. None: the fields kept above.
    std::unique_ptr<MacroWindows> macroWindows;
};
OfficeState& Office(RunContext& ctx);

// The macro a delivery runs: the macro dialog's answer where the windows
// show it; else the fields as the dialog would hold them (its defaults and
// the remembered values, with a settings file's on top), checked as its Open
// checks them, with why a file that fails the check cannot serve.
struct MacroChoice {
    RunSettings::Macro macro;
    std::optional<Failure> problem;
};
MacroChoice MacroFor(OfficeFlow::Steps& steps, MacroProgram program);
// The folder offered when no macro file is named.
QString MacroDefaultFolder();
// The macro file's check of the dialog's Open: a path (with either separator)
// must name a file that can be read; why not, none when it can.
std::optional<Failure> MacroFileProblem(MacroProgram program, const QString& path);
// The remembered values of a macro dialog.
const TextKey& MacroFileSetting(MacroProgram program);
const TextKey& MacroNameSetting(MacroProgram program);

// A whole number as the office messages show it: a blank before one that is
// not negative, so that "Error" and it read as one phrase.
QString VbNumber(int n);
