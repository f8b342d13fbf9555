/*
 * Converts between the spooled-file screen's option controls and a DownloadOptions record in both
 * directions. Three tables of member pointers pair text boxes, check boxes and two-button groups
 * with record fields, so both ReadScreenOptions and WriteScreenOptions handle them in loops, and
 * only the destination, HTML and text add/replace groups, e-mail and parse choices are coded by
 * hand. ScreenProgress passes download progress calls on to the screen.
 */
#include "ScreenOptions.h"

#include "client/connection/SplfScreenApi.h"

namespace {
// The controls that hold text, and the record's field for each.
struct TextControl {
    ScreenText control;
    QString DownloadOptions::*field;
};
// A text option listed here is both read and written; adding a field takes one row.
const TextControl kTexts[] = {
    {ScreenText::Translation, &DownloadOptions::translation},
    {ScreenText::FromPage, &DownloadOptions::fromPage},
    {ScreenText::ToPage, &DownloadOptions::toPage},
    {ScreenText::PageLength, &DownloadOptions::pageLength},
    {ScreenText::HtmlFontSize, &DownloadOptions::htmlFontSize},
    {ScreenText::PdfFontSize, &DownloadOptions::pdfFontSize},
    {ScreenText::PdfPaperSize, &DownloadOptions::pdfPaperSize},
    {ScreenText::PdfVertSize, &DownloadOptions::pdfVertSize},
    {ScreenText::Tabs, &DownloadOptions::tabs},
    {ScreenText::Tabs2, &DownloadOptions::tabs2},
    {ScreenText::Link, &DownloadOptions::link},
};

// Check boxes read as one Boolean.
struct CheckControl {
    ScreenCheck control;
    bool DownloadOptions::*field;
};
const CheckControl kChecks[] = {
    {ScreenCheck::RemoveBlankLines, &DownloadOptions::removeBlankLines},
    {ScreenCheck::SuppressOverprinting, &DownloadOptions::suppressOverprinting},
    {ScreenCheck::ConvertMinusSign, &DownloadOptions::convertMinusSign},
    {ScreenCheck::PrintControl, &DownloadOptions::printControl},
    {ScreenCheck::AutoSend, &DownloadOptions::autoSend},
    {ScreenCheck::AttachMultiples, &DownloadOptions::attachMultiples},
    {ScreenCheck::RunMacro, &DownloadOptions::runMacro},
    {ScreenCheck::RunSilent, &DownloadOptions::runSilent},
    {ScreenCheck::Autoformat, &DownloadOptions::autoformat},
};

// Two-button option groups read as "the second button is chosen".
struct ChoiceControl {
    ScreenChoice group;
    bool DownloadOptions::*field;
};
const ChoiceControl kSecondChosen[] = {
    {ScreenChoice::PrintControlFormat, &DownloadOptions::fcfc},
    {ScreenChoice::PageOrientation, &DownloadOptions::pdfLandscape},
    {ScreenChoice::TextOrPdf, &DownloadOptions::emailAsPdf},
};
}  // namespace

DownloadOptions ReadScreenOptions(const SplfScreenApi& s, bool minusSignApplicable) {
    DownloadOptions o;
    o.destination = DestinationOf(s.text(ScreenText::ProcessType));
    for (const TextControl& c : kTexts) o.*c.field = s.text(c.control);
    // Only a check value of 1 reads as true; any other value reads as false.
    for (const CheckControl& c : kChecks) o.*c.field = s.check(c.control) == 1;
    // Button 1 of the HTML group means add to the file.
    o.htmlAddToFile = s.isChosen(ScreenChoice::HtmlAddReplace, 1);
    // Each of these fields is true exactly when button 1 of its group is chosen.
    for (const ChoiceControl& c : kSecondChosen) o.*c.field = s.chosen(c.group) == 1;
    o.minusSignApplicable = minusSignApplicable;
    // Button 0 means Replace and button 1 Add; when neither is chosen the record holds None.
    o.textFile = s.isChosen(ScreenChoice::TextAddReplace, 0)   ? DownloadOptions::AddReplace::Replace
                 : s.isChosen(ScreenChoice::TextAddReplace, 1) ? DownloadOptions::AddReplace::Add
                                                               : DownloadOptions::AddReplace::None;
    // The e-mail choice is kept as returned, negative values included; WriteScreenOptions skips
    // negative ones.
    o.email = s.chosen(ScreenChoice::Email);
    // A negative result, with no parse button chosen, is stored as 0.
    o.parse = qMax(0, s.chosen(ScreenChoice::Parse));
    return o;
}

void WriteScreenOptions(SplfScreenApi& s, const DownloadOptions& o) {
    // With no destination in the record the process type text is left as it is.
    if (o.destination) s.setText(ScreenText::ProcessType, ProcessTypeOf(*o.destination).text);
    for (const TextControl& c : kTexts) s.setText(c.control, o.*c.field);
    for (const CheckControl& c : kChecks) s.setCheck(c.control, o.*c.field ? 1 : 0);
    // Both buttons are set, so exactly one of them ends up chosen whatever the screen held.
    s.setChosen(ScreenChoice::HtmlAddReplace, 1, o.htmlAddToFile);
    s.setChosen(ScreenChoice::HtmlAddReplace, 0, !o.htmlAddToFile);
    // Button 1 is chosen for true and button 0 for false, the reverse of the read above.
    for (const ChoiceControl& c : kSecondChosen) s.setChosen(c.group, o.*c.field ? 1 : 0, true);
    // With None neither text button is set and the group keeps its current state.
    if (o.textFile == DownloadOptions::AddReplace::Replace) s.setChosen(ScreenChoice::TextAddReplace, 0, true);
    if (o.textFile == DownloadOptions::AddReplace::Add) s.setChosen(ScreenChoice::TextAddReplace, 1, true);
    if (o.email >= 0) s.setChosen(ScreenChoice::Email, o.email, true);
    // Parse is always set, since ReadScreenOptions never produces a negative value.
    s.setChosen(ScreenChoice::Parse, o.parse, true);
}

void ScreenProgress::status(const QString& text) { screen_.setStatus(text); }
void ScreenProgress::refresh() { screen_.Refresh(); }
void ScreenProgress::giveFocus() { screen_.giveFocus(); }
