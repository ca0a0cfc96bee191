#pragma once
// The panel's recurring colours as QColor, and conversion from the 0x00BBGGRR colour values in
// which the head's tables and our palettes are written (widgets/ColorRefs.h).

#include <QColor>
#include <QPalette>
#include <cstdint>

#include "widgets/ColorRefs.h"

namespace korva {

inline QColor FromColorRef(std::uint32_t bgr) {
    return QColor(int(bgr & 0xFF), int((bgr >> 8) & 0xFF), int((bgr >> 16) & 0xFF));
}

namespace colors {
inline QColor Green() {
    return FromColorRef(colorref::kGreen);
}
inline QColor Orange() {
    return FromColorRef(colorref::kOrange);
}
inline QColor OliveYellow() {
    return FromColorRef(colorref::kOliveYellow);
}
inline QColor Red() {
    return FromColorRef(colorref::kRed);
}
inline QColor ButtonFace() {
    return QPalette().color(QPalette::Button);
}
}  // namespace colors

}  // namespace korva
