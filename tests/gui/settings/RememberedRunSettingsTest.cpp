/*
 * Compares two ways of turning stored settings into download options: RememberedRunSettings
 * working from the services alone, and the spooled-file screen read back with ReadScreenOptions
 * and completed by ReadDialogOptions. Each case gets a fresh context and its own windows, stores
 * three base values and then its own, and compares the two results through describe. describe
 * flattens every option into a labelled line, so a failing comparison names the field that
 * differs.
 */
#include <gtest/gtest.h>

#include <QComboBox>

#include "client/app/ControlWindows.h"
#include "client/control/ScreenOptions.h"
#include "client/control/ui/frmSplf.h"
#include "client/download/RememberedSettings.h"
#include "tests/support/TestSupport.h"

// A run with no screen takes the remembered values exactly as the screen's
// load shows them: the same values give the same download options.
namespace {
using Values = std::vector<std::pair<const char*, const char*>>;

// Booleans become "0" or "1" and numbers their decimal text, so two lists compared with EXPECT_EQ
// show the differing line by its label.
QStringList describe(const DownloadOptions& o) {
    auto b = [](bool v) { return v ? QStringLiteral("1") : QStringLiteral("0"); };
    // The destination is optional; when none is chosen, the process line is left with an empty
    // name.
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
    // There are three printer slots, each written as its font size followed by two flags: a
    // portrait slot whose orientation was set reads "printer <size> 01".
    for (size_t i = 0; i < 3; ++i)
        d << "printer " + o.printer.fontSize[i] + " " + b(o.printer.landscape[i]) + b(o.printer.orientationSet[i]);
    return d;
}
}  // namespace

TEST(RememberedRunSettings, TheSameValuesGiveWhatTheLoadedScreenShows) {
    // The cases include stored values that the screen would refuse or adjust, such as out-of-range
    // numbers, greyed check boxes, conflicting keys, the Defaults flag and a destination the
    // process list lacks. Both paths must agree there too, not only on ordinary values.
    const std::vector<std::pair<const char*, Values>> cases = {
        {"an empty store", {}},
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
          {"Orientation 3", "False"}}},
        {"Auto email over Auto format", {{"Auto format", "0"}, {"Auto email", "True"}}},
        {"Add to file", {{"Add replace", "False"}, {"Page length", "Variable"}}},
        {"greyed check boxes", {{"RemoveBlanks", "2"}, {"RunMacro", "2"}, {"SuppressOverprinting", "2"}}},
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
          {"Orientation 2", "sideways"}}},
        {"a translation table", {{"Translation", "From: USA/Canada    To: PC-USA   Q037337437"}}},
        {"Defaults False", {{"Defaults", "False"}, {"Process", "Text file"}, {"From", "3"}}},
        {"Defaults True", {{"Defaults", "True"}, {"Process", "Text file"}, {"From", "3"}, {"To", "9"}}},
        {"a destination this PC does not offer", {{"Defaults", "True"}, {"Process", "Microsoft Excel"}}},
    };
    // Structured bindings give each case's trace name and its stored pairs.
    for (const auto& [name, values] : cases) {
        SCOPED_TRACE(name);
        // A new context per case means no setting or screen state carries over from the previous
        // case.
        TestContext t;
        installWindows(t.ctx);
        // Every case, the empty store included, starts from these three values, and a case that
        // names one of the keys overrides it because its own values are stored afterwards.
        for (const auto& [k, v] : Values{{"RemoveBlanks", "0"}, {"MinusSign", "1"}, {"Email", "0"}})
            StoreSetting(t.ctx.run.services, QString::fromLatin1(k), QString::fromLatin1(v));
        for (const auto& [k, v] : values)
            StoreSetting(t.ctx.run.services, QString::fromLatin1(k), QString::fromLatin1(v));
        // The screen is read as installWindows left it, after every value was stored.
        auto& screen = dynamic_cast<frmSplf&>(t.ctx.frmSplf());
        // Whether a destination is offered is answered by the screen's own process list, so both
        // paths agree on a destination this PC does not offer.
        const RunSettings remembered = RememberedRunSettings(
            t.ctx.run.services, [&screen](const QString& d) { return screen.cboProcessType->findText(d) >= 0; });
        // The screen's reading is completed from the same services before the two are compared.
        DownloadOptions shown = ReadScreenOptions(screen, false);
        ReadDialogOptions(shown, t.ctx.run.services);
        // Comparing the described lists reports every differing field by name, not just a bare
        // inequality.
        EXPECT_EQ(describe(remembered.options), describe(shown));
    }
}
