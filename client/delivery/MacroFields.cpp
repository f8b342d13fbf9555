/*
 * Finds and checks the macro file and macro name for an Excel or Word delivery. MacroFor fills
 * them once per run into OfficeState, layering a default name, the stored settings and the run
 * settings. MacroFileProblem then checks that a path can be opened before the macro is used.
 */
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <optional>

#include "DeliveryState.h"
#include "OfficeDelivery.h"
#include "OfficeFlow.h"
#include "client/connection/SettingValues.h"
#include "client/download/RunContext.h"

const TextKey& MacroFileSetting(MacroProgram program) {
    return program == MacroProgram::Excel ? Setting::ExcelMacroSheet : Setting::WordMacroDocument;
}
const TextKey& MacroNameSetting(MacroProgram program) {
    return program == MacroProgram::Excel ? Setting::ExcelMacroName : Setting::WordMacroName;
}

QString MacroDefaultFolder() { return QDir::homePath() + QStringLiteral("/Templates/"); }

std::optional<Failure> MacroFileProblem(MacroProgram program, const QString& file) {
    const QString path = file.trimmed();
    // A path names a folder with either separator; a bare name is looked up by the program.
    if (path.isEmpty() || (!path.contains(QLatin1Char('\\')) && !path.contains(QLatin1Char('/')))) return std::nullopt;
    QFile f(path);
    if (f.open(QIODevice::ReadOnly)) return std::nullopt;
    // 53/76 (not there) have their own message; 70 no permission, 75 any other access error.
    const QString notFound =
        program == MacroProgram::Excel
            ? QStringLiteral("Macro workbook by that name not found...")
            : QStringLiteral(
                  "Macro template file by that name not found.  Please specify the full path and file name.");
    // A missing file gets the program's own not-found text; a file that exists but did not open
    // gets File Error 70 for permissions and 75 for anything else.
    return Failure{!QFileInfo::exists(path)
                       ? notFound
                       : QStringLiteral("File Error ") + VbNumber(f.error() == QFileDevice::PermissionsError ? 70 : 75),
                   MsgIcon::Exclamation, QStringLiteral("Macro Load")};
}

MacroChoice MacroFor(OfficeFlow::Steps& steps, MacroProgram program) {
    RunContext& ctx = steps.job.ctx;
    const RunSettings& settings = steps.settings;
    OfficeState& office = Office(ctx);
    // When macroWindows is present, it is asked instead, and no file problem is reported.
    if (office.macroWindows) return {office.macroWindows->askMacro(program), std::nullopt};
    const bool excel = program == MacroProgram::Excel;
    std::optional<RunSettings::Macro>& kept = excel ? office.excelMacro : office.wordMacro;
    // Only the first call fills kept; later calls reuse it, so changed settings are not read again
    // in this run.
    if (!kept) {
        // As the dialog loads: its default name, then the remembered values
        // (which the Excel dialog of a settings-file run leaves out), then the file's.
        RunSettings::Macro m;
        m.name = QStringLiteral("Macro1");
        // For Excel in a settings-file run, the stored values are skipped and only the default
        // name and the run settings apply.
        if (!excel || !ctx.download.settingsFromFile()) {
            const QString file = ctx.services.getSetting(MacroFileSetting(program));
            const QString name = ctx.services.getSetting(MacroNameSetting(program));
            if (HasValue(file)) m.document = file;
            if (HasValue(name)) m.name = name;
        }
        const RunSettings::Macro& given = excel ? settings.excel : settings.word;
        // The run settings override only the fields they mark as set.
        if (given.documentSet) m.document = given.document;
        if (given.nameSet) m.name = given.name;
        m.loaded = true;
        DeliveryOf(ctx).macroFieldsLoadedNow(program);
        kept = m;
    }
    // An empty document becomes the Templates folder on every call; that path contains a
    // separator, so it is then checked as a path.
    if (kept->document.trimmed().isEmpty()) kept->document = MacroDefaultFolder();
    return {*kept, MacroFileProblem(program, kept->document)};
}
