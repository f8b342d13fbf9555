#pragma once
#include <QString>
#include <optional>
#include <type_traits>
#include <variant>

// The program's remembered values (section "Settings"), one entry each: the
// name it is stored under, exactly as earlier runs, the installer's move of an
// older version's values and users' own copies have it; its kind, which gives
// its one reading; what it reads while not set; and the value the first start
// fills in when nothing usable is stored. Names match without regard to case,
// as in the registry. Services::getSetting reads an entry as its kind says
// (text, truth or number) and saveSetting writes it so: a truth entry has no
// text reading, and a text entry takes no number.
//
// Settings files (*.spw) are another format. Their table of keys
// (RunSettings.cpp) names the entry each line stands for: it takes the entry's
// name where the file spells it alike, and keeps its own only where the file
// spells it otherwise ("Remove blanks" for RemoveBlanks).

// What a text never stored reads (SettingValues.h says how that is judged).
inline constexpr char kNotStored[] = "None";

enum class SettingKind {
    Text,    // read as stored
    Truth,   // "True" or "False"; read as std::optional<bool>
    Number,  // digits; a check box's state is "0", "1" or "2"; read as std::optional<int>
};

// How a truth or a number is read: as the program writes it ("True" or
// "False", blanks around them aside; digits and nothing else), as it writes
// it with blanks around it aside (a check box's state), or loosely, as a hand
// may have written it (readAsBoolean: either case or a number, 0 being false;
// a number with blanks around it). An entry is read its own way; a reader
// that has always read it otherwise names its reading (readAs).
enum class Reading { AsWritten, BlanksAside, Loose };

template <SettingKind Kind>
struct SettingKey {
    // A text reads as stored; a truth or number as its value, none when the
    // stored text is no such value.
    using Value = std::conditional_t<Kind == SettingKind::Text, QString,
                                     std::optional<std::conditional_t<Kind == SettingKind::Truth, bool, int>>>;
    // What the entry reads while not set: a text while never stored (its
    // default "None"), a truth or number while nothing but blanks is stored
    // (its default none: each reader keeps its own).
    using Default = std::conditional_t<Kind == SettingKind::Text, const char*, Value>;

    const char* name;
    Default whenNotSet = defaultWhenNotSet();
    const char* firstStart = nullptr;
    Reading reading = Reading::AsWritten;

    QString stored() const { return QString::fromLatin1(name); }
    QString firstStartValue() const { return QString::fromLatin1(firstStart); }
    // The same entry read with another value while not set (a reader that
    // falls back on its own).
    constexpr SettingKey otherwise(Default value) const { return {name, value, firstStart, reading}; }
    // The same entry read another way.
    constexpr SettingKey readAs(Reading other) const { return {name, whenNotSet, firstStart, other}; }

private:
    static constexpr Default defaultWhenNotSet() {
        if constexpr (Kind == SettingKind::Text)
            return kNotStored;
        else
            return std::nullopt;
    }
};
using TextKey = SettingKey<SettingKind::Text>;
using TruthKey = SettingKey<SettingKind::Truth>;
using NumberKey = SettingKey<SettingKind::Number>;

namespace Setting {
// The connection.
inline constexpr TextKey URL{"URL"};
inline constexpr TextKey User{"User"};
// The remembered password, scrambled; "-None" when it is not to be kept.
inline constexpr TextKey Password{"century"};
// The hosts used before, the latest first ("URL0" is the current one).
inline constexpr TextKey HostHistory[] = {{"URL0"}, {"URL1"}, {"URL2"}, {"URL3"}, {"URL4"},
                                          {"URL5"}, {"URL6"}, {"URL7"}, {"URL8"}, {"URL9"}};
inline constexpr NumberKey WaitTime{.name = "Wait time", .reading = Reading::Loose};
inline constexpr TruthKey AutoConnect{"Auto connect", true, "True"};
// Whether the others are remembered at all ("Remember Settings").
inline constexpr TruthKey Defaults{.name = "Defaults", .reading = Reading::Loose};

// What the main window lists.
inline constexpr TextKey Outq{"Outq"};
inline constexpr TextKey Library{"Library"};
inline constexpr TextKey Wrksplf{"Wrksplf"};

// The downloads. The save folder's first value is known only at run time
// (FirstStart below).
inline constexpr TextKey SavePath{"Save Path"};
inline constexpr NumberKey FullName{.name = "FullName", .firstStart = "1"};
inline constexpr NumberKey RemoveBlanks{.name = "RemoveBlanks", .firstStart = "0", .reading = Reading::BlanksAside};
inline constexpr NumberKey MinusSign{.name = "MinusSign", .firstStart = "1", .reading = Reading::BlanksAside};
// Written "True"/"False" by the screen; the first start writes "0".
inline constexpr TruthKey Email{"Email", false, "0"};
inline constexpr TruthKey AddReplace{.name = "Add replace", .reading = Reading::Loose};
// The list's text ("9"), as the screen shows it.
inline constexpr TextKey HtmlFont{.name = "Html font", .firstStart = "9"};
inline constexpr TruthKey HtmlAddReplace{.name = "Html add replace", .reading = Reading::Loose};
// The last file each save dialog named, and the folder its Browse starts in.
inline constexpr TextKey TextFile{"Text file"};
inline constexpr TextKey HtmlFile{"Html file"};
inline constexpr TextKey XmlFile{"xml file"};
inline constexpr TextKey PdfFile{"PDF file"};
inline constexpr TextKey SaveDir{"Save dir"};
inline constexpr TextKey SaveDirHtml{"Save dir html"};
inline constexpr TextKey SaveDirXml{"Save dir xml"};
inline constexpr TextKey SaveDirPdf{"Save dir PDF"};
// Cleared with the last names when the naming changes; nothing else reads it.
inline constexpr TextKey SaveFile{"Save file"};

// The naming dialog's choices (FullName above is its check box). Not set, the
// dialog shows a choice as made and the names take it as not made.
inline constexpr TruthKey UseFileName{"Use file name"};
inline constexpr TruthKey UseJobName{"Use job name"};
inline constexpr TruthKey UseJobNumber{"Use job number"};
inline constexpr TruthKey UseUserName{"Use user name"};
inline constexpr TruthKey UseDateAndTime{"Use date and time"};
inline constexpr TruthKey UseUserData{"Use user data"};

// The rest of the spooled-file screen's options.
inline constexpr TextKey Process{"Process"};
inline constexpr TextKey From{"From"};
inline constexpr TextKey To{"To"};
inline constexpr TextKey Translation{"Translation"};
inline constexpr TextKey PageLength{"Page length"};
inline constexpr TextKey NotesTabs{"Notes tabs"};
inline constexpr TextKey NotesTabs2{"Notes tabs 2"};
inline constexpr TruthKey Parse[] = {{"Parse0", false}, {"Parse1", false}, {"Parse2", false}};
inline constexpr NumberKey RunMacro{.name = "RunMacro", .reading = Reading::BlanksAside};
// The macro box's state once more; nothing reads it back.
inline constexpr NumberKey RunMacroToo{"Run macro"};
inline constexpr NumberKey AttachMultiples{.name = "AttachMultiples", .reading = Reading::BlanksAside};
inline constexpr NumberKey AutoSend{.name = "AutoSend", .reading = Reading::BlanksAside};
inline constexpr NumberKey AutoFormat{.name = "Auto format", .reading = Reading::BlanksAside};
// The auto-format box's state once more, written as its digits; the screen
// reads it as a truth.
inline constexpr TruthKey AutoEmail{.name = "Auto email", .reading = Reading::Loose};
inline constexpr NumberKey RunSilent{.name = "Run silent", .reading = Reading::BlanksAside};
inline constexpr TruthKey TextOrPdf{"Text or PDF"};
inline constexpr NumberKey SuppressOverprinting{.name = "SuppressOverprinting", .reading = Reading::BlanksAside};
inline constexpr NumberKey PrintControl{"PRTCTL"};
inline constexpr TruthKey PrintControlFormat{.name = "PRTCTL format", .reading = Reading::Loose};
// The list's texts, as the screen shows them.
inline constexpr TextKey PdfFontSize{"PDF Fontsize"};
inline constexpr TextKey PdfVertSize{"PDF Vertsize"};
inline constexpr TextKey PdfPaperSize{"PDF Papersize"};
inline constexpr TruthKey PdfPageOrientation{.name = "PDF Page orientation", .reading = Reading::Loose};

// The printer dialog, one a record width (80, 132, 198 columns): a font size
// ("Auto" or a number) and an orientation. The first
// orientation is true for portrait, the other two for landscape.
inline constexpr TextKey PrintFontSize[] = {{"80 Fontsize"}, {"132 Fontsize"}, {"198 Fontsize"}};
inline constexpr TruthKey PrintOrientation[] = {{.name = "Orientation 1", .reading = Reading::Loose},
                                                {.name = "Orientation 2", .reading = Reading::Loose},
                                                {.name = "Orientation 3", .reading = Reading::Loose}};

// The two viewers (the few pages, the whole report): the window's state, and
// the search's case box ("1" ticked) and text.
inline constexpr NumberKey ViewWindowState{.name = "Window state", .reading = Reading::Loose};
inline constexpr NumberKey ViewMatchCase{.name = "Match case", .reading = Reading::Loose};
inline constexpr TextKey ViewSearchString{"Search string"};
inline constexpr NumberKey FullViewWindowState{.name = "Window state full", .reading = Reading::Loose};
inline constexpr NumberKey FullViewMatchCase{.name = "Match case full", .reading = Reading::Loose};
inline constexpr TextKey FullViewSearchString{"Search string full"};

// The office programs' macros.
inline constexpr TextKey ExcelMacroSheet{"Excel macro sheet"};
inline constexpr TextKey ExcelMacroName{"Excel macro name"};
inline constexpr TextKey WordMacroDocument{"Word macro document"};
inline constexpr TextKey WordMacroName{"Word macro name"};

// The e-mail deliveries.
inline constexpr TextKey CompanyName{"Company name"};
inline constexpr TextKey MailServer{"Mail server"};
inline constexpr TextKey MailUser{"Mail user"};
inline constexpr TextKey MailSender{"Mail sender"};
// Scrambled as the sign-on's password is.
inline constexpr TextKey MailPassword{"Mail password"};
inline constexpr TextKey MailTls{"Mail TLS"};
inline constexpr NumberKey MailTimeout{.name = "Mail timeout", .reading = Reading::Loose};
inline constexpr TextKey DraftsFolder{"Drafts folder"};

// What a first start fills in where nothing usable is stored (SeedFirstStart),
// in its order, with and without windows alike; each with the step of the
// start with windows that fills it in, whose number a failure there names.
// The save folder's value is the user's own cache folder (SystemTempFolder).
struct FirstStartSeed {
    using Key = std::variant<const TextKey*, const TruthKey*, const NumberKey*>;
    Key key;
    int startStep;
};
inline constexpr FirstStartSeed FirstStart[] = {{&RemoveBlanks, 5}, {&MinusSign, 5}, {&FullName, 6},
                                                {&SavePath, 6},     {&Email, 7},     {&AutoConnect, 8}};
}  // namespace Setting
