// The head's Windows-1252 texts as the widgets show them, and the operator's text back.
#include <gtest/gtest.h>

#include <string>

#include "platform/DeviceText.h"

namespace korva {
namespace {

// One byte string from the head, with the text FromDeviceText should give and the escaped text
// ToDisplayText should give.
struct TextCase {
    std::string device;
    QString shown;      // FromDeviceText
    QString displayed;  // ToDisplayText
};

TEST(DeviceTextTest, DecodesWindows1252AndShowsControlsAsEscapes) {
    // FromDeviceText keeps CR, LF, tab, 0x01, DEL and the embedded NUL as they are, while
    // ToDisplayText writes each as a backslash escape. 0x81 is expected as U+FFFD.
    const TextCase cases[] = {
        {"", QString(), QString()},
        {"?STAT MDOF KYON", QStringLiteral("?STAT MDOF KYON"), QStringLiteral("?STAT MDOF KYON")},
        {"25.0 \xB0"
         "C",
         QString::fromUtf8("25.0 \u00B0C"), QString::fromUtf8("25.0 \u00B0C")},
        {"\x80\x81\x9F\xFF", QString::fromUtf8("\u20AC\uFFFD\u0178\u00FF"),
         QString::fromUtf8("\u20AC\uFFFD\u0178\u00FF")},
        {"Sending:?STAT\r(?STAT)!", QStringLiteral("Sending:?STAT\r(?STAT)!"),
         QStringLiteral("Sending:?STAT\\r(?STAT)!")},
        {std::string("a\n\tb\x01\x7F"
                     "c\0d",
                     9),
         QString::fromLatin1("a\n\tb\x01\x7F"
                             "c\0d",
                             9),
         QStringLiteral("a\\n\\tb\\x01\\x7Fc\\x00d")},
    };
    for (const TextCase& c : cases) {
        // Labels any failure with the device bytes of the case.
        SCOPED_TRACE(c.device);
        EXPECT_EQ(FromDeviceText(c.device), c.shown);
        EXPECT_EQ(ToDisplayText(c.device), c.displayed);
    }
}

TEST(DeviceTextTest, OperatorTextGoesBackByteForByteOrAsQuestionMark) {
    EXPECT_EQ(ToDeviceText(QString::fromUtf8("!LEV 60 \u00B0\u20AC")), "!LEV 60 \xB0\x80");
    // Characters with no Windows-1252 byte become one '?' each, U+FFFD included.
    EXPECT_EQ(ToDeviceText(QString::fromUtf8("\u4E2D\uFFFD")), "??");
    const std::string all = [] {
        std::string bytes;
        // Skips 0x81 and four other bytes: 0x81 decodes to U+FFFD, which would come back as '?'.
        for (int b = 0; b < 256; ++b)
            if (b != 0x81 && b != 0x8D && b != 0x8F && b != 0x90 && b != 0x9D)
                bytes.push_back(static_cast<char>(b));
        return bytes;
    }();
    // Each of the 251 remaining bytes must come back unchanged after decoding and encoding.
    EXPECT_EQ(ToDeviceText(FromDeviceText(all)), all);
}

}  // namespace
}  // namespace korva
