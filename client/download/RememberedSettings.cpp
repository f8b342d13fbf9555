#include "RememberedSettings.h"

#include <QStringList>
#include <optional>

#include "TranslationTables.h"
#include "client/connection/Services.h"
#include "client/connection/SettingValues.h"

bool UsablePageLength(const QString& v) {
    if (v == QLatin1String("Variable")) return true;
    bool ok = false;
    const int n = v.toInt(&ok);
    return ok && n >= 1 && n <= 999 && v == QString::number(n);
}

namespace ScreenLists {
QStringList pdfFontSizes() {
    return {QStringLiteral("6"),  QStringLiteral("7"),  QStringLiteral("8"),  QStringLiteral("9"),
            QStringLiteral("10"), QStringLiteral("11"), QStringLiteral("12"), QStringLiteral("14"),
            QStringLiteral("18"), QStringLiteral("22")};
}
QStringList pdfVertSizes() {
    return {QStringLiteral("Auto"), QStringLiteral("7"),  QStringLiteral("8"), QStringLiteral("9"),
            QStringLiteral("10"),   QStringLiteral("11"), QStringLiteral("12")};
}
QStringList pdfPaperSizes() {
    return {QStringLiteral("Best fit"),  QStringLiteral("Letter"), QStringLiteral("Standard A4"),
            QStringLiteral("Narrow A5"), QStringLiteral("Wide"),   QStringLiteral("Tabloid"),
            QStringLiteral("Legal"),     QStringLiteral("Ledger"), QStringLiteral("Executive"),
            QStringLiteral("Statement")};
}
QStringList htmlFontSizes() {
    return {QStringLiteral("4"),  QStringLiteral("5"),  QStringLiteral("6"),  QStringLiteral("7"),
            QStringLiteral("8"),  QStringLiteral("9"),  QStringLiteral("10"), QStringLiteral("11"),
            QStringLiteral("12"), QStringLiteral("13"), QStringLiteral("15"), QStringLiteral("18"),
            QStringLiteral("22"), QStringLiteral("26")};
}
}  // namespace ScreenLists

namespace {
void take(bool& field, const std::optional<bool>& value) {
    if (value) field = *value;
}

// A remembered text the screen's control shows: stored, more than blanks, and
// one of the list's entries when the control is a list.
std::optional<QString> shown(const QString& v, const QStringList& list = {}) {
    if (!HasValue(v) || (!list.isEmpty() && !list.contains(v.trimmed()))) return std::nullopt;
    return v.trimmed();
}
}  // namespace

RunSettings RememberedRunSettings(Services& services, const std::function<bool(const QString& destination)>& offered) {
    auto r = [&services](const auto& key) { return services.getSetting(key); };
    auto ticked = [&services](const NumberKey& key) { return TickedOf(services.getSetting(key)); };
    RunSettings s;
    DownloadOptions& o = s.options;
    // The lists' designed first entries.
    s.process = QStringLiteral("Please select a destination...");
    o.pdfFontSize = ScreenLists::kPdfFontSize;
    o.pdfVertSize = ScreenLists::kPdfVertSize;
    o.pdfPaperSize = ScreenLists::pdfPaperSizes().first();
    o.htmlFontSize = ScreenLists::kHtmlFontSize;

    take(o.removeBlankLines, ticked(Setting::RemoveBlanks));
    take(o.convertMinusSign, ticked(Setting::MinusSign));
    take(o.runMacro, ticked(Setting::RunMacro));
    take(o.attachMultiples, ticked(Setting::AttachMultiples));
    take(o.autoSend, ticked(Setting::AutoSend));
    if (const auto b = r(Setting::AddReplace))
        o.textFile = *b ? DownloadOptions::AddReplace::Replace : DownloadOptions::AddReplace::Add;
    if (const auto text = r(Setting::TextOrPdf)) o.emailAsPdf = !*text;
    for (int i = 0; i < 3; ++i)
        if (r(Setting::Parse[i]).value_or(false)) o.parse = i;
    take(o.autoformat, ticked(Setting::AutoFormat));
    take(o.runSilent, ticked(Setting::RunSilent));

    const QString pageLength = r(Setting::PageLength);
    if (IsStored(pageLength) && UsablePageLength(pageLength)) o.pageLength = pageLength;
    if (const QString tabs = r(Setting::NotesTabs); IsStored(tabs)) o.tabs = tabs.trimmed();
    if (const QString tabs = r(Setting::NotesTabs2); IsStored(tabs)) o.tabs2 = tabs.trimmed();

    if (const auto v = shown(r(Setting::Translation), translationListEntries())) o.translation = *v;
    if (const auto v = shown(r(Setting::PdfFontSize), ScreenLists::pdfFontSizes())) o.pdfFontSize = *v;
    if (const auto v = shown(r(Setting::PdfVertSize), ScreenLists::pdfVertSizes())) o.pdfVertSize = *v;
    if (const auto v = shown(r(Setting::PdfPaperSize), ScreenLists::pdfPaperSizes())) o.pdfPaperSize = *v;
    if (const auto b = r(Setting::PdfPageOrientation)) o.pdfLandscape = !*b;
    if (const auto b = r(Setting::HtmlAddReplace)) o.htmlAddToFile = !*b;

    if (r(Setting::PrintControl) == 1) o.printControl = true;
    if (const auto prtctl = r(Setting::PrintControlFormat)) o.fcfc = !*prtctl;
    take(o.suppressOverprinting, ticked(Setting::SuppressOverprinting));
    if (const auto b = r(Setting::AutoEmail)) o.autoformat = *b;
    if (const auto v = shown(r(Setting::HtmlFont), ScreenLists::htmlFontSizes())) o.htmlFontSize = *v;

    if (r(Setting::Defaults).value_or(false)) {
        // The remembered destination comes back when this PC offers it.
        if (const auto v = shown(r(Setting::Process)); v && offered(*v)) s.process = *v;
        if (const auto v = shown(r(Setting::From))) o.fromPage = *v;
        if (const auto v = shown(r(Setting::To))) o.toPage = *v;
    }
    o.email = r(Setting::Email).value_or(false) ? 0 : 1;
    o.destination = DestinationOf(s.process);
    ReadDialogOptions(o, services);
    return s;
}
