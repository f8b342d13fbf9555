/*
 * Lists the destinations' texts for the screen and maps each destination to the controls its View
 * shows and enables. all() and alwaysOffered() read the shared ProcessTypeTable() and keep its
 * order, while viewOf() searches a table of its own that is built on first use. Every view starts
 * from formatChecks(), and email() and macro() add their frames and flags on top of it.
 */
#include "ProcessTypes.h"

#include <vector>

#include "ProcessType.h"

namespace ProcessTypes {
namespace {
struct Row {
    Destination id;
    View view;
};

// The common base: the minus-sign and blank-line checks enabled, overprinting enabled, and
// whatever frame bits are passed. Callers then switch off what a destination lacks, as the PDF and
// printer rows do.
View formatChecks(unsigned frames = 0) {
    View v;
    v.frames = frames;
    v.minusSign = v.blankLines = true;
    v.overprinting = View::Yes;
    return v;
}

View email(bool notes) {
    View v = formatChecks(FrameEmail);
    v.email = true;
    v.notesTabs = notes;
    return v;
}

// Excel passes FrameParse and 3, so its frames are FrameMacro|FrameParse with optParse(0) to (2)
// enabled. Word passes 0 and 0, so it gets the macro frame alone with no parse button enabled.
View macro(const char* caption, unsigned extraFrames, int parseButtons) {
    View v = formatChecks(FrameMacro | extraFrames);
    v.macroCaption = QString::fromLatin1(caption);
    v.macro = true;
    v.parseButtons = parseButtons;
    return v;
}

const std::vector<Row>& rows() {
    // The lambda runs once, on the first call; later calls return the same vector.
    static const std::vector<Row> table = [] {
        View text = formatChecks(FrameText);
        text.overprinting = View::UnlessPrintControl;
        View pdf = formatChecks(FramePdf);
        pdf.blankLines = false;
        View printer = formatChecks(FramePrinter);
        printer.minusSign = false;
        View lotus123 = formatChecks(FrameParse);
        // Wizard parsing is Excel's own.
        lotus123.parseButtons = 2;
        using D = Destination;
        return std::vector<Row>{
            {D::ViewFewPages, formatChecks()},
            {D::ViewEntireReport, formatChecks()},
            {D::PcPrinter, printer},
            {D::TextFile, text},
            {D::HtmlDocument, formatChecks(FrameHtml)},
            {D::XmlDocument, formatChecks()},
            {D::PdfDocument, pdf},
            {D::NetscapeMail, email(false)},
            {D::OutlookExpressMail, email(false)},
            {D::OutlookMail, email(false)},
            {D::LotusNotes, email(true)},
            {D::MicrosoftExcel, macro("Excel Options", FrameParse, 3)},
            {D::Lotus123, lotus123},
            {D::MicrosoftWord, macro("Word Options", 0, 0)},
            {D::MicrosoftWord695, macro("Word Options", 0, 0)},
            {D::LotusWordPro, formatChecks()},
        };
    }();
    return table;
}
}  // namespace

QStringList all() {
    QStringList names;
    for (const ProcessType& t : ProcessTypeTable()) names << t.text;
    return names;
}

QStringList alwaysOffered() {
    QStringList names;
    for (const ProcessType& t : ProcessTypeTable())
        if (t.program == Program::None) names << t.text;
    return names;
}

// A linear search; an empty optional, or a destination with no row, returns false and leaves view
// as it was.
bool viewOf(std::optional<Destination> destination, View& view) {
    if (!destination) return false;
    for (const Row& r : rows()) {
        if (r.id == *destination) {
            view = r.view;
            return true;
        }
    }
    return false;
}
}  // namespace ProcessTypes
