#pragma once
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

#include "RunSettings.h"

class Services;

// The spooled-file screen's options as remembered between runs (section
// "Settings"), each read once and one way: the screen's load puts them into
// its controls, a run with no screen into its RunSettings. A value never
// stored, or one that no control could show, is empty, and each of the two
// keeps what it had (the screen its designed values, a run the lists' first
// entries and DownloadOptions' defaults).
struct RememberedOptions {
    // Check boxes, as 0, 1 or 2 (greyed).
    std::optional<Qt::CheckState> removeBlanks, convertMinus, runMacro, attachMultiples, autoSend, autoformat,
        runSilent, suppressOverprinting;
    // "Auto email": the auto-format box once more, taken after it and over it.
    std::optional<bool> autoEmail;
    // Print control comes back ticked only; any other state leaves the box.
    bool printControl = false;
    // Two-button choices, true for the first button.
    std::optional<bool> replaceTextFile;  // "Replace file" rather than "Add to file"
    std::optional<bool> emailAsText;      // "Text" rather than "PDF"
    std::optional<bool> pdfPortrait;
    std::optional<bool> replaceHtmlFile;
    std::optional<bool> prtctlFormat;  // "*PRTCTL format" rather than "*FCFC format"
    // The last parsing button remembered as on.
    std::optional<int> parse;
    // "Send as message" rather than "Send as attachment"; never stored is attachment.
    bool emailAsMessage = false;

    // The page length: whether one is stored at all (the screen lists it
    // first), and the stored one when the text layout can use it.
    bool pageLengthStored = false;
    std::optional<QString> pageLength;
    // The rest are trimmed; a list's text is one of the list's entries.
    std::optional<QString> tabs, tabs2;
    std::optional<QString> translation, pdfFontSize, pdfVertSize, pdfPaperSize, htmlFontSize;

    // "Remember Settings": only then do the destination and the page range
    // come back; the destination only when this PC offers it.
    bool defaults = false;
    std::optional<QString> process, fromPage, toPage;
};

// `offered` says whether this PC offers a destination.
RememberedOptions ReadRememberedOptions(Services& services,
                                        const std::function<bool(const QString& destination)>& offered);

// The run settings that the remembered values give with no screen: the
// remembered options over the lists' first entries and DownloadOptions'
// defaults, and the option dialogs' values as they keep them.
RunSettings RememberedRunSettings(Services& services, const std::function<bool(const QString& destination)>& offered);

// A page length the text layout can use: "Variable" or 1 to 999 lines.
bool UsablePageLength(const QString& v);

// The entries of the screen's lists of PDF and HTML sizes, and the entry each
// list shows when nothing is remembered.
namespace ScreenLists {
QStringList pdfFontSizes();
QStringList pdfVertSizes();
QStringList pdfPaperSizes();  // the first, "Best fit", is shown
QStringList htmlFontSizes();
inline const QString kPdfFontSize = QStringLiteral("12");
inline const QString kPdfVertSize = QStringLiteral("12");
inline const QString kHtmlFontSize = QStringLiteral("9");
}  // namespace ScreenLists
