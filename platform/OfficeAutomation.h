/*
 * Puts thin typed wrappers around the late-bound automation objects of two spreadsheet programs
 * and two word processors, plus constants and WordBasic command strings for a DDE link. Each class
 * holds a shared AutomationObject, and each method issues one or a few get, set or call requests
 * on it by member path. Much of the state lives inside the program rather than here. The Excel and
 * Word methods act on the active cell, the active document or the selection that earlier calls
 * left behind. The Word Pro find methods must be set up before find() is called.
 */
#pragma once
#include <QChar>
#include <QVariantList>

#include "Automation.h"

// A macro (Application.Run, an add-in template, WordBasic ToolsMacro) asked
// of an office program of this platform, which cannot run one.
namespace OfficeMacros {
constexpr int kUnavailable = 32810;
inline QString unavailableText() { return QStringLiteral("macros are not available on this platform"); }
}  // namespace OfficeMacros

// The rows a worksheet of the spreadsheet programs holds.
namespace Worksheet {
// Equals 2^20. Rows are counted from 1, so a text of 1048577 lines cannot fit on one sheet.
constexpr qint64 kRows = 1048576;
}  // namespace Worksheet

// Typed facades over the late-bound objects of the office programs. Each
// method is one operation of the program's object model, with the member
// names and arguments that program takes; errors come as AutomationError.

class ExcelApplication {
public:
    // The identifier a caller gives the automation layer to obtain the object this class wraps.
    // The class itself never reads it.
    static constexpr const char* kProgId = "excel.application";
    // Every method dereferences app_, so the object passed in must not be null.
    explicit ExcelApplication(std::shared_ptr<AutomationObject> app) : app_(std::move(app)) {}
    // Gives access to the raw object for members not wrapped here. The reference stays valid while
    // this wrapper holds its shared pointer.
    AutomationObject& object() { return *app_; }

    void setVisible(bool visible) { app_->set(QStringLiteral("Visible"), visible); }
    // Only FileName is named, so every other argument, including the recently used list, keeps the
    // program's default.
    void openWorkbook(const QString& file) {
        app_->call(QStringLiteral("Workbooks.Open"), {{QStringLiteral("FileName"), file}});
    }
    // Opens it again for the user, in the recently used list.
    void reopenWorkbook(const QString& file) {
        // Identical to openWorkbook except for AddToMru.
        app_->call(QStringLiteral("Workbooks.Open"),
                   {{QStringLiteral("FileName"), file}, {QStringLiteral("AddToMru"), true}});
    }
    // Text into a new workbook: delimited with every line whole in column A, or
    // fixed width with the columns placed by Excel.
    void openText(const QString& file, bool fixedWidth) {
        // StartRow 1 imports from the file's first line. DataType picks between the two layouts
        // named in the comment above.
        AutoArgs args{{QStringLiteral("FileName"), file},
                      {QStringLiteral("Origin"), 2},
                      {QStringLiteral("StartRow"), 1},
                      {QStringLiteral("DataType"), fixedWidth ? 2 : 1}};
        // Only the delimited case gets FieldInfo. With fixed width, the program places the columns
        // itself.
        if (!fixedWidth) args.append({QStringLiteral("FieldInfo"), QVariantList{0, 1}});
        app_->call(QStringLiteral("Workbooks.OpenText"), args);
    }
    void selectRange(const QString& ref) {
        // ref is passed through unchanged, so its syntax is whatever Range accepts. Select then
        // acts on the object that Range returns.
        app_->object(QStringLiteral("Range"), {ref})->call(QStringLiteral("Select"));
    }
    void selectColumns(const QString& ref) {
        app_->object(QStringLiteral("Columns"), {ref})->call(QStringLiteral("Select"));
    }
    void selectAllCells() { app_->call(QStringLiteral("Cells.Select")); }
    // Cells.Find(What, After:=ActiveCell, LookAt:=xlWhole).Activate: a cell
    // that holds the text and nothing else; fails when nothing is found.
    void findAndActivate(const QString& what) {
        // The active cell is fetched anew as the After argument, so each search starts from
        // wherever the last Activate left the cursor.
        app_->object(QStringLiteral("Cells.Find"), {{QStringLiteral("What"), what},
                                                    AutoArg::of(QStringLiteral("After"), activeCell()),
                                                    {QStringLiteral("LookAt"), kWhole}})
            ->call(QStringLiteral("Activate"));
    }
    // The class scope lets findAndActivate use this constant before its declaration.
    static constexpr int kWhole = 1;  // xlWhole
    // FindNext reuses the criteria of the last Cells.Find, so findAndActivate must run first. A
    // miss fails the same way it does for findAndActivate.
    void findNextAndActivate() {
        app_->object(QStringLiteral("Cells.FindNext"), {AutoArg::of(QStringLiteral("After"), activeCell())})
            ->call(QStringLiteral("Activate"));
    }
    // Deletes the entire rows of whatever is selected, so a select or find call normally comes
    // first.
    void deleteSelectedRows() { app_->call(QStringLiteral("Selection.EntireRow.Delete")); }
    // The break is placed before the active cell, on every sheet in the selected set.
    void addPageBreakBeforeActiveCell() {
        app_->call(QStringLiteral("ActiveWindow.SelectedSheets.HPageBreaks.Add"),
                   {AutoArg::of(QStringLiteral("Before"), activeCell())});
    }
    // The value comes back as whatever type the program reports, wrapped in a QVariant.
    QVariant activeCellValue() { return app_->get(QStringLiteral("ActiveCell.Value")); }
    // A built-in dialog (422 is Text to Columns).
    void showDialog(int id) { app_->object(QStringLiteral("Dialogs"), {id})->call(QStringLiteral("Show")); }
    void autoFitSelectedColumns() { app_->call(QStringLiteral("Selection.Columns.AutoFit")); }
    void run(const QString& macro) { app_->call(QStringLiteral("Run"), {macro}); }
    // As an .xlsx workbook (file format 51).
    void saveActiveWorkbookAs(const QString& file) {
        // Passwords are empty and neither a backup nor a read-only recommendation is requested, so
        // the saved file is a plain, unprotected workbook.
        app_->call(QStringLiteral("ActiveWorkbook.SaveAs"), {{QStringLiteral("FileName"), file},
                                                             {QStringLiteral("FileFormat"), 51},
                                                             {QStringLiteral("Password"), QString()},
                                                             {QStringLiteral("WriteResPassword"), QString()},
                                                             {QStringLiteral("ReadOnlyRecommended"), false},
                                                             {QStringLiteral("CreateBackup"), false}});
    }
    // Called with no arguments, so any handling of unsaved changes is left to the program.
    void closeActiveWorkbook() { app_->call(QStringLiteral("ActiveWorkbook.Close")); }

private:
    // Not cached, because the active cell moves after every Activate and every row deletion.
    std::shared_ptr<AutomationObject> activeCell() { return app_->object(QStringLiteral("ActiveCell")); }
    std::shared_ptr<AutomationObject> app_;
};

// Most of the editing goes through the Selection, so openDocument, selectWholeStory and goToStart
// decide what setFontSize, replaceAll and autoFormat act on.
class WordApplication {
public:
    static constexpr const char* kProgId = "word.application";
    static constexpr int kAddInAlreadyLoaded = 5681;  // counts as success
    // The extension of what the word processor of this platform saves, whatever
    // name it is given (OpenDocument text).
    static constexpr const char* kSavedExtension = "odt";
    explicit WordApplication(std::shared_ptr<AutomationObject> app) : app_(std::move(app)) {}
    AutomationObject& object() { return *app_; }

    void setVisible(bool visible) { app_->set(QStringLiteral("Visible"), visible); }
    void setWindowState(int state) { app_->set(QStringLiteral("WindowState"), state); }
    // Install true loads the template as soon as it is added.
    void addTemplate(const QString& file) {
        app_->call(QStringLiteral("AddIns.Add"),
                   {{QStringLiteral("FileName"), file}, {QStringLiteral("Install"), true}});
    }
    // A text file as plain text (Word picks the converter).
    void openDocument(const QString& file, bool addToRecentFiles) {
        // ReadOnly false and empty passwords open the document editable. ConfirmConversions false
        // keeps the program from asking which converter to use.
        app_->call(QStringLiteral("Documents.Open"), {{QStringLiteral("FileName"), file},
                                                      {QStringLiteral("ConfirmConversions"), false},
                                                      {QStringLiteral("ReadOnly"), false},
                                                      {QStringLiteral("AddToRecentFiles"), addToRecentFiles},
                                                      {QStringLiteral("PasswordDocument"), QString()},
                                                      {QStringLiteral("PasswordTemplate"), QString()},
                                                      {QStringLiteral("Revert"), false},
                                                      {QStringLiteral("WritePasswordDocument"), QString()},
                                                      {QStringLiteral("WritePasswordTemplate"), QString()},
                                                      {QStringLiteral("Format"), 0}});
    }
    // Selecting the whole story lets a following setFontSize change every character of the main
    // text.
    void selectWholeStory() { app_->call(QStringLiteral("Selection.WholeStory")); }
    void setFontSize(double points) { app_->set(QStringLiteral("Selection.Font.Size"), points); }
    // Replaces every `text` in the document ("^p" is a paragraph mark, "^m" a
    // manual page break).
    void replaceAll(const QString& text, const QString& replacement) {
        // Clears format criteria left over from an earlier search, so they cannot narrow this
        // search or its replacement.
        app_->call(QStringLiteral("Selection.Find.ClearFormatting"));
        app_->call(QStringLiteral("Selection.Find.Replacement.ClearFormatting"));
        // Each name is set as a property under Selection.Find before Execute runs. For example,
        // "MatchCase" becomes Selection.Find.MatchCase = false.
        const std::pair<const char*, QVariant> props[] = {{"Text", text},
                                                          {"Replacement.Text", replacement},
                                                          {"Forward", true},
                                                          {"Wrap", 1},
                                                          {"Format", false},
                                                          {"MatchCase", false},
                                                          {"MatchWholeWord", false},
                                                          {"MatchWildcards", false},
                                                          {"MatchSoundsLike", false},
                                                          {"MatchAllWordForms", false}};
        for (const auto& [name, value] : props)
            app_->set(QStringLiteral("Selection.Find.") + QLatin1String(name), value);
        // Execute uses the properties just set. The Replace argument is what turns the search into
        // a replace.
        app_->call(QStringLiteral("Selection.Find.Execute"), {{QStringLiteral("Replace"), 2}});
    }
    void goToStart() { app_->call(QStringLiteral("Selection.HomeKey"), {{QStringLiteral("Unit"), 6}}); }
    // Unlike ExcelApplication::run, the macro name goes in as the named argument MacroName.
    void runMacro(const QString& name) { app_->call(QStringLiteral("Run"), {{QStringLiteral("MacroName"), name}}); }
    void autoFormat() {
        // Kind is set before AutoFormat because AutoFormat formats according to the document's
        // kind.
        app_->set(QStringLiteral("Selection.Document.Kind"), 0);
        app_->call(QStringLiteral("Selection.Range.AutoFormat"));
    }
    // In Word's own format (0).
    void saveActiveDocumentAs(const QString& file) {
        // The file written may end in kSavedExtension rather than in the extension of `file`, so a
        // caller looking for the result must allow for that name.
        app_->call(QStringLiteral("ActiveDocument.SaveAs"), {{QStringLiteral("FileName"), file},
                                                             {QStringLiteral("FileFormat"), 0},
                                                             {QStringLiteral("LockComments"), false},
                                                             {QStringLiteral("Password"), QString()},
                                                             {QStringLiteral("AddToRecentFiles"), true},
                                                             {QStringLiteral("WritePassword"), QString()},
                                                             {QStringLiteral("ReadOnlyRecommended"), false},
                                                             {QStringLiteral("EmbedTrueTypeFonts"), false},
                                                             {QStringLiteral("SaveNativePictureFormat"), false},
                                                             {QStringLiteral("SaveFormsData"), false},
                                                             {QStringLiteral("SaveAsAOCELetter"), false}});
    }
    void closeActiveDocument() { app_->call(QStringLiteral("ActiveDocument.Close")); }

private:
    std::shared_ptr<AutomationObject> app_;
};

// Wraps a workbook object. Application-wide settings are reached through its Application member.
class Lotus123Workbook {
public:
    static constexpr const char* kProgId = "Lotus123.Workbook";
    explicit Lotus123Workbook(std::shared_ptr<AutomationObject> workbook) : wb_(std::move(workbook)) {}
    AutomationObject& object() { return *wb_; }

    void setVisible(bool visible) { wb_->set(QStringLiteral("Application.Visible"), visible); }
    // parseOption "$Text" or "$AutoParse"; empty: left as it is.
    void setTextImport(const QString& parseOption) {
        // The code page is reset on every call, even when parseOption is empty.
        wb_->set(QStringLiteral("Application.TextCodepage"), QStringLiteral("$Windows"));
        if (!parseOption.isEmpty()) wb_->set(QStringLiteral("Application.TextColumnParseOption"), parseOption);
        // Any earlier user-defined column parsing is cleared to an empty string.
        wb_->set(QStringLiteral("Application.TextColumnParseUserDefined"), QString());
    }
    void activate() { wb_->call(QStringLiteral("Activate")); }
    void openTextDocument(const QString& file) {
        // The arguments are positional, so their order is what counts. Each omitted slot leaves
        // that argument to the program's default.
        wb_->call(QStringLiteral("Application.OpenDocument"),
                  {file, AutoArg::omitted(), QStringLiteral("Text (TXT;PRN;CSV;DAT;OUT;ASC)"), AutoArg::omitted(),
                   false, true, true});
    }

private:
    std::shared_ptr<AutomationObject> wb_;
};

// Find and replace keeps its state in the program. Call initFindAndReplace and setFindAndReplace
// first, then call find() once per match.
class WordProApplication {
public:
    static constexpr const char* kProgId = "WordPro.Application";
    explicit WordProApplication(std::shared_ptr<AutomationObject> app) : app_(std::move(app)) {}
    AutomationObject& object() { return *app_; }

    void setLastUsedFilter(const QString& type, const QString& name) {
        // type and name are passed positionally, in that order.
        app_->call(QStringLiteral("ApplicationWindow.Filter.SetLastUsedFilter"), {type, name});
    }
    void setVisible(bool visible) { app_->set(QStringLiteral("Visible"), visible); }
    void maximize() { app_->call(QStringLiteral("ApplicationWindow.Maximize")); }
    void minimize() { app_->call(QStringLiteral("ApplicationWindow.Minimize")); }
    void openTextDocument(const QString& file) {
        // The empty second argument sits between the file and the "Text" import type.
        app_->call(QStringLiteral("OpenDocument"), {file, QString(), QStringLiteral("Text")});
    }
    // Must come before setFindAndReplace, which fills the settings that this call prepares.
    void initFindAndReplace() { app_->call(QStringLiteral("InitFindAndReplace"), {true}); }
    void selectDoc() { app_->call(QStringLiteral("SelectDoc")); }
    void setFont(const QString& name, double size) {
        app_->set(QStringLiteral("Text.Font.FontName"), name);
        app_->set(QStringLiteral("Text.Font.Size"), size);
    }
    // Types the keys at the current insertion point, as if they were entered by hand.
    void type(const QString& keys) { app_->call(QStringLiteral("Type"), {keys}); }
    // Sets only the properties. Nothing is searched until find() is called.
    void setFindAndReplace(const QString& find, const QString& matchType, const QString& replace,
                           const QString& where) {
        app_->set(QStringLiteral("FindAndReplace.FindString"), find);
        app_->set(QStringLiteral("FindAndReplace.MatchType"), matchType);
        app_->set(QStringLiteral("FindAndReplace.ReplaceString"), replace);
        app_->set(QStringLiteral("FindAndReplace.Where"), where);
    }
    // 0 while a match was found.
    int find() { return app_->call(QStringLiteral("Find")).toInt(); }

private:
    std::shared_ptr<AutomationObject> app_;
};

// The WordBasic commands of Word 6/95, sent over its "Winword|System" DDE link.
namespace WordBasic {
// Together with kTopic, this forms the DDE link "Winword|System" that the commands below are sent
// over.
constexpr const char* kApplication = "Winword";
constexpr const char* kTopic = "System";
// The item of this platform's word processor that shows the documents opened
// so far and names the copies it wrote for them, separated by tabs.
constexpr const char* kShownDocuments = "ShownDocuments";
// A quote within the name is doubled, as in any quoted string of the command.
inline QString fileOpen(const QString& path) {
    // path is copied because replace changes the string in place. For example, a"b.txt gives
    // [FileOpen .Name = "a""b.txt"].
    return QStringLiteral("[FileOpen .Name = \"") + QString(path).replace(QLatin1Char('"'), QLatin1String("\"\"")) +
           QStringLiteral("\"]");
}
inline QString toolsMacroRun(const QString& name) {
    // For example, toolsMacroRun("M") gives [ToolsMacro .Name = "M", .Run, .Show = 0, .Description
    // = "", .NewName = ""].
    return QStringLiteral("[ToolsMacro .Name = \"") + name +
           QStringLiteral("\", .Run, .Show = 0, .Description = \"\", .NewName = \"\"]");
}
}  // namespace WordBasic
