#pragma once
// The panel's recurring colours, and conversion from the 0x00BBGGRR colour values in which the
// head's tables and our palettes are written.

#include <QColor>
#include <QPalette>
#include <cstdint>

namespace korva {

inline QColor FromColorRef(std::uint32_t bgr) {
    return QColor(int(bgr & 0xFF), int((bgr >> 8) & 0xFF), int((bgr >> 16) & 0xFF));
}

namespace colors {
inline QColor Green() {
    return QColor(0, 170, 0);
}  // no error, online
inline QColor Orange() {
    return QColor(255, 100, 0);
}  // fault, not connected
inline QColor OliveYellow() {
    return QColor(200, 200, 0);
}  // warning, adjusting
inline QColor Red() {
    return QColor(255, 0, 0);
}
inline QColor ButtonFace() {
    return QPalette().color(QPalette::Button);
}
}  // namespace colors

}  // namespace korva
