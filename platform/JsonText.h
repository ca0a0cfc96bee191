#pragma once
// Text for JSON lines that other programs read (the audit trail, a broker's messages): a head's
// names and texts are 8-bit text in its code page, names given on the command line are UTF-8.

#include <string>

namespace korva {

// `text` as a JSON string with its quotes. Valid UTF-8 passes as it is; a byte that is not part
// of valid UTF-8 is read as Windows-1252, the head's code page (bytes that code page leaves
// undefined as the C1 control of the same number), so no byte is lost. Quotes, backslashes,
// C0 and C1 controls and DEL are escaped.
std::string JsonString(const std::string& text);

}  // namespace korva
