/*
 * Tests BatchFileName, which picks the path an unattended run saves each kind of report to. It
 * draws on settings remembered through StoreSetting, the names and naming options held in
 * RunSettings, and SampleRow's fields. The fixture keeps one settings store and one RunSettings
 * across calls of name(), so one call can use up a given name or write the chosen add-or-replace
 * mode back into settings.options. Each test therefore resets what it needs before calling.
 */
#include <gtest/gtest.h>

#include "client/download/BatchNaming.h"
#include "tests/support/core/CoreTestSupport.h"
#include "tests/support/core/TransferTestSupport.h"

// The names an unattended run writes its reports to, with no save dialog.
namespace {
// The long name built from SampleRow when FullName is "1". The expected path is the folder, then
// this string, then the kind's extension, e.g. dir + kLong + ".xml".
constexpr const char* kLong = "QSYSPRT QPADEV0001 JSMITH 004711 0003 2024-01-31 14-05-09";

struct BatchNaming : ::testing::Test {
    CoreTestContext t;
    RunSettings settings;
    QString dir = t.dir.path() + QLatin1Char('/');
    void set(const char* key, const QString& value) { StoreSetting(t.ctx.services, QString::fromLatin1(key), value); }
    QString name(SaveDialogKind kind) {
        return BatchFileName(t.ctx.services, t.ctx.download, settings, kind, SampleRow());
    }
};
}  // namespace

TEST_F(BatchNaming, ASettingsFilesNameIsTheFirstReportsAndTheRuleNamesTheRest) {
    set("FullName", "1");
    set("Save Path", dir);
    settings.saveNames[RunSettings::TextSave] = {dir + "given.txt", true, false};
    EXPECT_EQ(name(SaveDialogKind::Text), dir + "given.txt");
    // Calling a second time gives the long name, so the settings file's name serves only the first
    // report.
    EXPECT_EQ(name(SaveDialogKind::Text), dir + QString::fromLatin1(kLong) + ".txt");
}

TEST_F(BatchNaming, EachKindByTheRememberedChoices) {
    struct Case {
        const char* what;
        std::vector<std::pair<const char*, QString>> remembered;
        QString namingFolder;  // the naming options' folder a settings file gave
        SaveDialogKind kind;
        QString expected;
    };
    const QString other = dir + "other/";
    const Case cases[] = {
        {"text, the last file's name", {{"Text file", dir + "last.txt"}}, {}, SaveDialogKind::Text, dir + "last.txt"},
        {"html, the last file's name", {{"Html file", dir + "last.html"}}, {}, SaveDialogKind::Html, dir + "last.html"},
        {"xml, no name at all: the short one", {}, {}, SaveDialogKind::Xml, "Spwrt.xml"},
        {"text, numbered in Save Path", {{"Save Path", dir}}, {}, SaveDialogKind::Text, dir + "Spwrt.txt"},
        {"text, numbered in the naming options' folder",
         {{"Save Path", dir}},
         other,
         SaveDialogKind::Text,
         other + "Spwrt.txt"},
        {"html, numbered in Save Path", {{"Save Path", dir}}, {}, SaveDialogKind::Html, dir + "Spwrt.html"},
        {"xml, long names in Save Path",
         {{"FullName", "1"}, {"Save Path", dir}},
         {},
         SaveDialogKind::Xml,
         dir + QString::fromLatin1(kLong) + ".xml"},
        {"text, long names in the naming options' folder",
         {{"FullName", "1"}, {"Save Path", dir}},
         other,
         SaveDialogKind::Text,
         other + QString::fromLatin1(kLong) + ".txt"},
        {"html ignores the naming options' folder",
         {{"FullName", "1"}, {"Save Path", dir}},
         other,
         SaveDialogKind::Html,
         dir + QString::fromLatin1(kLong) + ".html"},
        {"pdf, the last file's name", {{"PDF file", dir + "last.pdf"}}, {}, SaveDialogKind::Pdf, dir + "last.pdf"},
        {"pdf, numbered in Save Path", {{"Save Path", dir}}, {}, SaveDialogKind::Pdf, dir + "Spwrt.pdf"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CoreTestContext fresh;
        // Swapping in a fresh context's store drops what the previous case remembered, so only
        // this case's stored values count.
        t.ctx.services.settings.swap(fresh.ctx.services.settings);
        settings = RunSettings{};
        for (const auto& [k, v] : c.remembered) set(k, v);
        // Per the cases, this folder takes the place of Save Path for text files in both naming
        // styles, while html keeps Save Path. With nothing remembered, xml gets the bare Spwrt.xml
        // with no folder at all.
        settings.options.naming.savePath = c.namingFolder;
        // A pdf takes the long-names choice as the naming options hold it.
        settings.options.naming.fullName = StoredSetting(t.ctx.services, "FullName") == "1";
        EXPECT_EQ(name(c.kind), c.expected);
    }
}

// Traced: "True" gives Replace, "False" gives Add and "None" gives None. name() writes the mode
// into settings.options.textFile, and that field is what is checked.
TEST_F(BatchNaming, ATextFileTakesTheRememberedAddOrReplace) {
    for (const auto& [remembered, expected] :
         std::vector<std::pair<QString, DownloadOptions::AddReplace>>{{"True", DownloadOptions::AddReplace::Replace},
                                                                      {"False", DownloadOptions::AddReplace::Add},
                                                                      {"None", DownloadOptions::AddReplace::None}}) {
        SCOPED_TRACE(remembered.toStdString());
        settings = RunSettings{};
        set("Text file", dir + "last.txt");
        set("Add replace", remembered);
        name(SaveDialogKind::Text);
        EXPECT_EQ(settings.options.textFile, expected);
    }
    // A name a settings file gave keeps what the file chose.
    settings = RunSettings{};
    settings.saveNames[RunSettings::TextSave] = {dir + "given.txt", true, false};
    set("Add replace", "False");
    name(SaveDialogKind::Text);
    // Even with "False" stored, the given name leaves textFile at None rather than Add.
    EXPECT_EQ(settings.options.textFile, DownloadOptions::AddReplace::None);
}
