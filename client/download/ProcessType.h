#pragma once
#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

struct ReportJob;
struct ReportResult;

// The destinations of a download, one row each: the one place where a
// destination's text, layout and delivery are known. Every other part of the
// program (the screen, the driver, the settings files, target discovery, the
// batch run) asks this table and compares no destination text of its own.
enum class Destination {
    ViewFewPages,
    ViewEntireReport,
    PcPrinter,
    TextFile,
    HtmlDocument,
    XmlDocument,
    PdfDocument,
    NetscapeMail,
    OutlookExpressMail,
    OutlookMail,
    LotusNotes,
    MicrosoftExcel,
    Lotus123,
    MicrosoftWord,
    MicrosoftWord695,
    LotusWordPro,
};

// The save-as dialog a destination asks its file name with.
enum class SaveDialogKind { None, Text, Html, Xml, Pdf };

// How the core transfer lays out a report as lines of text.
enum class ProcessCode {
    Text,      // pages padded to the page length, or a form feed
    FullView,  // a three-line separator with the page number
    Office,    // character 149 between pages: the office programs' work files
    AutoMail,  // whole slots: the automatic e-mail's work file
    Other,     // a form feed; the preview, the printer and the documents draw their own pages
};

// The program a destination needs on this PC, as target discovery finds it.
enum class Program {
    None,  // always offered
    Netscape,
    OutlookExpress,
    Outlook,
    LotusNotes,
    Excel,
    Word,
    Word6,  // no probe looks for it: only a settings file chooses Word 6/95
    Lotus123,
    WordPro,
};

// A destination's delivery: runs its procedure for one report.
using ReportDelivery = ReportResult (*)(ReportJob& job);

struct ProcessType {
    Destination id;
    QString text;            // shown in "Download to:" and written to settings files
    SaveDialogKind dialog;   // the dialog that names its file (None: it names its own)
    bool workFolder;         // it writes its files into the work folder
    ReportDelivery deliver;  // its procedure
    ProcessCode layout;      // how its text work is laid out
    Program program;         // what it needs on this PC to be offered
    bool busy = true;        // the pointer shows the wait before the procedure starts
    bool viewer = false;     // shows the report in a window, and leaves its rows selected
    bool unattended = true;  // can run where nobody sits at the screen
    bool mail = false;       // one of the four e-mail destinations
};

// The sixteen rows in the screen's order.
const std::vector<ProcessType>& ProcessTypeTable();
// The row of a destination text, compared exactly (case and blanks count); null for any other text.
const ProcessType* FindProcessType(const QString& text);
const ProcessType& ProcessTypeOf(Destination id);
// The row of a destination; null for none.
const ProcessType* FindProcessType(std::optional<Destination> id);
// The destination a text names (the screen's choice, a settings file's line); none for any other text.
std::optional<Destination> DestinationOf(const QString& text);
