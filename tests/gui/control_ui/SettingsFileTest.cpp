/*
 * Checks the settings file. SettingsFile::contents writes options from the main, splf, naming and
 * save windows as CR LF key=value lines under a [Properties] head. SaveSettingsFile and
 * OpenSettingsFile move that text to and from disk, with a message box for each refusal.
 * SettingsFile::lines and apply read the text either into the windows (Reader::Window) or into a
 * RunSettings for a batch run (Reader::Batch), and the two readers take different sets of keys.
 * Each test uses a fresh SettingsWindows whose t holds the context, a test clock, the expected
 * boxes and a temporary folder.
 */
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>

#include <QCheckBox>
#include <QComboBox>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QLocale>
#include <QRadioButton>
#include <QRandomGenerator>

#include "SettingsWindows.h"
#include "client/download/ui/frmPrint.h"

namespace {
using SettingsFile::Part;
using SettingsFile::Reader;

using Ctx = SettingsWindows;

// Every option away from its default.
void changeEverything(Ctx& c) {
    // Moves each option off its default, so a value seen after a save and a load can only have
    // come through the file.
    frmSplf& f = c.splf();
    c.main().txtWrkSplf->setText(QStringLiteral("QPGMR"));
    c.main().txtOutq->setText(QStringLiteral("PRT01"));
    c.main().cboLibrary->setEditText(QStringLiteral("QUSRSYS"));
    f.cboProcessType->setEditText(QStringLiteral("PDF document"));
    f.txtFrom->setText(QStringLiteral("2"));
    f.txtTo->setText(QStringLiteral("7"));
    f.chkMacro->setChecked(true);
    f.optEmail[0]->setChecked(true);
    f.optParse[2]->setChecked(true);
    f.chkOverprinting->setChecked(false);
    f.chkBlankLines->setChecked(true);
    f.chkORMinusSign->setChecked(false);
    f.chkAutoformat->setChecked(true);
    f.chkRunSilent->setChecked(true);
    f.cboPaperSize->setEditText(QStringLiteral("Legal"));
    f.cboFontSize->setEditText(QStringLiteral("8"));
    f.cboVertSize->setEditText(QStringLiteral("Auto"));
    f.optPageOrientation[1]->setChecked(true);
    f.chkAttachMultiples->setChecked(true);
    f.chkAutoSend->setChecked(true);
    f.chkPrtCtl->setChecked(true);
    f.optPrtCtlFormat[1]->setChecked(true);
    f.optAddReplace[1]->setChecked(true);
    // The translation is chosen by list position, so the checks compare against itemText(5) rather
    // than a fixed name.
    f.cboTranslation->setEditText(f.cboTranslation->itemText(5));
    c.naming().chkFullName->setChecked(false);
    // optUseUserData is set through the naming window's setOption; the read-back checks that
    // optUseFileName is then clear.
    c.naming().setOption(c.naming().optUseUserData, true);
    c.naming().txtSavePath->setText(QStringLiteral("/srv/reports"));
    // For both the text and the PDF save dialog, a path is typed and that dialog's flags in the
    // run are marked accepted. The paths hold a blank and an "=", so writing and reading must keep
    // blanks and split each line only at its first "=".
    for (auto [kind, answer] : {std::pair{frmSaveAs::Kind::Text, &SaveDialogFlags::text},
                                std::pair{frmSaveAs::Kind::Pdf, &SaveDialogFlags::pdf}}) {
        // The .* operator picks the text or pdf member of saveDialogs through the pointer to
        // member held in answer.
        SaveDialog(c.t.ctx.windows, kind)
            .txtSave->setText(kind == frmSaveAs::Kind::Pdf ? "/srv/a b.pdf" : "/srv/x=1.txt");
        (c.t.ctx.run.saveDialogs.*answer).accepted = true;
    }
}
}  // namespace

// The text is read as Latin-1, every line ends in CR LF, three head lines come first, and the keys
// follow in a fixed order. Order matters because the readers apply lines in file order.
TEST(SettingsFile, HeadLinesAndKeysInTheirOrder) {
    Ctx c;
    changeEverything(c);
    const QString text = QString::fromLatin1(SettingsFile::contents(c.t.ctx.windows));
    QStringList lines = text.split(QStringLiteral("\r\n"));
    // Splitting text that ends in CR LF leaves one empty last element; taking it off shows that
    // the final line is terminated too.
    ASSERT_EQ(lines.takeLast(), QString()) << "every line ends in CR LF";
    EXPECT_EQ(lines.value(0), "[Properties]");
    EXPECT_EQ(lines.value(1), "ID=Spwrter_10.0");
    EXPECT_TRUE(lines.value(2).startsWith(QStringLiteral("Saved=")));
    QStringList keys;
    // section(..., 0, 0) keeps only what is before the first "=", so a value that holds "=" does
    // not change the key.
    for (const QString& l : lines.mid(3)) keys << l.section(QLatin1Char('='), 0, 0);
    EXPECT_EQ(keys, (QStringList{"User",
                                 "Outq",
                                 "Library",
                                 "Process",
                                 "From",
                                 "To",
                                 "Run macro",
                                 "Email",
                                 "Text or PDF",
                                 "Parse0",
                                 "Parse1",
                                 "Parse2",
                                 "Overprinting",
                                 "Remove blanks",
                                 "Convert minus",
                                 "Auto format",
                                 "Run silent",
                                 "PDF paper size",
                                 "PDF font size",
                                 "PDF vert size",
                                 "PDF page orientation",
                                 "PDF file",
                                 "Text file",
                                 "Save path",
                                 "Attach multples",
                                 "Auto send",
                                 "Use print control characters",
                                 "Print control format",
                                 "Print font size80",
                                 "Print font size132",
                                 "Print font size198",
                                 "Print orientation80",
                                 "Print orientation132",
                                 "Print orientation198",
                                 "Naming convention",
                                 "Use date and time",
                                 "Use file name",
                                 "Use job name",
                                 "Use user data",
                                 "Use user name",
                                 "Add replace",
                                 "Translation"}));
    // Booleans are written as True or False. True means portrait, so the landscape PDF choice
    // writes False and the untouched 80-column printer format writes True.
    EXPECT_TRUE(lines.contains(QStringLiteral("Email=True")));
    EXPECT_TRUE(lines.contains(QStringLiteral("PDF page orientation=False")));
    EXPECT_TRUE(lines.contains(QStringLiteral("Print orientation80=True")));
    // The path is written unchanged after the first "=", its own "=" included.
    EXPECT_TRUE(lines.contains(QStringLiteral("Text file=/srv/x=1.txt")));
}

// Saved from one run, opened in another: the same screen, except the keys
// only the batch run reads, which come back through it.
// The third line tells when the file was saved, in the system's short date and time.
TEST(SettingsFile, TheSavedLineIsTheTimeOfTheSave) {
    // The expected Saved line is built with the same QLocale call, so the check does not depend on
    // the machine's locale.
    Ctx c;
    for (const QDateTime& when :
         {QDateTime(QDate(2024, 2, 29), QTime(9, 8, 7)), QDateTime(QDate(2031, 12, 1), QTime(23, 59))}) {
        // setWallTime sets the time the save reports; the second time has no seconds part.
        c.t.clock->setWallTime(when);
        const QStringList lines =
            QString::fromLatin1(SettingsFile::contents(c.t.ctx.windows)).split(QStringLiteral("\r\n"));
        EXPECT_EQ(lines.value(2), QStringLiteral("Saved=") + QLocale::system().toString(when, QLocale::ShortFormat));
    }
}

// A saved file read back: File > Open gives the same screen; the batch run's
// reader gives the same run settings, except the keys only one of them reads.
TEST(SettingsFile, SavedAndReadBackGivesTheSameScreen) {
    // One context writes the file and a second, fresh one reads it, so every value checked in b
    // came through the file.
    Ctx a;
    changeEverything(a);
    const QString p = a.path("all.spw");
    // false lets the save ask before replacing a file; this file is new, so no box is expected.
    ASSERT_TRUE(SaveSettingsFile(a.t.ctx.windows, p, false));
    {
        SCOPED_TRACE("window");
        Ctx b;
        ASSERT_TRUE(OpenSettingsFile(b.t.ctx.windows, p));
        // Opening the file marks the run's download settings as coming from a file.
        EXPECT_TRUE(b.t.ctx.run.download.settingsFromFile());
        frmSplf& f = b.splf();
        EXPECT_EQ(b.main().txtWrkSplf->text(), "QPGMR");
        EXPECT_EQ(b.main().txtOutq->text(), "PRT01");
        EXPECT_EQ(b.main().cboLibrary->currentText(), "QUSRSYS");
        EXPECT_EQ(f.cboProcessType->currentText(), "PDF document");
        EXPECT_EQ(f.txtFrom->text(), "2");
        EXPECT_EQ(f.txtTo->text(), "7");
        EXPECT_TRUE(f.chkMacro->isChecked());
        EXPECT_TRUE(f.optParse[2]->isChecked());
        EXPECT_FALSE(f.optParse[0]->isChecked());
        EXPECT_FALSE(f.chkOverprinting->isChecked());
        EXPECT_TRUE(f.chkBlankLines->isChecked());
        EXPECT_FALSE(f.chkORMinusSign->isChecked());
        EXPECT_EQ(f.cboPaperSize->currentText(), "Legal");
        EXPECT_EQ(f.cboFontSize->currentText(), "8");
        EXPECT_EQ(f.cboVertSize->currentText(), "Auto");
        EXPECT_TRUE(f.optPageOrientation[1]->isChecked());
        EXPECT_TRUE(f.chkAutoSend->isChecked());
        EXPECT_TRUE(f.optAddReplace[1]->isChecked());
        EXPECT_FALSE(f.optAddReplace[0]->isChecked());
        EXPECT_EQ(f.cboTranslation->currentText(), a.splf().cboTranslation->itemText(5));
        EXPECT_FALSE(b.naming().chkFullName->isChecked());
        EXPECT_TRUE(b.naming().optUseUserData->isChecked());
        EXPECT_FALSE(b.naming().optUseFileName->isChecked());
        frmSaveAs& text = SaveDialog(b.t.ctx.windows, frmSaveAs::Kind::Text);
        EXPECT_EQ(text.txtSave->text(), "/srv/x=1.txt");
        // After the open, the text dialog's tag reads 1.
        EXPECT_EQ(text.txtSaveTag(), "1");
        EXPECT_EQ(SaveDialog(b.t.ctx.windows, frmSaveAs::Kind::Pdf).txtSave->text(), "/srv/a b.pdf");
        // Only the batch run reads these back.
        EXPECT_FALSE(f.optEmail[0]->isChecked());
        EXPECT_FALSE(f.chkAutoformat->isChecked());
        EXPECT_FALSE(f.chkRunSilent->isChecked());
        // The window reader does not take Save path, so the naming window does not show the
        // written /srv/reports.
        EXPECT_NE(b.naming().txtSavePath->text(), "/srv/reports");
        // Only the window reads these back.
        EXPECT_TRUE(f.chkAttachMultiples->isChecked());
        EXPECT_TRUE(f.chkPrtCtl->isChecked());
        EXPECT_TRUE(f.optPrtCtlFormat[1]->isChecked());
        // Neither reads "Text or PDF".
        EXPECT_TRUE(f.optTextOrPDF[0]->isChecked());
    }
    {
        SCOPED_TRACE("batch");
        RunSettings b;
        // lines splits the raw bytes for the batch reader. apply fills b and returns the Parts it
        // set, which the reads helper searches.
        const std::vector<Part> parts =
            SettingsFile::apply(b, SettingsFile::lines(a.file(p), Reader::Batch), Reader::Batch);
        auto reads = [&parts](Part part) { return std::find(parts.begin(), parts.end(), part) != parts.end(); };
        const DownloadOptions& o = b.options;
        EXPECT_EQ(b.user, "QPGMR");
        EXPECT_EQ(b.outq, "PRT01");
        EXPECT_EQ(b.library, "QUSRSYS");
        EXPECT_EQ(b.process, "PDF document");
        // The Process text is kept as written and is also mapped to the Destination value.
        EXPECT_EQ(o.destination, Destination::PdfDocument);
        EXPECT_EQ(o.fromPage, "2");
        EXPECT_EQ(o.toPage, "7");
        EXPECT_TRUE(o.runMacro);
        // Parse2=True gives parse 2, the index of the chosen option.
        EXPECT_EQ(o.parse, 2);
        EXPECT_FALSE(o.suppressOverprinting);
        EXPECT_TRUE(o.removeBlankLines);
        EXPECT_FALSE(o.convertMinusSign);
        EXPECT_EQ(o.pdfPaperSize, "Legal");
        EXPECT_EQ(o.pdfFontSize, "8");
        EXPECT_EQ(o.pdfVertSize, "Auto");
        EXPECT_TRUE(o.pdfLandscape);
        EXPECT_TRUE(o.autoSend);
        EXPECT_TRUE(o.htmlAddToFile);
        EXPECT_EQ(o.translation, a.splf().cboTranslation->itemText(5));
        EXPECT_FALSE(o.naming.fullName);
        EXPECT_TRUE(o.naming.useUserData);
        EXPECT_FALSE(o.naming.useFileName);
        // saveNames is indexed by RunSettings::TextSave and PdfSave, and fromFile records that the
        // name came from the file.
        EXPECT_EQ(b.saveNames[RunSettings::TextSave].name, "/srv/x=1.txt");
        EXPECT_TRUE(b.saveNames[RunSettings::TextSave].fromFile);
        EXPECT_EQ(b.saveNames[RunSettings::PdfSave].name, "/srv/a b.pdf");
        // Only the batch run reads these back.
        EXPECT_EQ(o.email, 0);
        EXPECT_TRUE(o.autoformat);
        EXPECT_TRUE(o.runSilent);
        EXPECT_EQ(o.naming.savePath, "/srv/reports");
        // Only the window reads these back.
        EXPECT_FALSE(reads(Part::AttachMultiples));
        EXPECT_FALSE(reads(Part::PrintControl));
        EXPECT_FALSE(reads(Part::PrintControlFormat));
        // Neither reads "Text or PDF".
        EXPECT_FALSE(reads(Part::TextOrPdf));
    }
}

// Damaged files: what can be used is used, the rest leaves its control alone.
TEST(SettingsFile, ADamagedFileSetsWhatItCanAndLeavesTheRestAlone) {
    // Each case feeds raw bytes to the window reader through applyText, and the predicate checks
    // only what the file could set.
    struct Case {
        const char* name;
        QByteArray bytes;
        std::function<bool(Ctx&)> holds;
    };
    // The window reader takes files without head lines and with bare LF endings, and skips unknown
    // keys and lines without "=". It trims a blank before a key and reads Print control format
    // False as the second format. Parsing lines apply in file order, so Parse0 wins over the
    // earlier Parse2 while the False line changes nothing. It also takes Use job number, which
    // contents never writes.
    const Case cases[] = {
        {"no head lines, LF ends", "Outq=PRT02\nFrom=3\n",
         [](Ctx& c) { return c.main().txtOutq->text() == "PRT02" && c.splf().txtFrom->text() == "3"; }},
        {"unknown keys and lines without =", "[Properties]\r\nColour=blue\r\njunk\r\nTo=9\r\n",
         [](Ctx& c) { return c.splf().txtTo->text() == "9"; }},
        {"a blank before the key: the window trims it", " Outq=PRT03\r\n",
         [](Ctx& c) { return c.main().txtOutq->text() == "PRT03"; }},
        {"Print control format False chooses *FCFC", "Print control format=False\r\n",
         [](Ctx& c) { return !c.splf().optPrtCtlFormat[0]->isChecked() && c.splf().optPrtCtlFormat[1]->isChecked(); }},
        {"the parsing lines in the file's order", "Parse2=True\r\nParse0=True\r\nParse1=False\r\n",
         [](Ctx& c) { return c.splf().optParse[0]->isChecked() && !c.splf().optParse[2]->isChecked(); }},
        {"Use job number read though never written", "Use job number=True\r\n",
         [](Ctx& c) { return c.naming().optUseJobNumber->isChecked() && !c.naming().optUseFileName->isChecked(); }},
    };
    // A fresh Ctx per case keeps each file's effects apart.
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        Ctx c;
        c.applyText(k.bytes);
        EXPECT_TRUE(k.holds(c));
    }
}

// The same for the batch run's reader, into the settings it starts from.
TEST(SettingsFile, ADamagedFileSetsWhatTheBatchRunCanUseAndLeavesTheRestAlone) {
    struct Case {
        const char* name;
        QByteArray bytes;
        std::function<bool(const RunSettings&)> holds;
    };
    // In the batch reader, values of the wrong type keep the RunSettings defaults, so Convert
    // minus 7 leaves convertMinusSign true and Parse1 maybe leaves parse at 0. A line starting
    // with a blank is skipped, not trimmed, but values are trimmed, so Library gives LIB1. A file
    // name key sets the text save only when an earlier Process line chose the matching
    // destination. When a key repeats, the last line wins.
    const Case cases[] = {
        {"values of the wrong type",
         "Remove blanks=x\r\nConvert minus=7\r\nParse1=maybe\r\nPDF page orientation=sideways\r\n",
         [](const RunSettings& s) {
             return !s.options.removeBlankLines && s.options.convertMinusSign && s.options.parse == 0 &&
                    !s.options.pdfLandscape;
         }},
        {"a blank before the key: batch skips it", " Outq=PRT03\r\nLibrary=  LIB1  \r\n",
         [](const RunSettings& s) { return s.outq != "PRT03" && s.library == "LIB1"; }},
        {"Excel file before the Process line that chooses Excel has no effect",
         "Excel file=/srv/sheet.xls\r\nProcess=Microsoft Excel\r\n",
         [](const RunSettings& s) { return !s.saveNames[RunSettings::TextSave].fromFile; }},
        {"Excel file after it names the workbook", "Process=Microsoft Excel\r\nExcel file=/srv/sheet.xls\r\n",
         [](const RunSettings& s) { return s.saveNames[RunSettings::TextSave].name == "/srv/sheet.xls"; }},
        {"Word file with another type", "Process=Text file\r\nWord file=/srv/x.doc\r\n",
         [](const RunSettings& s) { return !s.saveNames[RunSettings::TextSave].fromFile; }},
        {"the last line of a key wins", "Outq=A\r\nOutq=B\r\n", [](const RunSettings& s) { return s.outq == "B"; }},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        RunSettings s;
        // The returned parts are not needed here; only the filled RunSettings is checked.
        SettingsFile::apply(s, SettingsFile::lines(k.bytes, Reader::Batch), Reader::Batch);
        EXPECT_TRUE(k.holds(s));
    }
}

// A file that cannot serve is refused with what is wrong with it and changes
// nothing; a folder at the name is said to be one (see FileMenu's table of
// what stands there). A file saved as UTF-16 is read.
TEST(SettingsFile, AFileThatCannotServeIsRefusedWithWhyAndAFolderSaysSo) {
    // Outq is set to KEEP, so after each refused open the check shows that the refusal changed
    // nothing in the windows.
    Ctx c;
    c.main().txtOutq->setText(QStringLiteral("KEEP"));
    // A fixed seed makes the 4096 bytes the same on every run; the expected box names NUL bytes as
    // the reason for the refusal.
    QByteArray noise(4096, '\0');
    QRandomGenerator gen(7);
    for (char& b : noise) b = static_cast<char>(gen.bounded(256));
    const QString binary = c.path("noise.spw");
    c.write(binary, noise);
    c.t.boxes->expect(QStringLiteral(" is not a settings file: it holds NUL bytes."));
    EXPECT_FALSE(OpenSettingsFile(c.t.ctx.windows, binary));
    EXPECT_EQ(c.main().txtOutq->text(), "KEEP");
    const QString plain = c.path("notes.spw");
    c.write(plain, "Outq=NOTMINE\r\n");
    // Unlike applyText and the batch reader, opening a file requires the [Properties] line.
    c.t.boxes->expect(QStringLiteral(" is not a settings file: it has no \"[Properties]\" line."));
    EXPECT_FALSE(OpenSettingsFile(c.t.ctx.windows, plain));
    EXPECT_EQ(c.main().txtOutq->text(), "KEEP");
    // Root can read a file whatever its mode bits, so the unreadable case runs only for other
    // users.
    if (::geteuid() != 0) {
        const QString locked = c.path("locked.spw");
        c.write(locked, "[Properties]\r\nOutq=LOCKED\r\n");
        // The owner gets write permission only, so reading the file fails.
        QFile::setPermissions(locked, QFileDevice::WriteOwner);
        c.t.boxes->expect(QStringLiteral(" cannot be read: you may not read it."));
        EXPECT_FALSE(OpenSettingsFile(c.t.ctx.windows, locked));
        EXPECT_EQ(c.main().txtOutq->text(), "KEEP");
    }

    const QString utf16 = c.path("unicode.spw");
    // The text is written as UTF-16 with a byte order mark, and its Outq still reaches the window.
    c.write(utf16, Utf16WithMark(QStringLiteral("[Properties]\r\nOutq=PRT16\r\n"), true));
    EXPECT_TRUE(OpenSettingsFile(c.t.ctx.windows, utf16));
    EXPECT_EQ(c.main().txtOutq->text(), "PRT16");

    c.t.boxes->expect(QStringLiteral(" is not found."));
    EXPECT_FALSE(OpenSettingsFile(c.t.ctx.windows, c.path("missing.spw")));
    // A folder at the name gets its own message rather than the one for a missing file.
    c.t.boxes->expect(QStringLiteral(" is a folder, not a plain file."));
    EXPECT_FALSE(OpenSettingsFile(c.t.ctx.windows, c.t.dir.path())) << "a folder is no settings file";
    // done() confirms each expected box was shown, and the last box carries the Open dialog's
    // title.
    EXPECT_TRUE(c.t.boxes->done());
    EXPECT_EQ(c.t.boxes->shown().back().title, "Open Spoolwright Settings File");
}

// Every failed save leaves the existing file as it was.
TEST(SettingsFile, SaveKeepsTheOldFileUnlessReplaced) {
    // Each failed save is compared byte for byte with what was written first, so any change to the
    // old file would show.
    Ctx c;
    const QString p = c.path("mine.spw");
    const QByteArray old = "[Properties]\r\nID=Spwrter_10.0\r\nOutq=OLD\r\n";
    c.write(p, old);
    c.main().txtOutq->setText(QStringLiteral("NEW"));

    // Cancel on the replace question ends the save with the old bytes untouched.
    c.t.boxes->expect(QStringLiteral("already exists.  Replace?"), vbCancel);
    EXPECT_FALSE(SaveSettingsFile(c.t.ctx.windows, p, false));
    EXPECT_EQ(c.file(p), old);

    const QString lockedDir = c.path("locked");
    ASSERT_TRUE(QDir().mkpath(lockedDir));
    const QString inLocked = lockedDir + QStringLiteral("/mine.spw");
    c.write(inLocked, old);
    // Read and execute only: the file inside can be read but the folder cannot be written.
    QFile::setPermissions(lockedDir, QFile::ReadOwner | QFile::ExeOwner);
    // If the folder is still writable despite its mode, as for root, the locked-folder check is
    // skipped.
    const bool rootIgnoresModes = QFileInfo(lockedDir).isWritable();
    if (!rootIgnoresModes) {
        c.t.boxes->expect(QStringLiteral("Unable to save properties to file "));
        EXPECT_FALSE(SaveSettingsFile(c.t.ctx.windows, inLocked, true));
        EXPECT_EQ(c.file(inLocked), old);
    }
    // Write permission is given back before the remaining saves in this test.
    QFile::setPermissions(lockedDir, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);

    c.t.boxes->expect(QStringLiteral("Unable to save properties to file "));
    // A path in a folder that does not exist fails with the same message.
    EXPECT_FALSE(SaveSettingsFile(c.t.ctx.windows, c.path("no/such/folder.spw"), true));

    c.t.boxes->expect(QStringLiteral("already exists.  Replace?"), vbOK);
    // OK on the replace question writes the file, and the new Outq appears between CR LF ends.
    EXPECT_TRUE(SaveSettingsFile(c.t.ctx.windows, p, false));
    EXPECT_TRUE(c.file(p).contains("\r\nOutq=NEW\r\n"));
    // With true the save replaces the file without asking, so no box is expected here.
    EXPECT_TRUE(SaveSettingsFile(c.t.ctx.windows, p, true)) << "Save replaces without asking";
    EXPECT_TRUE(c.t.boxes->done());
    // Only mine.spw matches *.spw*, so the saves left no copy or side file with that name beside
    // it.
    EXPECT_EQ(QDir(c.t.dir.path()).entryList({QStringLiteral("*.spw*")}, QDir::Files), QStringList{"mine.spw"})
        << "nothing left beside the file";
}

// The printer format and the macro dialogs: a file's values fill the windows
// for this run (the printer format window as its user will see it) and a save
// writes them back, or fill the batch run's settings; the remembered printer
// format changes only by the window's OK.
TEST(SettingsFile, PrinterFormatAndMacroFields) {
    // The file gives an 80-column size of 8, a 132-column size that is no size (huge), and Auto
    // for 198 columns. Orientation False means landscape.
    const QByteArray file =
        "Print font size80=8\r\nPrint font size132=huge\r\nPrint font size198=Auto\r\nPrint orientation80=False\r\n"
        "Print orientation132=True\r\nPrint orientation198=False\r\nExcel macro document=/srv/m.xls\r\n"
        "Excel macro name=Fix\r\nWord macro document=/srv/t.dot\r\nWord macro name=Tidy\r\n";
    // The same bytes go through each reader in turn. Each pass has a fresh Ctx whose store
    // remembers a 132-column size of 7.
    for (const Reader r : {Reader::Window, Reader::Batch}) {
        SCOPED_TRACE(r == Reader::Window ? "window" : "batch");
        Ctx c;
        // A stored 132-column size of 7 shows what the window keeps when the file's value is not a
        // size.
        StoreSetting(c.t.ctx.run.services, QStringLiteral("132 Fontsize"), QStringLiteral("7"));
        RunSettings batch;
        if (r == Reader::Window)
            c.applyText(file);
        else
            SettingsFile::apply(batch, SettingsFile::lines(file, r), r);
        DownloadOptions printed;
        // ReadDialogOptions reads the remembered printer format from the store. After either
        // reader it still holds the stored 7 and the other values the checks below expect, so
        // reading the file did not write the format into the store.
        ReadDialogOptions(printed, c.t.ctx.run.services);
        // Either way the remembered printer format is as it was.
        EXPECT_EQ(printed.printer.fontSize, (std::array<QString, 3>{"Auto", "7", "Auto"}));
        EXPECT_EQ(printed.printer.landscape, (std::array<bool, 3>{false, true, true}));
        // Keys the file's values would touch are still absent from the store and read back as
        // None.
        EXPECT_EQ(StoredSetting(c.t.ctx.run.services, QStringLiteral("80 Fontsize")), "None");
        EXPECT_EQ(StoredSetting(c.t.ctx.run.services, QStringLiteral("Orientation 2")), "None");
        if (r == Reader::Batch) {
            EXPECT_EQ(batch.excel.document, "/srv/m.xls");
            EXPECT_EQ(batch.excel.name, "Fix");
            EXPECT_EQ(batch.word.document, "/srv/t.dot");
            EXPECT_EQ(batch.word.name, "Tidy");
            // The Set flags record that each macro field was read from the file.
            EXPECT_TRUE(batch.excel.documentSet && batch.excel.nameSet && batch.word.documentSet && batch.word.nameSet);
            // The batch reader fills no windows, so the window checks below apply only to the
            // window pass.
            continue;
        }
        // Saving after the window reader writes the four macro lines back as they were read.
        const QString saved = QString::fromLatin1(SettingsFile::contents(c.t.ctx.windows));
        for (const char* line : {"Excel macro document=/srv/m.xls", "Excel macro name=Fix",
                                 "Word macro document=/srv/t.dot", "Word macro name=Tidy"})
            EXPECT_TRUE(saved.contains(QStringLiteral("\r\n") + QString::fromLatin1(line) + QStringLiteral("\r\n")))
                << line;
        frmPrint& window = PrinterFormatWindow(c.t.ctx.windows);
        EXPECT_EQ(window.cboFontSize[0]->currentText(), "8");
        // huge is passed over, so the window keeps the remembered 7 for 132 columns.
        EXPECT_EQ(window.cboFontSize[1]->currentText(), "7") << "a size that is no size is passed over";
        EXPECT_TRUE(window.optPortraitOrLandscape[1]->isChecked()) << "80 columns landscape";
        EXPECT_TRUE(window.optPortraitOrLandscape[3]->isChecked()) << "132 columns portrait";
        EXPECT_TRUE(window.optPortraitOrLandscape[4]->isChecked()) << "198 columns landscape";
        // The save writes what the window shows, so the 132-column size comes out as 7, not huge.
        for (const char* line : {"Print font size80=8", "Print font size132=7", "Print orientation80=False",
                                 "Print orientation132=True", "Print orientation198=False"})
            EXPECT_TRUE(saved.contains(QStringLiteral("\r\n") + QString::fromLatin1(line) + QStringLiteral("\r\n")))
                << line;
    }
}
