/*
 * Holds the table of delivery destinations and the lookups over it. Each row ties a Destination to
 * its screen text, save-dialog kind, work-folder flag, layout code and program, plus a function
 * taking a ReportJob. File destinations call their Proc procedure, while viewers and office or
 * mail programs go through the run's viewers and programs. The table is built once on first use,
 * and the references and pointers the lookups return stay valid for the program's life.
 */
#include "ProcessType.h"

#include "PrintReport.h"
#include "ProcHtml.h"
#include "ProcPDF.h"
#include "ProcTxt.h"
#include "ProcXml.h"
#include "ReportJob.h"
#include "RunContext.h"

namespace {
// The deliveries of this layer: each hands the job to its procedure.
ReportResult printer(ReportJob& j) {
    // Printing gives only an outcome, with no width code and no written name.
    return ReportResult{PrintSpoolFileToPrinter(j.ctx, j.options, j.progress, j.row), {}, {}};
}
// The layout code comes from the job's own row.
ReportResult textFile(ReportJob& j) { return ProcTxt(j.ctx, j.options, j.progress, j.fileName, j.type.layout, j.row); }
ReportResult html(ReportJob& j) { return ProcHtml(j.ctx, j.options, j.progress, j.fileName, j.row); }
ReportResult xml(ReportJob& j) { return ProcXml(j.ctx, j.options, j.progress, j.fileName, j.row); }
ReportResult pdf(ReportJob& j) { return ProcPDF(j.ctx, j.options, j.progress, j.fileName, j.row); }

// The viewers are windows, and the office and mail programs the delivery
// layer's: the run gives them (RunDeliveries::delivers says whether it does).
ReportResult viewFewPages(ReportJob& j) { return j.run->viewers->viewFewPages(j); }
// These need j.run to have its viewers or programs set.
ReportResult viewEntireReport(ReportJob& j) { return j.run->viewers->viewEntireReport(j); }
ReportResult netscape(ReportJob& j) { return j.run->programs->netscapeMail(j); }
ReportResult outlookExpress(ReportJob& j) { return j.run->programs->outlookExpressMail(j); }
ReportResult outlook(ReportJob& j) { return j.run->programs->outlookMail(j); }
ReportResult notes(ReportJob& j) { return j.run->programs->lotusNotes(j); }
ReportResult excel(ReportJob& j) { return j.run->programs->excel(j); }
ReportResult lotus123(ReportJob& j) { return j.run->programs->lotus123(j); }
ReportResult word(ReportJob& j) { return j.run->programs->word(j); }
ReportResult word695(ReportJob& j) { return j.run->programs->word695(j); }
ReportResult wordPro(ReportJob& j) { return j.run->programs->wordPro(j); }

using D = Destination;
using K = SaveDialogKind;
using L = ProcessCode;
using P = Program;

// `busy`: the busy pointer shows before the procedure (the others show it themselves).
ProcessType row(D id, const char* text, K dialog, bool workFolder, ReportDelivery deliver, L layout, P program,
                bool busy = true) {
    // busy defaults to true; only the Excel, Word and Word 6/95 rows pass false.
    return ProcessType{id, QString::fromLatin1(text), dialog, workFolder, deliver, layout, program, busy};
}
ProcessType viewer(ProcessType t) {
    t.viewer = true;
    // Viewer rows are never unattended.
    t.unattended = false;
    return t;
}
ProcessType mail(ProcessType t) {
    t.mail = true;
    return t;
}
}  // namespace

const std::vector<ProcessType>& ProcessTypeTable() {
    // A function-local static, so it is built on the first call and shared by all later ones.
    static const std::vector<ProcessType> table = {
        viewer(row(D::ViewFewPages, "View a few pages", K::None, false, viewFewPages, L::Other, P::None)),
        viewer(row(D::ViewEntireReport, "View entire report", K::None, true, viewEntireReport, L::FullView, P::None)),
        row(D::PcPrinter, "PC printer", K::None, false, printer, L::Other, P::None),
        row(D::TextFile, "Text file", K::Text, false, textFile, L::Text, P::None),
        row(D::HtmlDocument, "HTML document", K::Html, false, html, L::Other, P::None),
        row(D::XmlDocument, "XML document", K::Xml, false, xml, L::Other, P::None),
        row(D::PdfDocument, "PDF document", K::Pdf, false, pdf, L::Other, P::None),
        mail(row(D::NetscapeMail, "Netscape e-mail", K::None, true, netscape, L::Text, P::Netscape)),
        mail(row(D::OutlookExpressMail, "Outlook Express e-mail", K::None, true, outlookExpress, L::Text,
                 P::OutlookExpress)),
        mail(row(D::OutlookMail, "Outlook e-mail", K::None, true, outlook, L::Text, P::Outlook)),
        mail(row(D::LotusNotes, "Lotus Notes", K::None, true, notes, L::Text, P::LotusNotes)),
        row(D::MicrosoftExcel, "Microsoft Excel", K::None, true, excel, L::Office, P::Excel, false),
        row(D::Lotus123, "Lotus 123", K::None, true, lotus123, L::Office, P::Lotus123),
        row(D::MicrosoftWord, "Microsoft Word", K::None, true, word, L::Office, P::Word, false),
        row(D::MicrosoftWord695, "Microsoft Word 6/95", K::None, true, word695, L::Office, P::Word6, false),
        row(D::LotusWordPro, "Lotus WordPro", K::None, true, wordPro, L::Office, P::WordPro),
    };
    return table;
}

const ProcessType* FindProcessType(const QString& text) {
    // Returns the first row whose screen text matches exactly; any other text gives null.
    for (const ProcessType& t : ProcessTypeTable())
        if (t.text == text) return &t;
    return nullptr;
}

const ProcessType& ProcessTypeOf(Destination id) {
    for (const ProcessType& t : ProcessTypeTable())
        if (t.id == id) return t;
    // An id with no row would get the first row, "View a few pages".
    return ProcessTypeTable().front();  // every id has its row
}

// No id gives null.
const ProcessType* FindProcessType(std::optional<Destination> id) { return id ? &ProcessTypeOf(*id) : nullptr; }

std::optional<Destination> DestinationOf(const QString& text) {
    const ProcessType* type = FindProcessType(text);
    // Returns the id of the row whose text matches, or none for an unknown text.
    return type ? std::optional<Destination>(type->id) : std::nullopt;
}
