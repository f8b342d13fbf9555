/*
 * Moves a whole set of download settings between the windows and a RunSettings, in both
 * directions. Tables below pair each Part with its control and with a member pointer into
 * DownloadOptions or RunSettings, so one row serves both put (file to window) and fromWindows
 * (window to file). put looks a part up in each table in turn and falls back to a switch for parts
 * no table holds. OpenSettingsFile checks and reads the file, applies its lines and marks the run
 * as set from a file. SaveSettingsFile checks the path, may ask before replacing it, and writes
 * the text fromWindows yields through SafeOutputFile.
 */
#include "SettingsFile.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QLocale>
#include <QMap>
#include <QRadioButton>
#include <functional>
#include <optional>

#include "client/connection/SplfScreenApi.h"
#include "client/connection/StartupRules.h"
#include "client/delivery/DeliveryState.h"
#include "client/delivery/ui/frmMacro.h"
#include "client/download/DownloadOptions.h"
#include "client/download/PrintReport.h"
#include "client/download/ProcessType.h"
#include "client/download/ui/DownloadWindows.h"
#include "client/download/ui/Viewers.h"
#include "client/download/ui/WindowContext.h"
#include "client/download/ui/frmPrint.h"
#include "platform/Codec.h"
#include "platform/MousePointer.h"
#include "platform/SafeOutputFile.h"

namespace SettingsFile {
namespace {
using O = DownloadOptions;
using S = RunSettings;

SplfScreenApi& screen(WindowContext& c) { return c.frmSplf(); }

// The screen's controls of each part.
struct TextPart {
    Part part;
    ScreenText control;
    // The DownloadOptions string this control mirrors; put writes it into the control and
    // fromWindows reads it back.
    QString O::*field;
};
const TextPart kTexts[] = {
    {Part::From, ScreenText::FromPage, &O::fromPage},
    {Part::To, ScreenText::ToPage, &O::toPage},
    {Part::Translation, ScreenText::Translation, &O::translation},
    {Part::PdfPaperSize, ScreenText::PdfPaperSize, &O::pdfPaperSize},
    {Part::PdfFontSize, ScreenText::PdfFontSize, &O::pdfFontSize},
    {Part::PdfVertSize, ScreenText::PdfVertSize, &O::pdfVertSize},
};
struct CheckPart {
    Part part;
    ScreenCheck control;
    bool O::*field;
};
const CheckPart kChecks[] = {
    {Part::RunMacro, ScreenCheck::RunMacro, &O::runMacro},
    {Part::Overprinting, ScreenCheck::SuppressOverprinting, &O::suppressOverprinting},
    {Part::RemoveBlanks, ScreenCheck::RemoveBlankLines, &O::removeBlankLines},
    {Part::ConvertMinus, ScreenCheck::ConvertMinusSign, &O::convertMinusSign},
    {Part::AutoFormat, ScreenCheck::Autoformat, &O::autoformat},
    {Part::RunSilent, ScreenCheck::RunSilent, &O::runSilent},
    {Part::AttachMultiples, ScreenCheck::AttachMultiples, &O::attachMultiples},
    {Part::AutoSend, ScreenCheck::AutoSend, &O::autoSend},
    {Part::PrintControl, ScreenCheck::PrintControl, &O::printControl},
};
// Two-button choices set as "the second button is chosen".
struct ChoicePart {
    Part part;
    ScreenChoice group;
    bool O::*field;
};
// A true field chooses button 1 and a false one button 0. fromWindows reads any nonzero choice as
// true.
const ChoicePart kSecondChosen[] = {
    {Part::PdfOrientation, ScreenChoice::PageOrientation, &O::pdfLandscape},
    {Part::PrintControlFormat, ScreenChoice::PrintControlFormat, &O::fcfc},
};

struct SaveDialogPart {
    Part part;
    S::SaveDialog dialog;
    frmSaveAs::Kind kind;
    // The run's answer for this dialog; fromWindows records the dialog's name only when this
    // answer was accepted.
    SaveDialogAnswer SaveDialogFlags::*answer;
};
const SaveDialogPart kSaveDialogs[] = {
    {Part::TextFile, S::TextSave, frmSaveAs::Kind::Text, &SaveDialogFlags::text},
    {Part::HtmlFile, S::HtmlSave, frmSaveAs::Kind::Html, &SaveDialogFlags::html},
    {Part::PdfFile, S::PdfSave, frmSaveAs::Kind::Pdf, &SaveDialogFlags::pdf},
    {Part::XmlFile, S::XmlSave, frmSaveAs::Kind::Xml, &SaveDialogFlags::xml},
};

struct NamingPart {
    Part part;
    bool O::Naming::*field;
    QRadioButton* frmFormat::*button;
};
const NamingPart kNaming[] = {
    {Part::UseDateAndTime, &O::Naming::useDateAndTime, &frmFormat::optUseDateandTime},
    {Part::UseFileName, &O::Naming::useFileName, &frmFormat::optUseFileName},
    {Part::UseJobName, &O::Naming::useJobName, &frmFormat::optUseJobName},
    {Part::UseJobNumber, &O::Naming::useJobNumber, &frmFormat::optUseJobNumber},
    {Part::UseUserData, &O::Naming::useUserData, &frmFormat::optUseUserData},
    {Part::UseUserName, &O::Naming::useUserName, &frmFormat::optUseUserName},
};

// The printer format window's frame (by width) of each part.
struct PrinterPart {
    Part part;
    // Both the frame index passed to frmPrint and the index into the printer's landscape and
    // fontSize arrays: 0, 1 and 2 for the 80, 132 and 198 parts.
    int width;
    // True picks the frame's orientation, false its font size.
    bool orientation;
};
const PrinterPart kPrinter[] = {
    {Part::PrintFont80, 0, false},       {Part::PrintFont132, 1, false},       {Part::PrintFont198, 2, false},
    {Part::PrintOrientation80, 0, true}, {Part::PrintOrientation132, 1, true}, {Part::PrintOrientation198, 2, true},
};

struct MacroPart {
    Part part;
    MacroProgram program;
    // Which of the settings' two macro records (Word or Excel) the part belongs to; value then
    // picks its document or its name.
    S::Macro S::*dialog;
    QString S::Macro::*value;
};
const MacroPart kMacros[] = {
    {Part::WordMacroDocument, MacroProgram::Word, &S::word, &S::Macro::document},
    {Part::WordMacroName, MacroProgram::Word, &S::word, &S::Macro::name},
    {Part::ExcelMacroDocument, MacroProgram::Excel, &S::excel, &S::Macro::document},
    {Part::ExcelMacroName, MacroProgram::Excel, &S::excel, &S::Macro::name},
};

// Setting a macro dialog's field loads it, hidden, as a delivery would.
void putMacroField(WindowContext& c, const MacroPart& m, const QString& value) {
    // Both windows are MacroDialogs; the program picks one, and the member pointer picks the name
    // box or the file box.
    MacroDialog& d = m.program == MacroProgram::Excel ? static_cast<MacroDialog&>(ExcelMacroWindow(c))
                                                      : static_cast<MacroDialog&>(WordMacroWindow(c));
    (m.value == &S::Macro::name ? d.txtMacroName : d.txtMacroFileBox)->setText(value);
}

template <typename Table>
auto find(const Table& table, Part part) -> decltype(&table[0]) {
    for (const auto& row : table)
        if (row.part == part) return &row;
    return nullptr;
}

// Puts one part of the settings into its window, as the user's click would.
void put(WindowContext& c, const S& s, Part part) {
    const O& o = s.options;
    if (const TextPart* t = find(kTexts, part)) {
        screen(c).setText(t->control, o.*t->field);
        // The paper size's click handler runs after its text is set, so whatever depends on the
        // size follows the new value.
        if (part == Part::PdfPaperSize) screen(c).cboPaperSize_Click();
    } else if (const CheckPart* f = find(kChecks, part)) {
        screen(c).setCheck(f->control, o.*f->field ? 1 : 0);
    } else if (const ChoicePart* p = find(kSecondChosen, part)) {
        screen(c).setChosen(p->group, o.*p->field ? 1 : 0, true);
    } else if (const SaveDialogPart* d = find(kSaveDialogs, part)) {
        frmSaveAs& dialog = SaveDialog(c, d->kind);
        dialog.txtSave->setText(s.saveNames[d->dialog].name);
        // The tag makes askFileName keep this name once instead of building one; that dialog
        // clears the tag after it is shown.
        if (s.saveNames[d->dialog].fromFile) dialog.setTxtSaveTag(QStringLiteral("1"));
    } else if (const NamingPart* n = find(kNaming, part)) {
        frmFormat& f = NamingOptionsWindow(c);
        f.setOption(f.*n->button, o.naming.*n->field);
    } else if (const PrinterPart* p = find(kPrinter, part)) {
        // A settings file fills the window, not the remembered values: only its OK remembers them.
        frmPrint& w = PrinterFormatWindow(c);
        const auto i = static_cast<size_t>(p->width);
        if (p->orientation)
            w.setLandscape(p->width, o.printer.landscape[i]);
        else
            w.setFontSize(p->width, o.printer.fontSize[i]);
    } else if (const MacroPart* m = find(kMacros, part)) {
        putMacroField(c, *m, (s.*m->dialog).*m->value);
    } else {
        switch (part) {
            case Part::User: c.program.setUser(s.user); break;
            case Part::Outq: c.program.setOutq(s.outq); break;
            case Part::Library: c.program.setLibrary(s.library); break;
            case Part::Process:
                screen(c).setText(ScreenText::ProcessType, s.process);
                screen(c).cboProcessType_Click();
                break;
            // Button 0 is chosen for text mail; fromWindows reads emailAsPdf back as "button 0 not
            // chosen", so the value survives a round trip.
            case Part::TextOrPdf: screen(c).setChosen(ScreenChoice::TextOrPdf, 0, !o.emailAsPdf); break;
            case Part::Parse0:
            case Part::Parse1:
            case Part::Parse2: {
                // Each of the three parts sets only its own button, chosen when o.parse equals its
                // index: with parse 1, Parse1 chooses button 1 while Parse0 and Parse2 unchoose
                // theirs.
                const int index = part == Part::Parse0 ? 0 : part == Part::Parse1 ? 1 : 2;
                screen(c).setChosen(ScreenChoice::Parse, index, o.parse == index);
                break;
            }
            case Part::NamingConvention:
                NamingOptionsWindow(c).chkFullName->setCheckState(o.naming.fullName ? Qt::Checked : Qt::Unchecked);
                break;
            case Part::AddReplace:
                // Both buttons are set, so exactly one is chosen: with htmlAddToFile true, button
                // 0 is off and button 1 on.
                screen(c).setChosen(ScreenChoice::HtmlAddReplace, 0, !o.htmlAddToFile);
                screen(c).setChosen(ScreenChoice::HtmlAddReplace, 1, o.htmlAddToFile);
                break;
            // Parts that neither a table nor this switch names are passed over.
            default: break;
        }
    }
}
}  // namespace

RunSettings fromWindows(WindowContext& c) {
    S s;
    O& o = s.options;
    s.user = c.program.user();
    s.outq = c.program.outq();
    s.library = c.program.library();
    SplfScreenApi& splf = screen(c);
    s.process = splf.text(ScreenText::ProcessType);
    // The destination is not read from any control; it is derived from the process type's text.
    o.destination = DestinationOf(s.process);
    for (const TextPart& t : kTexts) o.*t.field = splf.text(t.control);
    for (const CheckPart& f : kChecks) o.*f.field = splf.check(f.control) != 0;
    for (const ChoicePart& p : kSecondChosen) o.*p.field = splf.chosen(p.group) != 0;
    o.email = splf.chosen(ScreenChoice::Email);
    o.emailAsPdf = !splf.isChosen(ScreenChoice::TextOrPdf, 0);
    o.parse = splf.chosen(ScreenChoice::Parse);
    o.htmlAddToFile = !splf.isChosen(ScreenChoice::HtmlAddReplace, 0);
    for (const SaveDialogPart& d : kSaveDialogs) {
        S::SaveName& n = s.saveNames[d.dialog];
        n.accepted = (c.run.saveDialogs.*d.answer).accepted;
        // An unaccepted dialog leaves the name as the default-constructed SaveName has it.
        if (n.accepted) n.name = SaveDialog(c, d.kind).txtSave->text();
    }
    frmFormat& f = NamingOptionsWindow(c);
    o.naming.savePath = f.txtSavePath->text();
    o.naming.fullName = f.chkFullName->checkState() != Qt::Unchecked;
    for (const NamingPart& n : kNaming) o.naming.*n.field = (f.*n.button)->isChecked();
    const frmPrint& w = PrinterFormatWindow(c);
    for (const PrinterPart& p : kPrinter) {
        const auto i = static_cast<size_t>(p.width);
        if (p.orientation)
            o.printer.landscape[i] = w.landscape(p.width);
        else
            o.printer.fontSize[i] = w.fontSize(p.width);
    }
    // Loaded only when the delivery reports its fields as loaded and LoadedMacroFields returns
    // fields; the && tests that optional for having a value.
    s.word.loaded = DeliveryOf(c.run).macroFieldsLoaded(MacroProgram::Word) && LoadedMacroFields(c, MacroProgram::Word);
    s.excel.loaded =
        DeliveryOf(c.run).macroFieldsLoaded(MacroProgram::Excel) && LoadedMacroFields(c, MacroProgram::Excel);
    for (const MacroPart& m : kMacros) {
        if (!(s.*m.dialog).loaded) continue;
        // value_or keeps a missing result from throwing; loaded being true already means it was
        // present.
        const MacroFields fields = LoadedMacroFields(c, m.program).value_or(MacroFields{});
        (s.*m.dialog).*m.value = m.value == &S::Macro::name ? fields.name : fields.document;
    }
    return s;
}

void apply(WindowContext& ctx, const std::vector<std::pair<QString, QString>>& fileLines) {
    S s;
    // The file's lines fill s, and the parts it set come back in order; each is then put into the
    // windows in that order.
    const std::vector<Part> parts = SettingsFile::apply(s, fileLines, Reader::Window);
    for (const Part part : parts) {
        try {
            put(ctx, s, part);
        } catch (const ProgramEnd&) {
            // Ending the program passes through; any other failure of one part drops only that
            // part, and the remaining parts are still applied.
            throw;
        } catch (...) {
            // A value its control does not take is passed over.
        }
    }
}

QByteArray contents(WindowContext& ctx) {
    // The settings carry the run's current time, written in the system locale's short format.
    return contents(fromWindows(ctx), QLocale::system().toString(ctx.run.services.now(), QLocale::ShortFormat));
}
}  // namespace SettingsFile

namespace {
// A pipe, a device or a folder at the name is said to be one, once, and left
// as it is: opening a pipe would wait for a writer, a device might never end.
bool isPlainFileOrNone(WindowContext& ctx, const QString& path, const QString& title) {
    try {
        // Throws PcFileError for a path that is not a plain file; a path where nothing exists yet
        // passes.
        SafeOutputFile::checkPlainFile(path);
        return true;
    } catch (const PcFileError& e) {
        ctx.run.services.msgBox(QStringLiteral("File ") + e.description + QLatin1Char('.'), MsgButtons::OK,
                                MsgIcon::Exclamation, title);
        setMousePointer(MousePointer::Normal);
        return false;
    }
}
}  // namespace

Outcome OpenSettingsFile(WindowContext& ctx, const QString& path) {
    if (!isPlainFileOrNone(ctx, path, QStringLiteral("Open Spoolwright Settings File"))) return Outcome::Told();
    QByteArray bytes;
    // A file that cannot serve is refused with what is wrong with it, and changes nothing.
    if (const SettingsFile::ReadProblem problem = SettingsFile::readProblem(path, bytes)) {
        // A missing file is reported first. Otherwise a file without settings and a file that
        // cannot be read get their own wording, each ending with problem.why.
        const QString text =
            !QFileInfo::exists(path) ? QStringLiteral("File ") + path + QStringLiteral(" is not found.")
            : problem.kind == SettingsFile::ReadProblem::NoSettings
                ? QStringLiteral("File ") + path + QStringLiteral(" is not a settings file: ") + problem.why +
                      QLatin1Char('.')
                : QStringLiteral("File ") + path + QStringLiteral(" cannot be read: ") + problem.why + QLatin1Char('.');
        ctx.run.services.msgBox(text, MsgButtons::OK, MsgIcon::Exclamation,
                                QStringLiteral("Open Spoolwright Settings File"));
        setMousePointer(MousePointer::Normal);
        return Outcome::Told();
    }
    using SettingsFile::Reader;
    SettingsFile::apply(ctx, SettingsFile::lines(bytes, Reader::Window));
    // Marked only after every part has been applied; a refused file returns before this and
    // changes nothing.
    ctx.run.download.settingsReadFromFile();
    return Outcome::Done();
}

Outcome SaveSettingsFile(WindowContext& ctx, const QString& path, bool replaceWithoutAsking) {
    const QString title = QStringLiteral("Save transfer properties");
    if (!isPlainFileOrNone(ctx, path, title)) return Outcome::Told();
    // Save passes replaceWithoutAsking and writes over the file silently. Save As asks, and Cancel
    // leaves the old file untouched.
    if (!replaceWithoutAsking && QFileInfo::exists(path)) {
        if (ctx.run.services.msgBox(QStringLiteral("File ") + path + QStringLiteral(" already exists.  Replace?"),
                                    MsgButtons::OKCancel, MsgIcon::Exclamation, title) == vbCancel)
            return Outcome::Told();
    }
    // The text is built from the windows before the output file is opened.
    const QByteArray bytes = SettingsFile::contents(ctx);
    SafeOutputFile out;
    try {
        SafeOutputFile::Options o;
        // Any wait the writer makes runs on the run's own clock rather than blocking on its own
        // timer.
        o.pause = [&ctx](qint64 ms) { ctx.run.services.clock->waitMs(ms); };
        out.open(path, o);
        out.write(std::string_view(bytes.constData(), static_cast<size_t>(bytes.size())));
        out.commit();
        // Done is returned only once commit has succeeded; a throw from open, write or commit
        // lands in the handler.
        return Outcome::Done();
    } catch (const PcFileError&) {
        // The unfinished new file is dropped, so the file already at the path stays as it was.
        out.abandon();
        ctx.run.services.msgBox(
            QStringLiteral("Unable to save properties to file ") + path + QStringLiteral(".  Check specified path."),
            MsgButtons::OKCancel, MsgIcon::Exclamation, title);
        return Outcome::Told();
    }
}
