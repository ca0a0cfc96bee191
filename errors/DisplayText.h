#pragma once
// Turns the 8-bit texts of the head and the link (Windows-1252) into what a list or label may
// show: Unicode, with control characters such as the carriage return of a sent line drawn as
// their visible symbols instead of breaking or garbling the line.

#include <QString>
#include <string>

namespace korva {

// Windows-1252 to Unicode; bytes the code page leaves undefined become U+FFFD.
QString FromWindows1252(const std::string& text);

// As FromWindows1252, with C0 controls and DEL written as "\r", "\n", "\t" or "\xNN", which
// every font can show.
QString ToDisplayText(const std::string& text);

}  // namespace korva
