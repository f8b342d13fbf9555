#include "ProcessType.h"

namespace {
using D = Destination;
using K = SaveDialogKind;

ProcessType row(D id, const char* text, K dialog, bool workFolder, bool viewer = false, bool mail = false) {
    return ProcessType{id, QString::fromLatin1(text), dialog, workFolder, viewer, !viewer, mail};
}
}  // namespace

const std::vector<ProcessType>& ProcessTypeTable() {
    static const std::vector<ProcessType> table = {
        row(D::ViewFewPages, "View a few pages", K::None, false, true),
        row(D::ViewEntireReport, "View entire report", K::None, true, true),
        row(D::PcPrinter, "PC printer", K::None, false),
        row(D::TextFile, "Text file", K::Text, false),
        row(D::HtmlDocument, "HTML document", K::Html, false),
        row(D::XmlDocument, "XML document", K::Xml, false),
        row(D::PdfDocument, "PDF document", K::Pdf, false),
        row(D::NetscapeMail, "Netscape e-mail", K::None, true, false, true),
        row(D::OutlookExpressMail, "Outlook Express e-mail", K::None, true, false, true),
        row(D::OutlookMail, "Outlook e-mail", K::None, true, false, true),
        row(D::LotusNotes, "Lotus Notes", K::None, true, false, true),
        row(D::MicrosoftExcel, "Microsoft Excel", K::None, true),
        row(D::Lotus123, "Lotus 123", K::None, true),
        row(D::MicrosoftWord, "Microsoft Word", K::None, true),
        row(D::MicrosoftWord695, "Microsoft Word 6/95", K::None, true),
        row(D::LotusWordPro, "Lotus WordPro", K::None, true),
    };
    return table;
}

const ProcessType* FindProcessType(const QString& text) {
    for (const ProcessType& t : ProcessTypeTable())
        if (t.text == text) return &t;
    return nullptr;
}

const ProcessType& ProcessTypeOf(Destination id) {
    for (const ProcessType& t : ProcessTypeTable())
        if (t.id == id) return t;
    return ProcessTypeTable().front();  // every id has its row
}

const ProcessType* FindProcessType(std::optional<Destination> id) { return id ? &ProcessTypeOf(*id) : nullptr; }

std::optional<Destination> DestinationOf(const QString& text) {
    const ProcessType* type = FindProcessType(text);
    return type ? std::optional<Destination>(type->id) : std::nullopt;
}
