#include <gtest/gtest.h>

#include <type_traits>

#include "client/connection/Services.h"
#include "tests/support/core/CoreTestSupport.h"

namespace {

// A value is read and written only as its entry's kind says: a truth or a
// number has no text reading, and takes no text.
template <class Key, class Value>
concept Saves = requires(Services& s, const Key& key, Value v) {
    s.saveSetting(key, v);
};
static_assert(!std::is_convertible_v<decltype(std::declval<Services&>().getSetting(Setting::Email)), QString>);
static_assert(!std::is_convertible_v<decltype(std::declval<Services&>().getSetting(Setting::FullName)), QString>);
static_assert(!Saves<TruthKey, QString> && !Saves<TruthKey, int> && !Saves<NumberKey, QString> &&
              !Saves<NumberKey, bool> && !Saves<TextKey, int>);

// Each entry reads one way: as the program writes it, or loosely (any case,
// a number for a truth, blanks around a number); a value not set reads the
// entry's default.
TEST(RememberedValues, EachReadsItsOneWayAndFallsBackOnItsDefault) {
    CoreTestContext t;
    Services& s = t.ctx.services;
    struct Case {
        const char* stored;               // nullptr: never stored
        std::optional<bool> defaults;     // loose truth, no default
        std::optional<bool> autoConnect;  // truth as written, true when not set
        std::optional<int> fullName;      // number as written
        std::optional<int> mailTimeout;   // loose number
    };
    const Case cases[] = {
        {nullptr, std::nullopt, true, std::nullopt, std::nullopt},
        {"None", std::nullopt, true, std::nullopt, std::nullopt},
        {"  ", std::nullopt, true, std::nullopt, std::nullopt},
        {"True", true, true, std::nullopt, std::nullopt},
        {" False ", false, false, std::nullopt, std::nullopt},
        {"true", true, std::nullopt, std::nullopt, std::nullopt},
        {"0", false, std::nullopt, 0, 0},
        {" 2 ", true, std::nullopt, std::nullopt, 2},
        {"02", true, std::nullopt, std::nullopt, 2},
        {"yes", std::nullopt, std::nullopt, std::nullopt, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stored ? c.stored : "never stored");
        for (const char* name : {"Defaults", "Auto connect", "FullName", "Mail timeout"})
            if (c.stored)
                StoreSetting(s, QString::fromLatin1(name), QString::fromLatin1(c.stored));
            else
                t.store->remove(QString::fromLatin1(Services::kAppTitle), QString::fromLatin1(Services::kSection),
                                QString::fromLatin1(name));
        EXPECT_EQ(s.getSetting(Setting::Defaults), c.defaults);
        EXPECT_EQ(s.getSetting(Setting::AutoConnect), c.autoConnect);
        EXPECT_EQ(s.getSetting(Setting::FullName), c.fullName);
        EXPECT_EQ(s.getSetting(Setting::MailTimeout), c.mailTimeout);
    }
}

TEST(RememberedValues, ATextReadsAsStoredAndNoneWhenNeverStored) {
    CoreTestContext t;
    Services& s = t.ctx.services;
    EXPECT_EQ(s.getSetting(Setting::SavePath), QStringLiteral("None"));
    EXPECT_EQ(s.getSetting(Setting::User.otherwise("Default")), QStringLiteral("Default"));
    EXPECT_EQ(s.getKept(Setting::User), QStringLiteral("-None"));
    StoreSetting(s, QStringLiteral("save path"), QStringLiteral(" /spool/ "));
    EXPECT_EQ(s.getSetting(Setting::SavePath), QStringLiteral(" /spool/ "));
}

TEST(RememberedValues, AreWrittenAsEarlierRunsWroteThem) {
    CoreTestContext t;
    Services& s = t.ctx.services;
    s.saveSetting(Setting::AutoConnect, false);
    s.saveSetting(Setting::Parse[1], true);
    s.saveSetting(Setting::RunMacro, 2);
    s.saveSetting(Setting::AutoEmail, Qt::PartiallyChecked);
    s.saveSetting(Setting::SavePath, QStringLiteral(" /spool/ "));
    EXPECT_EQ(StoredSetting(s, QStringLiteral("Auto connect")), QStringLiteral("False"));
    EXPECT_EQ(StoredSetting(s, QStringLiteral("Parse1")), QStringLiteral("True"));
    EXPECT_EQ(StoredSetting(s, QStringLiteral("RunMacro")), QStringLiteral("2"));
    EXPECT_EQ(StoredSetting(s, QStringLiteral("Auto email")), QStringLiteral("2"));
    EXPECT_EQ(StoredSetting(s, QStringLiteral("Save Path")), QStringLiteral(" /spool/ "));
}

}  // namespace
