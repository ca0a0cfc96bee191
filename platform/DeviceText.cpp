/*
 * Converts between Windows-1252 bytes and Qt's UTF-16 text, and builds a display form that shows
 * control bytes as escapes. Decoding goes byte by byte through Decode, which uses the 32-entry
 * table only for 0x80..0x9F and takes every other byte as the code point of the same number;
 * encoding searches the same table in the other direction.
 */
#include "platform/DeviceText.h"

#include <algorithm>

namespace korva {

namespace {
// 0x80..0x9F, where Windows-1252 differs from Latin-1.
constexpr char16_t kHighControls[32] = {
    0x20AC, 0xFFFD, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,  //
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0xFFFD, 0x017D, 0xFFFD,  //
    0xFFFD, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,  //
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0xFFFD, 0x017E, 0x0178,
};

QChar Decode(unsigned char byte) {
    if (byte >= 0x80 && byte <= 0x9F) return QChar(kHighControls[byte - 0x80]);
    return QChar(char16_t(byte));
}
}  // namespace

// Every line of the Messages log passes through here, many a second: one allocation, no
// per-character append.
QString FromDeviceText(const std::string& text) {
    // Each byte gives exactly one UTF-16 unit, so the string is sized once and filled through its
    // raw buffer.
    QString result(static_cast<qsizetype>(text.size()), Qt::Uninitialized);
    QChar* out = result.data();
    for (const char c : text) *out++ = Decode(static_cast<unsigned char>(c));
    return result;
}

std::string ToDeviceText(const QString& text) {
    std::string result;
    result.reserve(static_cast<std::size_t>(text.size()));
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        // ASCII and 0xA0..0xFF are their own byte; anything else, including U+0080..U+009F, is
        // looked up in the table.
        if (u < 0x80 || (u >= 0xA0 && u <= 0xFF)) {
            result.push_back(static_cast<char>(u));
            continue;
        }
        char byte = '?';
        for (int i = 0; i < 32; ++i) {
            // Table slot i stands for byte 0x80+i; the U+FFFD slots are skipped, so a replacement
            // character encodes as '?' rather than as an undefined byte.
            if (kHighControls[i] == u && u != 0xFFFD) {
                byte = static_cast<char>(0x80 + i);
                break;
            }
        }
        result.push_back(byte);
    }
    return result;
}

QString ToDisplayText(const std::string& text) {
    // Most lines have no control character at all.
    const bool plain = std::none_of(text.begin(), text.end(), [](char c) {
        const auto byte = static_cast<unsigned char>(c);
        return byte < 0x20 || byte == 0x7F;
    });
    if (plain) return FromDeviceText(text);
    QString result;
    result.reserve(int(text.size()));
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte == '\r') {
            result.append(QLatin1String("\\r"));
        } else if (byte == '\n') {
            result.append(QLatin1String("\\n"));
        } else if (byte == '\t') {
            result.append(QLatin1String("\\t"));
        } else if (byte < 0x20 || byte == 0x7F) {
            // Any other control, byte 0x07 say, becomes the four characters \x07.
            result.append(QString::asprintf("\\x%02X", byte));
        } else {
            result.append(Decode(byte));
        }
    }
    return result;
}

}  // namespace korva
