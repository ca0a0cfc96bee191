#pragma once
// The number field's rules without the toolkit: how its text reads as a number, what the typing
// filter leaves of a text, and how far a vertical drag changes the value.

#include <optional>
#include <string>

namespace korva::dragedit {

// Leading blanks skipped, an optional sign, then decimal digits up to the first other character;
// no digits read as 0. Numbers beyond the int range saturate instead of overflowing.
int ReadInt(const std::string& text);

// "%i" of the value.
std::string FormatInt(int value);

// At least `minimum`, then at most `maximum` (no assertion when the two are crossed).
int ClampTo(int value, int minimum, int maximum);

// What the typing filter makes of `text`: an empty text becomes the maximum; otherwise only
// digits (and a minus sign in front) survive, and no character at a position from maxDigits on
// (one further when the text starts with a minus sign).
std::string FilterText(const std::string& text, int maxDigits, int maximum);

// A drag step from the last point's y to y with the field showing `text`: moved up by more than
// 3 pixels adds 4 (at most the maximum), down by more than 3 subtracts 4 (at least the minimum).
// No value when the move was too small; the caller then keeps its last point.
std::optional<int> DragStep(int lastY, int y, const std::string& text, int minimum, int maximum);

}  // namespace korva::dragedit
