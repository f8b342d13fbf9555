#include "OfficeStandIns.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <algorithm>

#include "DocumentModel.h"
#include "LocalDde.h"
#include "SheetModel.h"
#include "platform/Codec.h"
#include "platform/DesktopAutomation.h"
#include "platform/OfficeAutomation.h"
#include "platform/ProcessStarter.h"

namespace {
// The member path is appended to the standard text of error 438.
AutomationError notSupported(const QString& member) {
    return AutomationError(438, QStringLiteral("Object doesn't support this property or method (%1)").arg(member));
}
// Thrown when no workbook or document is active, and when a search finds nothing.
AutomationError noObject() {
    return AutomationError(91, QStringLiteral("Object variable or With block variable not set"));
}
AutomationError macrosUnavailable() {
    return AutomationError(OfficeMacros::kUnavailable, OfficeMacros::unavailableText());
}

// A named argument, else the positional one at `index`.
const AutoArg* arg(const AutoArgs& args, const QString& name, int index = -1) {
    // A named argument wins at any position and is matched without case. Otherwise index counts
    // unnamed arguments only: for (x, LookAt:=1, y), index 1 returns y. The default -1 never
    // matches, so a lookup by name alone gives nullptr when the name is absent.
    for (const AutoArg& a : args)
        if (!a.name.isEmpty() && a.name.compare(name, Qt::CaseInsensitive) == 0) return &a;
    int pos = 0;
    for (const AutoArg& a : args) {
        if (!a.name.isEmpty()) continue;
        if (pos++ == index) return &a;
    }
    return nullptr;
}
QVariant value(const AutoArgs& args, const QString& name, int index = -1) {
    // An absent argument becomes an invalid QVariant, which the call sites turn into an empty
    // string, 0 or false.
    const AutoArg* a = arg(args, name, index);
    return a ? a->value : QVariant();
}

// One running program of the stand-ins.
class StandInApp {
public:
    virtual ~StandInApp() = default;
    // Member paths arrive lowercased from AppHandle, so implementations compare against lowercase
    // literals and throw notSupported for anything else.
    virtual QVariant call(const QString& member, const AutoArgs& args) = 0;
    virtual std::shared_ptr<AutomationObject> object(const QString& member, const AutoArgs& args) = 0;
    virtual QVariant get(const QString& property) = 0;
    virtual void set(const QString& property, const QVariant& v) = 0;
    // The last handle of a client went.
    virtual void released() {}
    // Set by closeWordPro; after that every handle call throws, and released() is skipped.
    bool closed = false;
    // Counts live AppHandles only; objects returned by calls also hold the app, but they are not
    // counted.
    int handles = 0;
};

// What a client holds: the program, reached by member paths.
class AppHandle : public AutomationObject {
public:
    explicit AppHandle(std::shared_ptr<StandInApp> app) : app_(std::move(app)) { ++app_->handles; }
    ~AppHandle() override {
        // released() runs only when the count reaches zero on an open app. A later handle starts
        // the count again, so an app can be released more than once; showOnce's flags keep each
        // document from being shown twice.
        if (--app_->handles == 0 && !app_->closed) app_->released();
    }
    QVariant call(const QString& m, const AutoArgs& a) override { return live().call(m.toLower(), a); }
    std::shared_ptr<AutomationObject> object(const QString& m, const AutoArgs& a) override {
        return live().object(m.toLower(), a);
    }
    QVariant get(const QString& p) override { return live().get(p.toLower()); }
    void set(const QString& p, const QVariant& v) override { live().set(p.toLower(), v); }

private:
    StandInApp& live() {
        // Checked on every access, so handles taken before closeWordPro fail with
        // kServerUnavailable instead of reaching the closed app.
        if (app_->closed)
            throw AutomationError(kServerUnavailable,
                                  QStringLiteral("The remote server machine does not exist or is unavailable"));
        return *app_;
    }
    std::shared_ptr<StandInApp> app_;
};

// A small object a call returned (a range, a dialog): its methods are lambdas.
class MethodObject : public AutomationObject {
public:
    using Method = std::function<QVariant(const QString& member, const AutoArgs& args)>;
    explicit MethodObject(Method m) : m_(std::move(m)) {}
    // call and get share one lambda; get passes empty args, so a cell's Value works both as a
    // property and as a method.
    QVariant call(const QString& member, const AutoArgs& args) override { return m_(member.toLower(), args); }
    std::shared_ptr<AutomationObject> object(const QString& member, const AutoArgs&) override {
        throw notSupported(member);
    }
    QVariant get(const QString& property) override { return m_(property.toLower(), {}); }
    void set(const QString& property, const QVariant&) override { throw notSupported(property); }

private:
    Method m_;
};

// A cell of a sheet, as ActiveCell and Find return it.
class CellObject : public MethodObject {
public:
    // Zero-based, as parseCell gives them; HPageBreaks.Add and Find's After read them through
    // dynamic_cast.
    CellObject(qsizetype row, int column, Method m) : MethodObject(std::move(m)), row(row), column(column) {}
    qsizetype row;
    int column;
};

// "B12" -> row 11, column 1; false when it is no cell reference.
bool parseCell(const QString& ref, qsizetype& row, int& column) {
    // Allows up to three letters and an optional $ before each part, so "$B$12" parses like "B12".
    static const QRegularExpression re(QStringLiteral("^\\$?([A-Za-z]{1,3})\\$?(\\d+)$"));
    const auto m = re.match(ref.trimmed());
    if (!m.hasMatch()) return false;
    column = 0;
    // Letters count in base 26 starting from 1: "AB" gives 1*26+2 = 28, and the decrement makes it
    // 27.
    for (QChar c : m.captured(1).toUpper()) column = column * 26 + (c.unicode() - 'A' + 1);
    --column;
    row = m.captured(2).toLongLong() - 1;
    // Row "0" gives -1 and is rejected.
    return row >= 0;
}
int parseColumn(const QString& letters) {
    int column = 0;
    for (QChar c : letters.trimmed().toUpper()) {
        // Any character outside A to Z fails with -1; an empty string also ends at -1, because the
        // loop leaves 0.
        if (c < QLatin1Char('A') || c > QLatin1Char('Z')) return -1;
        column = column * 26 + (c.unicode() - 'A' + 1);
    }
    return column - 1;
}

// Shows a file to the user through the desktop's opener.
void openForUser(const StandInDesk& desk, const QString& file) {
    // Does nothing when the desk has no process source or that source yields none.
    if (ProcessStarter* p = desk.processes ? desk.processes() : nullptr) p->start(desk.opener, {file});
}

// Shows a document once: a file of the program's own as it is, anything else
// as a copy written by `write`.
void showOnce(const StandInDesk& desk, bool& shown, bool isOwnFile, const QString& path, const QString& extension,
              const std::function<bool(const QString&)>& write) {
    if (shown) return;
    // The flag is set before any write, so a copy that fails to write is not tried again on a
    // later release.
    shown = true;
    // Nobody watches a batch run: nothing is put on its desktop, but a
    // document that exists nowhere else is kept, and the run says where.
    const bool unattended = desk.unattended && desk.unattended();
    if (isOwnFile) {
        if (!unattended) openForUser(desk, path);
        return;
    }
    // Anything else is written as a copy under a fresh name, never over the source path.
    const QString copy = UnsavedCopyPath(desk, path, extension);
    // A failed write shows and reports nothing.
    if (!write(copy)) return;
    if (!unattended)
        openForUser(desk, copy);
    else if (desk.keptUnshown)
        desk.keptUnshown(copy);
}

// ---------------------------------------------------------------- spreadsheet
// A line of the work file that holds the page mark alone (character 149).
const QString kPageMark = QString(QChar(0x2022));

struct Workbook {
    QString name;
    QString path;  // the file it came from or was saved as
    Sheet sheet;
    bool fromFile = false;  // a workbook file opened as it is (content not read)
    // Set by showOnce the first time the workbook is shown.
    bool shown = false;
};

// The spreadsheet behind both "excel.application" and "Lotus123.Workbook".
class SpreadsheetApp : public StandInApp, public std::enable_shared_from_this<SpreadsheetApp> {
public:
    // Every app shares the one const desk held by OfficeStandIns::State.
    explicit SpreadsheetApp(std::shared_ptr<const StandInDesk> desk) : desk_(std::move(desk)) {}

    QVariant call(const QString& m, const AutoArgs& a) override {
        if (m == u"workbooks.open") return openWorkbook(value(a, QStringLiteral("FileName"), 0).toString());
        if (m == u"workbooks.opentext") {
            // DataType is taken by name or as the fourth positional argument; the value 2 splits
            // the sheet at fixed widths from column 0.
            openText(value(a, QStringLiteral("FileName"), 0).toString(),
                     value(a, QStringLiteral("DataType"), 3).toInt() == 2);
            return true;
        }
        if (m == u"application.opendocument") {  // 1-2-3
            // Parsing follows the TextColumnParseOption set earlier: only "$AutoParse", in any
            // case, splits the text.
            openText(value(a, QString(), 0).toString(), parseOption_.compare(u"$AutoParse", Qt::CaseInsensitive) == 0);
            // 1-2-3 keeps the page marks of the text as rows of their own,
            // hidden, each starting a page: the sheet prints the host's pages.
            Sheet& s = sheet();
            // The mark is compared in the codec's bytes against each raw line, so no row is split
            // into cells just to test it.
            const std::string mark = Codec::fromUnicode(kPageMark);
            for (qsizetype r = 0, n = s.rowCount(); r < n; ++r) {
                if (s.lineView(r) != mark) continue;
                s.hideRow(r);
                s.addPageBreak(r);
            }
            // 1-2-3 fits its columns to what it imported.
            s.autoFit(0, -1);
            return true;
        }
        if (m == u"activate") return true;
        if (m == u"cells.select") {
            // Rows 0 to -1 and columns 0 to -1 mean the whole sheet, by Selection's conventions.
            sel_ = {0, -1, 0, -1};
            return true;
        }
        if (m == u"selection.entirerow.delete") {
            Sheet& s = sheet();
            // Example: a selection of rows 3 to 5 deletes 3 rows starting at row 3; after
            // Cells.Select, lastRow -1 makes it every row from 0.
            const qsizetype last = sel_.lastRow < 0 ? s.rowCount() - 1 : sel_.lastRow;
            s.deleteRows(sel_.firstRow, last - sel_.firstRow + 1);
            return true;
        }
        if (m == u"activewindow.selectedsheets.hpagebreaks.add") {
            const AutoArg* before = arg(a, QStringLiteral("Before"), 0);
            // Only a CellObject (from ActiveCell or Find) carries a row; a Range object or a
            // missing Before throws 1004.
            auto* cell = before ? dynamic_cast<CellObject*>(before->object.get()) : nullptr;
            if (!cell) throw AutomationError(1004, QStringLiteral("Unable to add a page break without a cell"));
            if (!sheet().addPageBreak(cell->row))
                throw AutomationError(1004, QStringLiteral("Add method of HPageBreaks class failed"));
            return true;
        }
        if (m == u"selection.columns.autofit") {
            sheet().autoFit(sel_.firstColumn, sel_.lastColumn);
            return true;
        }
        // Macros are never run here.
        if (m == u"run") throw macrosUnavailable();
        if (m == u"activeworkbook.saveas") {
            saveAs(value(a, QStringLiteral("FileName"), 0).toString());
            return true;
        }
        if (m == u"activeworkbook.close") {
            // book() throws noObject when nothing is open, before erase could use a bad index.
            book();
            books_.erase(books_.begin() + active_);
            // The last remaining workbook becomes active, or -1 when none is left; the active cell
            // resets to row 0, column 0.
            active_ = static_cast<int>(books_.size()) - 1;
            cell_ = {};
            return true;
        }
        throw notSupported(m);
    }

    std::shared_ptr<AutomationObject> object(const QString& m, const AutoArgs& a) override {
        // Objects returned here capture a shared_ptr to the app, so they keep it alive and act on
        // whatever workbook is active when they are called.
        auto self = shared_from_this();
        if (m == u"range") {
            // Accepts "A1" or "A1:C9"; a missing argument gives an empty string, which fails to
            // parse and throws 1004.
            const QStringList ends = value(a, QString(), 0).toString().split(QLatin1Char(':'));
            Selection s{};
            int c2 = 0;
            qsizetype r2 = 0;
            if (!parseCell(ends.first(), s.firstRow, s.firstColumn) ||
                (ends.size() > 1 && !parseCell(ends.last(), r2, c2)))
                throw AutomationError(1004, QStringLiteral("Method 'Range' of object '_Global' failed"));
            s.lastRow = ends.size() > 1 ? r2 : s.firstRow;
            s.lastColumn = ends.size() > 1 ? c2 : s.firstColumn;
            // Select and Activate both set the selection and move the active cell to its top-left.
            return std::make_shared<MethodObject>([self, s](const QString& mm, const AutoArgs&) -> QVariant {
                if (mm != u"select" && mm != u"activate") throw notSupported(mm);
                self->sel_ = s;
                self->cell_ = {s.firstRow, s.firstColumn};
                return true;
            });
        }
        if (m == u"columns") {
            const QStringList ends = value(a, QString(), 0).toString().split(QLatin1Char(':'));
            // A single letter gives one column, since the first and last items of a one-element
            // split are the same: "C:E" is 2 to 4, and "C" is 2 to 2.
            const int c1 = parseColumn(ends.first()), c2 = parseColumn(ends.last());
            if (c1 < 0 || c2 < c1)
                throw AutomationError(1004, QStringLiteral("Method 'Columns' of object '_Global' failed"));
            return std::make_shared<MethodObject>([self, c1, c2](const QString& mm, const AutoArgs&) -> QVariant {
                if (mm != u"select") throw notSupported(mm);
                // Rows 0 to -1 cover the whole height of the chosen columns.
                self->sel_ = {0, -1, c1, c2};
                self->cell_ = {0, c1};
                return true;
            });
        }
        if (m == u"activecell") {
            // Called for its throw: with no workbook open, ActiveCell fails with noObject.
            book();
            return cellObject(cell_.row, cell_.column);
        }
        if (m == u"cells.find" || m == u"cells.findnext") {
            if (m == u"cells.find") {
                lastFind_ = value(a, QStringLiteral("What"), 0).toString();
                // FindNext keeps the way of the Find before it.
                findWhole_ = value(a, QStringLiteral("LookAt")).toInt() == ExcelApplication::kWhole;
            }
            // After is the second positional argument of Find but the first of FindNext; without
            // it, the search starts from the active cell.
            const AutoArg* after = arg(a, QStringLiteral("After"), m == u"cells.find" ? 1 : 0);
            const auto* from = after ? dynamic_cast<const CellObject*>(after->object.get()) : nullptr;
            return find(from ? from->row : cell_.row, from ? from->column : cell_.column);
        }
        if (m == u"dialogs") {
            // The id is checked only when a member is called, so any id yields an object; only
            // Show on 422 does anything.
            const int id = value(a, QString(), 0).toInt();
            return std::make_shared<MethodObject>([self, id](const QString& mm, const AutoArgs&) -> QVariant {
                if (mm != u"show" || id != 422) throw notSupported(mm);
                // No one to answer Text to Columns here: the columns are placed as fixed widths.
                self->sheet().splitFixedWidth(std::max(self->sel_.firstColumn, 0));
                return true;
            });
        }
        throw notSupported(m);
    }

    QVariant get(const QString& p) override {
        // Visible is only stored; at release it decides whether anything is shown.
        if (p == u"visible" || p == u"application.visible") return visible_;
        if (p == u"activecell.value") return sheet().cell(cell_.row, cell_.column);
        if (p == u"activeworkbook.fullname") return book().path;
        if (p == u"activeworkbook.name") return book().name;
        throw notSupported(p);
    }

    void set(const QString& p, const QVariant& v) override {
        // TextCodePage and TextColumnParseUserDefined are accepted and ignored; the parse option
        // is kept for a later OpenDocument.
        if (p == u"visible" || p == u"application.visible")
            visible_ = v.toBool();
        else if (p == u"application.textcodepage" || p == u"application.textcolumnparseuserdefined")
            return;
        else if (p == u"application.textcolumnparseoption")
            parseOption_ = v.toString();
        else
            throw notSupported(p);
    }

    void released() override {
        // An invisible application shows nothing, and its workbooks keep shown false, so a later
        // release after Visible is set can still show them.
        if (!visible_) return;
        for (auto& b : books_)
            showOnce(*desk_, b->shown, b->fromFile, b->path, QStringLiteral("xlsx"), [&](const QString& copy) {
                return WriteXlsx(b->sheet, QFileInfo(b->name).completeBaseName(), copy, nullptr);
            });
    }

private:
    struct Selection {
        qsizetype firstRow = 0, lastRow = 0;  // lastRow -1: to the end
        int firstColumn = 0, lastColumn = 0;  // lastColumn -1: every column
    };
    struct Cell {
        qsizetype row = 0;
        int column = 0;
    };

    Workbook& book() {
        // active_ is -1 before the first open and after the last close; both cases throw noObject.
        if (active_ < 0 || active_ >= static_cast<int>(books_.size())) throw noObject();
        return *books_[static_cast<std::size_t>(active_)];
    }
    Sheet& sheet() { return book().sheet; }

    std::shared_ptr<AutomationObject> cellObject(qsizetype row, int column) {
        auto self = shared_from_this();
        // row and column are fixed at creation, but sheet() is looked up on each call, so Value
        // reads the workbook that is active at that time.
        return std::make_shared<CellObject>(row, column,
                                            [self, row, column](const QString& mm, const AutoArgs&) -> QVariant {
                                                if (mm == u"activate" || mm == u"select") {
                                                    self->cell_ = {row, column};
                                                    self->sel_ = {row, row, column, column};
                                                    return true;
                                                }
                                                if (mm == u"value") return self->sheet().cell(row, column);
                                                throw notSupported(mm);
                                            });
    }

    // The next cell after (row, column), row by row, that contains the text; wraps once.
    std::shared_ptr<AutomationObject> find(qsizetype row, int column) {
        Sheet& s = sheet();
        // With no search text (no Find yet) or an empty sheet, this throws noObject, as a failed
        // search does.
        if (lastFind_.isEmpty() || s.rowCount() == 0) throw noObject();
        const qsizetype n = s.rowCount();
        // A whole line of a sheet that was not parsed is found in its bytes, without a text made of each.
        const std::string bytes = Codec::fromUnicode(lastFind_);
        // The fast path needs a whole-cell match, an unsplit sheet and text that the codec
        // round-trips; otherwise bytes could match a different text.
        if (findWhole_ && s.columnStarts.isEmpty() && Codec::toUnicode(bytes) == lastFind_) {
            // Steps 0 to n visit n+1 rows with wrapping: with 3 rows, starting at row 1, it visits
            // rows 1, 2, 0, 1. Step 0 is skipped unless column is negative, so the start row is
            // found only after a full wrap, at column 0.
            for (qsizetype step = 0; step <= n; ++step) {
                const qsizetype r = (row + step) % n;
                if ((step != 0 || column < 0) && s.lineView(r) == bytes) return cellObject(r, 0);
            }
            throw noObject();
        }
        // Step 0 looks only right of the start column, and step n returns to the start row from
        // column 0. From (1,2) in 3 rows: row 1 from column 3, rows 2 and 0, then row 1 from
        // column 0.
        for (qsizetype step = 0; step <= n; ++step) {
            const qsizetype r = (row + step) % n;
            const QStringList cells = s.row(r);
            for (qsizetype c = step == 0 ? column + 1 : 0; c < cells.size(); ++c)
                if (findWhole_ ? cells.at(c) == lastFind_ : cells.at(c).contains(lastFind_))
                    return cellObject(r, static_cast<int>(c));
        }
        throw noObject();
    }

    QVariant openWorkbook(const QString& file) {
        // Only checks that the file exists; its content is never read, so the sheet stays empty
        // and the workbook is shown as the file itself.
        if (!QFileInfo(file).isFile())
            throw AutomationError(1004, QStringLiteral("'%1' could not be found.").arg(file));
        auto b = std::make_shared<Workbook>();
        b->name = QFileInfo(file).fileName();
        b->path = file;
        b->fromFile = true;
        addBook(b);
        return true;
    }

    // The sheet reads its rows from the file as they are needed.
    void openText(const QString& file, bool split) {
        auto b = std::make_shared<Workbook>();
        // A file that fails to open throws 1004 before any workbook is added.
        if (!b->sheet.lines.open(file))
            throw AutomationError(1004, QStringLiteral("'%1' could not be found.").arg(file));
        b->name = QFileInfo(file).fileName();
        b->path = file;
        if (split) b->sheet.splitFixedWidth(0);
        addBook(b);
    }

    void addBook(std::shared_ptr<Workbook> b) {
        // The new book becomes active, and the cell and selection reset, so earlier Range or Find
        // state never points into the new sheet.
        books_.push_back(std::move(b));
        active_ = static_cast<int>(books_.size()) - 1;
        cell_ = {};
        sel_ = {};
    }

    void saveAs(const QString& file) {
        Workbook& b = book();
        QString why;
        // On failure, WriteXlsx's reason is thrown and the name and path stay unchanged; on
        // success, FullName and Name report the new file.
        if (!WriteXlsx(b.sheet, QFileInfo(b.name).completeBaseName(), file, &why)) throw AutomationError(1004, why);
        b.path = file;
        b.name = QFileInfo(file).fileName();
    }

    std::shared_ptr<const StandInDesk> desk_;
    bool visible_ = false;
    std::vector<std::shared_ptr<Workbook>> books_;
    int active_ = -1;
    Cell cell_;
    Selection sel_;
    QString lastFind_;
    bool findWhole_ = false;
    QString parseOption_;
};

// ---------------------------------------------------------------- word processor
// The word processor behind "word.application" and "WordPro.Application".
class WordProcessorApp : public StandInApp {
public:
    // wordPro makes release show nothing and opens plain text with an empty font family.
    WordProcessorApp(std::shared_ptr<const StandInDesk> desk, bool wordPro)
        : desk_(std::move(desk)), wordPro_(wordPro) {}

    QVariant call(const QString& m, const AutoArgs& a) override {
        // Add-ins and macros are refused the same way.
        if (m == u"addins.add" || m == u"run") throw macrosUnavailable();
        if (m == u"documents.open" || m == u"opendocument") {
            open(value(a, QStringLiteral("FileName"), 0).toString());
            return true;
        }
        if (m == u"selection.wholestory" || m == u"selectdoc") {
            // Font settings apply only while this flag is set; Open, Find and "[ctrlHome]" clear
            // it.
            wholeSelected_ = true;
            return true;
        }
        // Accepted with no effect.
        if (m == u"selection.find.clearformatting" || m == u"selection.find.replacement.clearformatting" ||
            m == u"selection.homekey" || m == u"selection.range.autoformat" || m == u"initfindandreplace" ||
            m == u"applicationwindow.filter.setlastusedfilter" || m == u"applicationwindow.maximize")
            return true;
        if (m == u"selection.find.execute") {
            // Replace 2 replaces every match of the stored text and returns whether any was
            // replaced; any other value only tests whether the text occurs. The text comes from
            // find_, which earlier property sets filled.
            const int replace = value(a, QStringLiteral("Replace")).toInt();
            TextDocumentModel& d = doc();
            if (replace == 2)
                return d.replaceAll(find_.value(QStringLiteral("text")).toString(),
                                    find_.value(QStringLiteral("replacement.text")).toString()) > 0;
            return d.content().contains(find_.value(QStringLiteral("text")).toString());
        }
        if (m == u"type") {
            type(value(a, QString(), 0).toString());
            return true;
        }
        if (m == u"find") return findNext();
        if (m == u"applicationwindow.minimize") {
            // WordPro shows its documents here, not on release.
            showDocuments();
            return true;
        }
        if (m == u"activedocument.saveas") {
            TextDocumentModel& d = doc();
            // WithExtension gives the name the odt extension. A write failure throws 5152 with the
            // reason; a success marks the document saved under the new path.
            const QString file =
                WithExtension(value(a, QStringLiteral("FileName"), 0).toString(), QStringLiteral("odt"));
            QString why;
            if (!WriteOdt(d, file, desk_->timeOfDay(), &why)) throw AutomationError(5152, why);
            d.path = file;
            d.modified = false;
            return true;
        }
        if (m == u"activedocument.close") {
            // Throws noObject when no document is open; afterwards the last remaining document is
            // active, or -1 when none is left.
            doc();
            docs_.erase(docs_.begin() + active_);
            active_ = static_cast<int>(docs_.size()) - 1;
            return true;
        }
        throw notSupported(m);
    }

    // No member returns a sub-object.
    std::shared_ptr<AutomationObject> object(const QString& m, const AutoArgs&) override { throw notSupported(m); }

    QVariant get(const QString& p) override {
        if (p == u"visible") return visible_;
        if (p == u"activedocument.fullname") return doc().path;
        if (p == u"activedocument.name") return QFileInfo(doc().path).fileName();
        throw notSupported(p);
    }

    void set(const QString& p, const QVariant& v) override {
        if (p == u"visible") {
            visible_ = v.toBool();
        } else if (p == u"windowstate" || p == u"selection.document.kind" ||
                   p.startsWith(u"activedocument.pagesetup.")) {
        } else if (p == u"selection.font.size" || p == u"text.font.size") {
            // Applied only after WholeStory or SelectDoc; otherwise the size is dropped without an
            // error.
            if (wholeSelected_) doc().fontSize = v.toDouble();
        } else if (p == u"text.font.fontname") {
            if (wholeSelected_) doc().fontFamily = v.toString();
        } else if (p.startsWith(u"selection.find.")) {
            // "selection.find." and "findandreplace." are both 15 characters, so both store under
            // the rest of the path, such as "text" or "findstring", already lowercased by the
            // handle.
            find_.insert(p.mid(15), v);
        } else if (p.startsWith(u"findandreplace.")) {
            find_.insert(p.mid(15), v);
        } else {
            throw notSupported(p);
        }
    }

    void released() override {
        // WordPro shows its documents only through ApplicationWindow.Minimize.
        if (!wordPro_) showDocuments();
    }

    void showDocuments() {
        if (!visible_) return;
        // Documents opened from a saved package are shown as they are; the rest are written as odt
        // copies, passing the desk's time of day.
        for (auto& d : docs_)
            showOnce(*desk_, d->shown, d->fromSavedFile, d->path, QStringLiteral("odt"),
                     [&](const QString& copy) { return WriteOdt(*d, copy, desk_->timeOfDay(), nullptr); });
    }

private:
    TextDocumentModel& doc() {
        // -1 before the first Open and after the last Close; both throw noObject.
        if (active_ < 0 || active_ >= static_cast<int>(docs_.size())) throw noObject();
        return *docs_[static_cast<std::size_t>(active_)];
    }

    void open(const QString& file) {
        QFile f(file);
        if (!f.open(QIODevice::ReadOnly))
            throw AutomationError(5174, QStringLiteral("This file could not be found. (%1)").arg(file));
        auto d = std::make_shared<TextDocumentModel>();
        // "PK" begins a zip package, as odt files do; such a file is kept by its path and is not
        // loaded.
        if (f.peek(2) == "PK") {  // a document this program saved
            d->path = file;
            d->fromSavedFile = true;
        } else {
            // Closed before loadText reads the file by its path.
            f.close();
            d->loadText(file);
            // Plain text opens in the program's monospaced text font.
            d->fontFamily = wordPro_ ? QString() : QStringLiteral("Courier New");
        }
        docs_.push_back(std::move(d));
        active_ = static_cast<int>(docs_.size()) - 1;
        // A newly opened document starts with no selection and the cursor at 0.
        wholeSelected_ = false;
        cursor_ = 0;
        selection_ = 0;
    }

    // WordPro's Type: "[ctrlHome]" to the start, "[ctrlEnter]" a page break in place of the selection.
    void type(const QString& keys) {
        TextDocumentModel& d = doc();
        if (keys.compare(u"[ctrlHome]", Qt::CaseInsensitive) == 0) {
            cursor_ = 0;
            selection_ = 0;
            wholeSelected_ = false;
            return;
        }
        const QString text = keys.compare(u"[ctrlEnter]", Qt::CaseInsensitive) == 0 ? QStringLiteral("\f") : keys;
        // Example: after Find selected "Hello" at 10 (selection 5), "[ctrlEnter]" replaces those 5
        // characters with one form feed and leaves the cursor at 11.
        d.content().replace(cursor_, selection_, text);
        cursor_ += text.size();
        selection_ = 0;
        d.modified = true;
    }

    // 0 when the text was found from the cursor on (and is now selected).
    int findNext() {
        TextDocumentModel& d = doc();
        const QString what = find_.value(QStringLiteral("findstring")).toString();
        if (what.isEmpty()) return 1;
        // The search starts after the current selection, so repeated Finds move through successive
        // matches; it does not wrap.
        const qsizetype at = d.content().indexOf(what, cursor_ + selection_);
        if (at < 0) return 1;
        cursor_ = at;
        selection_ = what.size();
        wholeSelected_ = false;
        return 0;
    }

    std::shared_ptr<const StandInDesk> desk_;
    bool wordPro_;
    bool visible_ = false;
    std::vector<std::shared_ptr<TextDocumentModel>> docs_;
    int active_ = -1;
    bool wholeSelected_ = false;
    qsizetype cursor_ = 0, selection_ = 0;
    QMap<QString, QVariant> find_;
};
}  // namespace

QString UnsavedCopyPath(const StandInDesk& desk, const QString& source, const QString& extension) {
    // Uses the desk's documents folder, or the system temp folder when the desk gives none.
    const QString folder = desk.documentsFolder ? desk.documentsFolder() : QDir::tempPath();
    QDir().mkpath(folder);
    // The folder is created if needed and limited to its owner.
    QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    const QDir dir(folder);
    // Named after the report, not after the work file's counter (" 007").
    static const QRegularExpression counter(QStringLiteral(" \\d{3}$"));
    QString base = QFileInfo(source).completeBaseName();
    // Example: "Report 007" becomes "Report"; a base of size 4, such as " 007" alone, is kept, so
    // the name never becomes empty.
    if (base.contains(counter) && base.size() > 4) base.remove(counter);
    QString copy = dir.filePath(base + QLatin1Char('.') + extension);
    // A copy shown earlier may hold the user's changes: the next takes a name of its own.
    for (int n = 2; QFileInfo(copy).exists() || QFileInfo(copy).isSymLink(); ++n)
        copy = dir.filePath(QStringLiteral("%1 (%2).%3").arg(base).arg(n).arg(extension));
    return copy;
}

// Shared by OfficeStandIns and the lambdas registered with DesktopAutomation, so the instances
// live as long as either.
struct OfficeStandIns::State {
    std::shared_ptr<const StandInDesk> desk;
    // The running instance of each program (kept running after a delivery, as the programs do).
    std::shared_ptr<SpreadsheetApp> excel, lotus;
    std::shared_ptr<WordProcessorApp> word, wordPro;

    std::shared_ptr<AutomationObject> handle(const QString& progId, bool create) {
        // Case-folded, so ProgIds match in any case.
        const QString id = progId.toCaseFolded();
        auto get = [&](auto& slot, auto make) -> std::shared_ptr<AutomationObject> {
            // Create always makes a fresh instance and replaces the slot, while older handles keep
            // the previous instance alive; a look-up returns the slot's instance, or nullptr when
            // there is none or it was closed.
            if (create || (slot && slot->closed)) {
                if (!create) return nullptr;
                slot = make();
            }
            return slot ? std::make_shared<AppHandle>(slot) : nullptr;
        };
        if (id == u"excel.application") return get(excel, [&] { return std::make_shared<SpreadsheetApp>(desk); });
        if (id == u"lotus123.workbook") return get(lotus, [&] { return std::make_shared<SpreadsheetApp>(desk); });
        if (id == u"word.application")
            return get(word, [&] { return std::make_shared<WordProcessorApp>(desk, false); });
        if (id == u"wordpro.application")
            return get(wordPro, [&] { return std::make_shared<WordProcessorApp>(desk, true); });
        // Unknown ProgIds give nullptr.
        return nullptr;
    }
};

OfficeStandIns::OfficeStandIns(StandInDesk desk) : state_(std::make_shared<State>()) {
    // The desk is moved into one shared const copy that every app created later uses.
    state_->desk = std::make_shared<const StandInDesk>(std::move(desk));
}
OfficeStandIns::~OfficeStandIns() = default;

std::shared_ptr<AutomationObject> OfficeStandIns::running(const QString& progId) {
    return state_->handle(progId, false);
}
std::shared_ptr<AutomationObject> OfficeStandIns::create(const QString& progId) { return state_->handle(progId, true); }

void OfficeStandIns::closeWordPro() {
    // Only flags the current WordPro instance and keeps it in its slot, so handles still held fail
    // on their next call.
    if (state_->wordPro) state_->wordPro->closed = true;
}

void OfficeStandIns::registerWith(DesktopAutomation& automation) {
    auto state = state_;
    // Each of these three gets both a look-up of a running instance and a creation, and both go
    // through State::handle.
    for (const char* id : {ExcelApplication::kProgId, Lotus123Workbook::kProgId, WordApplication::kProgId}) {
        const QString progId = QString::fromLatin1(id);
        automation.registerBackend(progId, {[state, progId] { return state->handle(progId, false); },
                                            [state, progId] { return state->handle(progId, true); }});
    }
    // WordPro is only ever created: there is no look-up of a running one.
    const QString wordPro = QString::fromLatin1(WordProApplication::kProgId);
    automation.registerBackend(wordPro, {{}, [state, wordPro] { return state->handle(wordPro, true); }});
    // The DDE factory starts a new LocalDde conversation for the WordBasic application and topic
    // each time it is called.
    automation.registerDde(QString::fromLatin1(WordBasic::kApplication), QString::fromLatin1(WordBasic::kTopic), [] {
        return LocalDde::initiate(QString::fromLatin1(WordBasic::kApplication), QString::fromLatin1(WordBasic::kTopic));
    });
}
