/*
 * For each of two macro dialogs described by a table of cases, checks that file and macro names
 * stored as settings appear when the dialog opens, along with its caption, labels and button text.
 * The test then calls the OK and Cancel handlers directly. OK with a missing file shows the
 * expected message and leaves the dialog visible. OK with an existing file hides it, and Cancel
 * clears the file box. Finally the main window's loaded-fields helper must still return the macro
 * name.
 */
#include <gtest/gtest.h>

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "client/delivery/OfficeDelivery.h"
#include "client/delivery/ui/frmMacro.h"
#include "tests/support/TestSupport.h"
#include "tests/support/core/TransferTestSupport.h"

namespace {
// One parameter row. The name is the test suffix and the screenshot file name, and it also selects
// the program the fields are read back for. The remaining strings are the expected caption, file
// label, the two setting keys and the missing-file message.
struct DialogCase {
    const char* name;
    std::function<MacroDialog&(AppContext&)> open;
    const char* caption;
    const char* fileLabel;
    const char* fileSetting;
    const char* nameSetting;
    const char* notFound;
};

const DialogCase kDialogs[] = {
    {"frmExcel", [](AppContext& c) -> MacroDialog& { return ExcelMacroWindow(c.windows); },
     "Load and Run Excel Macro...", "Macro spreadsheet name:", "Excel macro sheet", "Excel macro name",
     "Macro workbook by that name not found..."},
    {"frmWord", [](AppContext& c) -> MacroDialog& { return WordMacroWindow(c.windows); }, "Load a Word macro...",
     "Macro document name:", "Word macro document", "Word macro name",
     "Macro template file by that name not found.  Please specify the full path and file name."},
};
}  // namespace

class MacroDialogs : public ::testing::TestWithParam<DialogCase> {};

TEST_P(MacroDialogs, RememberedValuesAreShownAndAMissingFileKeepsTheDialogOpen) {
    const DialogCase& c = GetParam();
    ensureApplication();
    TestContext t;
    const QString book = t.dir.filePath(QStringLiteral("monthly macros.xlsm"));
    // The file must exist for the second OK to be accepted; the test never reads its contents.
    WriteFileBytes(book, "macros");
    StoreSetting(t.ctx.run.services, QString::fromLatin1(c.fileSetting), book);
    StoreSetting(t.ctx.run.services, QString::fromLatin1(c.nameSetting), QStringLiteral("FormatReport"));
    // Opened only after both settings are stored, so that the opening reads them into the two
    // boxes.
    MacroDialog& dlg = c.open(t.ctx);
    EXPECT_EQ(dlg.windowTitle(), QString::fromLatin1(c.caption));
    EXPECT_EQ(dlg.Label1->text(), QString::fromLatin1(c.fileLabel));
    EXPECT_EQ(dlg.Label2->text(), QStringLiteral("Macro name:"));
    EXPECT_EQ(dlg.txtMacroFileBox->text(), book);
    EXPECT_EQ(dlg.txtMacroName->text(), QStringLiteral("FormatReport"));
    EXPECT_EQ(dlg.cmdOK->text(), QStringLiteral("Open"));
    EXPECT_FALSE(saveScreenshot(dlg, QString::fromLatin1(c.name) + QStringLiteral(".png")).isNull());

    // A path that is not there: told, and the dialog stays for a correction.
    dlg.show();
    dlg.txtMacroFileBox->setText(t.dir.filePath(QStringLiteral("gone.xlsm")));
    t.boxes->expect(QString::fromLatin1(c.notFound));
    // The message harness must see exactly the expected text; done() below confirms it was shown
    // and consumed.
    dlg.cmdOK_Click();
    EXPECT_TRUE(dlg.isVisible());
    EXPECT_TRUE(t.boxes->done());
    // The file is there: accepted without a word. Cancel empties the file name.
    dlg.txtMacroFileBox->setText(book);
    dlg.cmdOK_Click();
    EXPECT_FALSE(dlg.isVisible());
    dlg.show();
    // Shown again first, so that the visibility check after Cancel shows that Cancel itself hid
    // the dialog.
    dlg.cmdCancel_Click();
    EXPECT_TRUE(dlg.txtMacroFileBox->text().isEmpty());
    EXPECT_FALSE(dlg.isVisible());
    // The main window's unload reads the fields back.
    const std::optional<MacroFields> fields =
        LoadedMacroFields(t.ctx.windows, c.name == std::string("frmExcel") ? MacroProgram::Excel : MacroProgram::Word);
    ASSERT_TRUE(fields);
    // The macro name survives the Cancel, which emptied only the file box.
    EXPECT_EQ(fields->name, QStringLiteral("FormatReport"));
}

// The generator turns each row's name into the instance suffix, so a failure names the dialog that
// failed.
INSTANTIATE_TEST_SUITE_P(Office, MacroDialogs, ::testing::ValuesIn(kDialogs),
                         [](const auto& info) { return std::string(info.param.name); });
