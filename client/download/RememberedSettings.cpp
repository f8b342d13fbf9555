/*
 * Reads the spooled-file screen's remembered options through Services into a RememberedOptions,
 * and turns them into RunSettings for a run with no screen. ReadRememberedOptions filters each
 * value: check states, list texts that must match an entry, and a page length checked by
 * UsablePageLength. RememberedRunSettings lays whatever survived over the lists' first entries and
 * DownloadOptions' defaults, then lets ReadDialogOptions add the dialogs' values. The caller's
 * offered callback decides whether a remembered destination comes back.
 */
#include "RememberedSettings.h"

#include <QStringList>
#include <optional>

#include "ProcessTypes.h"
#include "TranslationTables.h"
#include "client/connection/Services.h"
#include "client/connection/SettingValues.h"

// The round trip through QString::number rejects text that toInt accepts but that differs from its
// plain form: "066" parses to 66 but is not "66", so it fails. "0" and "1000" fail the range.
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
// An empty state leaves the field's default; greyed (PartiallyChecked) counts as unticked, like
// Unchecked.
void take(bool& field, const std::optional<Qt::CheckState>& state) {
    if (state) field = *state == Qt::Checked;
}

// A remembered text a control shows: stored, more than blanks, and one of the
// list's entries when the control is a list.
std::optional<QString> shown(const QString& v, const QStringList& list = {}) {
    // For a list control, a text that is not among its entries is dropped, so a stored PDF font
    // size of "13" gives nothing and the caller keeps its default. The trimmed text is what gets
    // compared.
    if (!HasValue(v) || (!list.isEmpty() && !list.contains(v.trimmed()))) return std::nullopt;
    return v.trimmed();
}

// Unlike shown(), there is no list check: any stored text is kept, trimmed.
std::optional<QString> stored(const QString& v) {
    if (!IsStored(v)) return std::nullopt;
    return v.trimmed();
}
}  // namespace

RememberedOptions ReadRememberedOptions(Services& services,
                                        const std::function<bool(const QString& destination)>& offered) {
    // getSetting's result type depends on the key, so r yields text for some keys and optionals
    // for others.
    auto r = [&services](const auto& key) { return services.getSetting(key); };
    auto state = [&services](const NumberKey& key) { return CheckStateOf(services.getSetting(key)); };
    RememberedOptions m;
    m.removeBlanks = state(Setting::RemoveBlanks);
    m.convertMinus = state(Setting::MinusSign);
    m.runMacro = state(Setting::RunMacro);
    m.attachMultiples = state(Setting::AttachMultiples);
    m.autoSend = state(Setting::AutoSend);
    m.replaceTextFile = r(Setting::AddReplace);
    m.emailAsText = r(Setting::TextOrPdf);
    // The buttons are read in order, so the last one stored as on wins: with 0 and 2 both on,
    // parse is 2.
    for (int i = 0; i < 3; ++i)
        if (r(Setting::Parse[i]).value_or(false)) m.parse = i;
    m.autoformat = state(Setting::AutoFormat);
    m.runSilent = state(Setting::RunSilent);

    const QString pageLength = r(Setting::PageLength);
    // Recorded even when the value is unusable, so the screen can still list it while a run
    // ignores it: "1200" counts as stored but is not taken.
    m.pageLengthStored = IsStored(pageLength);
    if (m.pageLengthStored && UsablePageLength(pageLength)) m.pageLength = pageLength;
    m.tabs = stored(r(Setting::NotesTabs));
    m.tabs2 = stored(r(Setting::NotesTabs2));

    m.translation = shown(r(Setting::Translation), translationListEntries());
    m.pdfFontSize = shown(r(Setting::PdfFontSize), ScreenLists::pdfFontSizes());
    m.pdfVertSize = shown(r(Setting::PdfVertSize), ScreenLists::pdfVertSizes());
    m.pdfPaperSize = shown(r(Setting::PdfPaperSize), ScreenLists::pdfPaperSizes());
    m.pdfPortrait = r(Setting::PdfPageOrientation);
    m.replaceHtmlFile = r(Setting::HtmlAddReplace);

    // Only the value 1 sets it; an empty or any other value leaves it false.
    m.printControl = r(Setting::PrintControl) == 1;
    m.prtctlFormat = r(Setting::PrintControlFormat);
    m.suppressOverprinting = state(Setting::SuppressOverprinting);
    m.autoEmail = r(Setting::AutoEmail);
    m.htmlFontSize = shown(r(Setting::HtmlFont), ScreenLists::htmlFontSizes());

    // The destination and page range come back only when Defaults is stored true. The destination
    // also needs offered() to accept its trimmed text, so one this PC does not offer is dropped.
    m.defaults = r(Setting::Defaults).value_or(false);
    if (m.defaults) {
        if (const auto v = shown(r(Setting::Process)); v && offered(*v)) m.process = v;
        m.fromPage = shown(r(Setting::From));
        m.toPage = shown(r(Setting::To));
    }
    m.emailAsMessage = r(Setting::Email).value_or(false);
    return m;
}

RunSettings RememberedRunSettings(Services& services, const std::function<bool(const QString& destination)>& offered) {
    const RememberedOptions m = ReadRememberedOptions(services, offered);
    RunSettings s;
    DownloadOptions& o = s.options;
    // With nothing remembered the prompt stands; DestinationOf finds no row for it, so the
    // destination stays empty.
    s.process = m.process.value_or(ProcessTypes::kPrompt);
    o.destination = DestinationOf(s.process);
    // The lists' designed first entries.
    o.pdfFontSize = m.pdfFontSize.value_or(ScreenLists::kPdfFontSize);
    o.pdfVertSize = m.pdfVertSize.value_or(ScreenLists::kPdfVertSize);
    // Paper size has no constant; its first entry, "Best fit", is the default.
    o.pdfPaperSize = m.pdfPaperSize.value_or(ScreenLists::pdfPaperSizes().first());
    o.htmlFontSize = m.htmlFontSize.value_or(ScreenLists::kHtmlFontSize);

    take(o.removeBlankLines, m.removeBlanks);
    take(o.convertMinusSign, m.convertMinus);
    take(o.runMacro, m.runMacro);
    take(o.attachMultiples, m.attachMultiples);
    take(o.autoSend, m.autoSend);
    take(o.autoformat, m.autoformat);
    // This comes after take(autoformat) so that it overrides it: AutoFormat stored ticked with
    // AutoEmail false ends unticked.
    if (m.autoEmail) o.autoformat = *m.autoEmail;
    take(o.runSilent, m.runSilent);
    take(o.suppressOverprinting, m.suppressOverprinting);
    // This only turns print control on; otherwise DownloadOptions' default stands.
    if (m.printControl) o.printControl = true;

    // Not stored: "Replace file", as the screen shows it.
    o.textFile =
        m.replaceTextFile.value_or(true) ? DownloadOptions::AddReplace::Replace : DownloadOptions::AddReplace::Add;
    // The remembered flags are true for the first button, while these options hold the other
    // sense: pdfPortrait true gives pdfLandscape false.
    if (m.emailAsText) o.emailAsPdf = !*m.emailAsText;
    if (m.pdfPortrait) o.pdfLandscape = !*m.pdfPortrait;
    if (m.replaceHtmlFile) o.htmlAddToFile = !*m.replaceHtmlFile;
    if (m.prtctlFormat) o.fcfc = !*m.prtctlFormat;
    o.parse = m.parse.value_or(o.parse);
    // 0 means send as message, 1 as attachment; never stored gives 1.
    o.email = m.emailAsMessage ? 0 : 1;

    // Each empty value keeps what DownloadOptions already holds.
    o.pageLength = m.pageLength.value_or(o.pageLength);
    o.tabs = m.tabs.value_or(o.tabs);
    o.tabs2 = m.tabs2.value_or(o.tabs2);
    o.translation = m.translation.value_or(o.translation);
    o.fromPage = m.fromPage.value_or(o.fromPage);
    o.toPage = m.toPage.value_or(o.toPage);
    // This runs after everything above, so any field it sets replaces what was taken here.
    ReadDialogOptions(o, services);
    return s;
}
