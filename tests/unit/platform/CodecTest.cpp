/*
 * Checks that Codec converts between Unicode text and single code-page bytes in both directions.
 * Characters without a byte become '?', and all 256 byte values survive a trip to Unicode and
 * back.
 */
#include <gtest/gtest.h>

#include "platform/Codec.h"

namespace {
struct Case {
    const char* name;
    std::u16string unicode;
    std::string bytes;
};
}  // namespace

TEST(Codec, TheWindowsCodePagesCharactersComeBackAsTheyWent) {
    const Case cases[] = {
        {"ascii", u"ABC xyz 09", "ABC xyz 09"},
        {"euro and quotes", u"\u20AC\u201C\u201D", "\x80\x93\x94"},
        {"latin-1 range", u"\u00E9\u00FC\u00FF\u00A0", "\xE9\xFC\xFF\xA0"},
        {"bullet page mark", u"\u2022", "\x95"},
        {"s caron, Y diaeresis", u"\u0161\u0178", "\x9A\x9F"},
    };
    for (const Case& c : cases) {
        // The size is passed explicitly, so the u16string needs no terminator and any embedded
        // zero would be kept.
        const QString u = QString::fromUtf16(c.unicode.data(), static_cast<qsizetype>(c.unicode.size()));
        // Each case is checked both ways, so its characters and bytes must map one to one.
        EXPECT_EQ(Codec::fromUnicode(u), c.bytes) << c.name;
        EXPECT_EQ(Codec::toUnicode(c.bytes), u) << c.name;
    }
}

TEST(Codec, UnmappableBecomesQuestionMark) {
    EXPECT_EQ(Codec::fromUnicode(QString::fromUtf8("a\u4E2Db\u0100")), "a?b?");
}

TEST(Codec, EveryByteRoundTrips) {
    std::string all;
    for (int i = 0; i < 256; ++i) all.push_back(static_cast<char>(i));
    EXPECT_EQ(Codec::fromUnicode(Codec::toUnicode(all)), all);
}
