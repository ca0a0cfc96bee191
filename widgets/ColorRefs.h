#pragma once
// The panel's recurring colours as 0x00BBGGRR values, the layout in which the head's tables and
// our palettes are written. Plain numbers, so layout and state code can name a colour without
// the toolkit; widgets turn them into QColor with FromColorRef (widgets/Colors.h).

#include <cstdint>

namespace korva::colorref {

constexpr std::uint32_t kGreen = 0x00AA00;        // no error, online
constexpr std::uint32_t kOrange = 0x0064FF;       // fault, not connected
constexpr std::uint32_t kOliveYellow = 0x00C8C8;  // warning, adjusting
constexpr std::uint32_t kRed = 0x0000FF;
constexpr std::uint32_t kBlack = 0x000000;
constexpr std::uint32_t kWhite = 0xFFFFFF;

}  // namespace korva::colorref
