#pragma once
// The one conversion between the head's 8-bit texts (Windows-1252) and what the widgets show:
// Unicode, optionally with control characters such as the carriage return of a sent line drawn
// as visible escapes instead of breaking or garbling the line.

#include <QString>
#include <string>

namespace korva {

// Windows-1252 to Unicode; bytes the code page leaves undefined become U+FFFD.
QString FromDeviceText(const std::string& text);

// Unicode to Windows-1252, for text typed by the operator that goes to the head; a character
// the code page cannot represent becomes '?'.
std::string ToDeviceText(const QString& text);

// As FromDeviceText, with C0 controls and DEL written as "\r", "\n", "\t" or "\xNN", which
// every font can show.
QString ToDisplayText(const std::string& text);

}  // namespace korva
