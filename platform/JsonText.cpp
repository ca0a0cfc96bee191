/*
 * Turns a byte string that may mix UTF-8 with Windows-1252 into one quoted JSON string. JsonString
 * walks the bytes: Utf8At accepts a well-formed UTF-8 sequence and yields its code point,
 * otherwise FromCp1252 reads the single byte. Each code point then goes to AppendEscaped, which
 * writes a JSON escape or hands it to AppendUtf8, so the output is UTF-8 throughout.
 */
#include "platform/JsonText.h"

#include <cstdio>

namespace korva {

namespace {

// Windows-1252's 0x80..0x9F; the five bytes it leaves undefined keep their own number (the C1
// control), so the byte can still be told from the line.
constexpr char32_t kCp1252High[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

char32_t FromCp1252(unsigned char byte) {
    if (byte >= 0x80 && byte < 0xA0) return kCp1252High[byte - 0x80];
    return byte;
}

bool IsContinuation(unsigned char byte) {
    return (byte & 0xC0) == 0x80;
}

// The length of the valid UTF-8 sequence at `at` and its code point; 0 when the bytes there are
// not one.
size_t Utf8At(const std::string& text, size_t at, char32_t& point) {
    // Callers keep `at` inside the text, so byte(0) may be read at once; later bytes are read only
    // after `left` is checked.
    const auto byte = [&](size_t i) { return static_cast<unsigned char>(text[at + i]); };
    const size_t left = text.size() - at;
    const unsigned char first = byte(0);
    if (first < 0x80) {
        point = first;
        return 1;
    }
    size_t length = 0;
    unsigned char low = 0x80, high = 0xBF;  // the second byte's range
    if (first >= 0xC2 && first <= 0xDF) {
        length = 2;
    } else if (first >= 0xE0 && first <= 0xEF) {
        length = 3;
        if (first == 0xE0) low = 0xA0;   // no overlong forms
        if (first == 0xED) high = 0x9F;  // no surrogates
    } else if (first >= 0xF0 && first <= 0xF4) {
        length = 4;
        if (first == 0xF0) low = 0x90;
        if (first == 0xF4) high = 0x8F;  // nothing above U+10FFFF
    } else {
        return 0;
    }
    // Example: a lone 0xE9 followed by 'x' claims three bytes, but 'x' is below the continuation
    // range, so 0 comes back and the byte is read as Windows-1252.
    if (left < length || byte(1) < low || byte(1) > high) return 0;
    for (size_t i = 2; i < length; ++i)
        if (!IsContinuation(byte(i))) return 0;
    // The lead byte keeps 7 - length payload bits: for C3 A9, 0xC3 & 0x1F = 0x03, then (0x03 << 6)
    // | 0x29 = 0xE9.
    point = first & (0x7F >> length);
    for (size_t i = 1; i < length; ++i) point = (point << 6) | (byte(i) & 0x3F);
    return length;
}

// Points come only from Utf8At or FromCp1252, so none exceeds U+10FFFF or is a surrogate, and
// these four branches cover every case.
void AppendUtf8(std::string& out, char32_t point) {
    if (point < 0x80) {
        out += static_cast<char>(point);
    } else if (point < 0x800) {
        out += static_cast<char>(0xC0 | (point >> 6));
        out += static_cast<char>(0x80 | (point & 0x3F));
    } else if (point < 0x10000) {
        out += static_cast<char>(0xE0 | (point >> 12));
        out += static_cast<char>(0x80 | ((point >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (point & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (point >> 18));
        out += static_cast<char>(0x80 | ((point >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((point >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (point & 0x3F));
    }
}

void AppendEscaped(std::string& out, char32_t point) {
    switch (point) {
        case '"':
            out += "\\\"";
            return;
        case '\\':
            out += "\\\\";
            return;
        case '\b':
            out += "\\b";
            return;
        case '\f':
            out += "\\f";
            return;
        case '\n':
            out += "\\n";
            return;
        case '\r':
            out += "\\r";
            return;
        case '\t':
            out += "\\t";
            return;
        default:
            break;
    }
    // Controls are written by number: a reader's terminal never sees them raw.
    if (point < 0x20 || (point >= 0x7F && point < 0xA0)) {
        char escape[8];
        std::snprintf(escape, sizeof escape, "\\u%04X", static_cast<unsigned>(point));
        out += escape;
        return;
    }
    AppendUtf8(out, point);
}

}  // namespace

std::string JsonString(const std::string& text) {
    std::string out;
    // Two more for the quotes; escapes and multibyte output may still grow the string.
    out.reserve(text.size() + 2);
    out += '"';
    for (size_t at = 0; at < text.size();) {
        char32_t point = 0;
        size_t length = Utf8At(text, at, point);
        // Not valid UTF-8 here: exactly one byte is consumed, so the next byte is tried as UTF-8
        // again.
        if (length == 0) {
            point = FromCp1252(static_cast<unsigned char>(text[at]));
            length = 1;
        }
        AppendEscaped(out, point);
        at += length;
    }
    out += '"';
    return out;
}

}  // namespace korva
