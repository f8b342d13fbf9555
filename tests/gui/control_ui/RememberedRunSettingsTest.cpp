/*
 * Checks that RememberedRunSettings, reading the settings store with no screen, gives the same
 * DownloadOptions as reading the loaded spooled-file screen and then ReadDialogOptions. Each case
 * stores a few keys in a fresh context and names only the labels whose values differ from a first
 * start. describe flattens options into "label value" lines, and expected builds the matching list
 * from kFirstRun with the case's changes. Both lists are compared position by position, so their
 * label order must stay the same.
 */
#include <gtest/gtest.h>

#include <QComboBox>

#include "client/app/ControlWindows.h"
#include "client/control/ScreenOptions.h"
#include "client/control/ui/frmSplf.h"
#include "client/download/RememberedSettings.h"
#include "tests/support/TestSupport.h"

// The remembered values are read once, for the screen's load and for a run
// with no screen: the same values give the same download options, and each
// case gives what a user who stored them expects.
namespace {
using Values = std::vector<std::pair<const char*, const char*>>;

// What a store holding nothing but the first start's values gives.
const Values kFirstRun = {{"process", ""},
                          {"translation", "<Default>"},
                          {"from", "*Start"},
                          {"to", "*End"},
                          {"blanks", "0"},
                          {"overprint", "1"},
                          {"minus", "1"},
                          {"prtctl", "0"},
                          {"fcfc", "0"},
                          {"length", "66"},
                          {"textfile", "1"},  // "Replace file", as a download does
                          {"htmladd", "0"},
                          {"htmlfont", "9"},
                          {"landscape", "0"},
                          {"pdffont", "12"},
                          {"paper", "Best fit"},
                          {"vert", "12"},
                          {"email", "1"},
                          {"aspdf", "0"},
                          {"autosend", "0"},
                          {"attach", "0"},
                          {"tabs", "1"},
                          {"tabs2", "1"},
                          {"macro", "0"},
                          {"silent", "0"},
                          {"autoformat", "0"},
                          {"parse", "0"},
                          {"fullname", "0"},
                          {"usefile", "0"},
                          {"usejob", "0"},
                          {"savepath", ""},
                          {"printer80", "Auto 00"},
                          {"printer132", "Auto 10"},
                          {"printer198", "Auto 10"}};

// The first run's description with `changed` in place of its values.
QStringList expected(const Values& changed) {
    // Keeps kFirstRun's order and swaps in a changed value wherever a label matches. For example,
    // {{"length", "88"}} gives the first-run list with "length 88" in tenth place.
    QStringList d;
    for (const auto& [label, value] : kFirstRun) {
        QString v = QString::fromLatin1(value);
        // Every entry in `changed` is checked, so a later duplicate label wins. A label that
        // kFirstRun lacks is dropped silently.
        for (const auto& [l, to] : changed)
            if (qstrcmp(l, label) == 0) v = QString::fromUtf8(to);
        // An empty value still leaves the separating space, so "process " matches describe when no
        // destination is set.
        d << QString::fromLatin1(label) + ' ' + v;
    }
    return d;
}

// The order here must match kFirstRun line for line. Otherwise each list disagrees at every
// position after the first mismatch.
QStringList describe(const DownloadOptions& o) {
    auto b = [](bool v) { return v ? QStringLiteral("1") : QStringLiteral("0"); };
    // With no destination the process text is empty, as in the first run.
    QStringList d{"process " + (o.destination ? ProcessTypeOf(*o.destination).text : QString()),
                  "translation " + o.translation,
                  "from " + o.fromPage,
                  "to " + o.toPage,
                  "blanks " + b(o.removeBlankLines),
                  "overprint " + b(o.suppressOverprinting),
                  "minus " + b(o.convertMinusSign),
                  "prtctl " + b(o.printControl),
                  "fcfc " + b(o.fcfc),
                  "length " + o.pageLength,
                  "textfile " + QString::number(int(o.textFile)),
                  "htmladd " + b(o.htmlAddToFile),
                  "htmlfont " + o.htmlFontSize,
                  "landscape " + b(o.pdfLandscape),
                  "pdffont " + o.pdfFontSize,
                  "paper " + o.pdfPaperSize,
                  "vert " + o.pdfVertSize,
                  "email " + QString::number(o.email),
                  "aspdf " + b(o.emailAsPdf),
                  "autosend " + b(o.autoSend),
                  "attach " + b(o.attachMultiples),
                  "tabs " + o.tabs,
                  "tabs2 " + o.tabs2,
                  "macro " + b(o.runMacro),
                  "silent " + b(o.runSilent),
                  "autoformat " + b(o.autoformat),
                  "parse " + QString::number(o.parse),
                  "fullname " + b(o.naming.fullName),
                  "usefile " + b(o.naming.useFileName),
                  "usejob " + b(o.naming.useJobName),
                  "savepath " + o.naming.savePath};
    // Each printer line is the font size, a space, then the landscape digit and the
    // orientation-set digit run together. For example, "9 11" is size 9, landscape, orientation
    // set.
    const char* widths[] = {"80", "132", "198"};
    for (size_t i = 0; i < 3; ++i)
        d << "printer" + QString::fromLatin1(widths[i]) + " " + o.printer.fontSize[i] + " " +
                 b(o.printer.landscape[i]) + b(o.printer.orientationSet[i]);
    return d;
}
}  // namespace

// A fresh TestContext per case keeps one case's stored values from reaching the next.
TEST(RememberedRunSettings, TheSameValuesGiveWhatTheLoadedScreenShows) {
    struct Case {
        const char* name;
        Values stored;
        // Labels and values here are as describe writes them, not as the store holds them.
        Values reads;  // what differs from the first run
    };
    // Some traced expectations: "Notes tabs" " 5 " reads as tabs 5, "Email" " True " still reads
    // as email 0, and every value in "values no control can take" falls back to the first run.
    const Case cases[] = {
        {"an empty store", {}, {}},
        {"every control set",
         {{"RemoveBlanks", "1"},
          {"MinusSign", "0"},
          {"RunMacro", "1"},
          {"AttachMultiples", "1"},
          {"AutoSend", "1"},
          {"Add replace", "True"},
          {"Text or PDF", "False"},
          {"Parse1", "True"},
          {"Auto format", "1"},
          {"Run silent", "1"},
          {"Page length", "88"},
          {"Notes tabs", " 5 "},
          {"Notes tabs 2", ""},
          {"PDF Fontsize", "8"},
          {"PDF Vertsize", "Auto"},
          {"PDF Papersize", "Legal"},
          {"PDF Page orientation", "False"},
          {"Html add replace", "false"},
          {"PRTCTL", "1"},
          {"PRTCTL format", "False"},
          {"SuppressOverprinting", "0"},
          {"Html font", "13"},
          {"Email", " True "},
          {"FullName", "1"},
          {"Use job name", "True"},
          {"Save Path", "/tmp/reports/"},
          {"80 Fontsize", "9"},
          {"Orientation 1", "False"},
          {"Orientation 3", "False"}},
         {{"blanks", "1"},       {"minus", "0"},
          {"macro", "1"},        {"attach", "1"},
          {"autosend", "1"},     {"textfile", "1"},
          {"aspdf", "1"},        {"parse", "1"},
          {"autoformat", "1"},   {"silent", "1"},
          {"length", "88"},      {"tabs", "5"},
          {"tabs2", ""},         {"pdffont", "8"},
          {"vert", "Auto"},      {"paper", "Legal"},
          {"landscape", "1"},    {"htmladd", "1"},
          {"prtctl", "1"},       {"fcfc", "1"},
          {"overprint", "0"},    {"htmlfont", "13"},
          {"email", "0"},        {"fullname", "1"},
          {"usejob", "1"},       {"savepath", "/tmp/reports/"},
          {"printer80", "9 11"}, {"printer198", "Auto 01"}}},
        {"Auto email over Auto format", {{"Auto format", "0"}, {"Auto email", "True"}}, {{"autoformat", "1"}}},
        {"Add to file",
         {{"Add replace", "False"}, {"Page length", "Variable"}},
         {{"textfile", "2"}, {"length", "Variable"}}},
        // A greyed box is not ticked.
        {"greyed check boxes",
         {{"RemoveBlanks", "2"}, {"RunMacro", "2"}, {"SuppressOverprinting", "2"}},
         {{"overprint", "0"}}},
        {"values no control can take",
         {{"RemoveBlanks", "x"},
          {"MinusSign", "7"},
          {"SuppressOverprinting", "-1"},
          {"PDF Fontsize", "99"},
          {"Translation", "Klingon"},
          {"PDF Papersize", "A0"},
          {"Html font", "300"},
          {"Add replace", "maybe"},
          {"PDF Page orientation", "sideways"},
          {"Page length", "-5"},
          {"Orientation 2", "sideways"}},
         {}},
        {"a translation table",
         {{"Translation", "From: USA/Canada    To: PC-USA   Q037337437"}},
         {{"translation", "From: USA/Canada    To: PC-USA   Q037337437"}}},
        {"Defaults False", {{"Defaults", "False"}, {"Process", "Text file"}, {"From", "3"}}, {}},
        {"Defaults True",
         {{"Defaults", "True"}, {"Process", "Text file"}, {"From", "3"}, {"To", "9"}},
         {{"process", "Text file"}, {"from", "3"}, {"to", "9"}}},
        {"a destination this PC does not offer", {{"Defaults", "True"}, {"Process", "Microsoft Excel"}}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TestContext t;
        installWindows(t.ctx);
        // These three keys are stored first, and each case stores its own after them. For example,
        // "every control set" stores MinusSign 0 after the baseline 1 and expects "minus 0".
        for (const auto& [k, v] : Values{{"RemoveBlanks", "0"}, {"MinusSign", "1"}, {"Email", "0"}})
            StoreSetting(t.ctx.run.services, QString::fromLatin1(k), QString::fromLatin1(v));
        for (const auto& [k, v] : c.stored)
            StoreSetting(t.ctx.run.services, QString::fromLatin1(k), QString::fromLatin1(v));
        // A reference dynamic_cast throws std::bad_cast if the installed screen is not a frmSplf.
        auto& screen = dynamic_cast<frmSplf&>(t.ctx.frmSplf());
        // A remembered destination counts only if the screen's process box lists that text. This
        // is why "a destination this PC does not offer" keeps the process empty.
        const RunSettings remembered = RememberedRunSettings(
            t.ctx.run.services, [&screen](const QString& d) { return screen.cboProcessType->findText(d) >= 0; });
        // The screen was loaded from the same store, so this is the path a user with the screen
        // open takes.
        DownloadOptions shown = ReadScreenOptions(screen, false);
        // Adds to the screen's options the values that ReadDialogOptions takes from the store, for
        // example the printer lines.
        ReadDialogOptions(shown, t.ctx.run.services);
        // Both paths are compared against the same expected list rather than against each other. A
        // failure then names the path that differs from what a user would expect.
        EXPECT_EQ(describe(remembered.options), expected(c.reads));
        EXPECT_EQ(describe(shown), expected(c.reads));
    }
}
