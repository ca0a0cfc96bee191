/*
 * Decodes fault words into per-part flags. Each ErrorSource finds its code in a line, parses the
 * hexadecimal digits after it and lets each of its nine FaultEntry records test its bit. ErrorSet
 * runs every part over the line and joins their descriptions into the summary. An entry remembers
 * a fault that went away as cleared until the fault returns or Reset is called.
 */
#include "errors/ErrorSet.h"

#include "link/SafeMid.h"

namespace korva {

const std::array<FaultKind, kFaultCount>& FaultTable() {
    static const std::array<FaultKind, kFaultCount> table = {{
        {0x001, "no function"},
        {0x002, "no current"},
        {0x004, "no voltage"},
        {0x010, "powermodule defective"},
        {0x020, "no control"},
        {0x040, "no ntc"},
        {0x080, "no modulation possible"},
        {0x100, "too cold"},
        {0x200, "too hot"},
    }};
    return table;
}

const std::array<SourceKind, kSourceCount>& SourceTable() {
    static const std::array<SourceKind, kSourceCount> table = {{
        {"DI", "Diode:"},
        {"TE", "TEC:"},
        {"NL", "NLO:"},
        {"HS", "Heatsink:"},
        {"RT", "RTC:"},
    }};
    return table;
}

bool ParseFaultWord(const std::string& word, std::uint32_t& value) {
    // Eight hexadecimal digits fill 32 bits, so the length check keeps result from overflowing.
    if (word.empty() || word.size() > 8) return false;
    std::uint32_t result = 0;
    for (const char c : word) {
        std::uint32_t digit = 0;
        if (c >= '0' && c <= '9') {
            digit = std::uint32_t(c - '0');
        } else if (c >= 'A' && c <= 'F') {
            digit = std::uint32_t(c - 'A' + 10);
        } else if (c >= 'a' && c <= 'f') {
            digit = std::uint32_t(c - 'a' + 10);
        } else {
            return false;
        }
        result = result * 16 + digit;
    }
    value = result;
    return true;
}

bool FaultEntry::Apply(const std::string& word) {
    std::uint32_t value = 0;
    // Zero is refused like an unreadable word, so such a word neither sets nor clears any fault.
    if (!ParseFaultWord(word, value) || value == 0) return false;
    if (value & bit) {
        active = true;
        cleared = false;
        return true;
    }
    // A fault already cleared stays cleared, one that was active becomes cleared, and one never
    // seen stays unlisted.
    if (!cleared) cleared = active;
    active = false;
    return false;
}

bool ErrorSource::Read(const std::string& line, bool updateOnly) {
    if (line.empty()) return false;
    const long at = Find(line, code);
    if (at < 0) {
        // The part is missing from this line: whatever it had active has gone away.
        for (FaultEntry& entry : entries) {
            if (!entry.cleared) entry.cleared = entry.active;
            entry.active = false;
        }
        return false;
    }
    const long codeLength = long(code.size());
    // With a two-letter code this takes four digits: in "?ERROR DI0012" the word is "0012", value
    // 0x12, which sets "no current" and "powermodule defective".
    const std::string word = SafeMid(line, at + codeLength, 6 - codeLength);
    for (FaultEntry& entry : entries) {
        // Under updateOnly a part never gains a fault it has not listed before; it only follows
        // faults already active or cleared.
        if (!updateOnly || entry.Listed()) entry.Apply(word);
    }
    return true;
}

SourceDescription ErrorSource::Describe() const {
    SourceDescription result{name, 0};
    for (const FaultEntry& entry : entries) {
        if (!entry.Listed()) continue;
        result.text += ' ';
        result.text += entry.text;
        result.text += ',';
        ++result.count;
    }
    // The final comma, or the name's colon when nothing is listed, becomes a space.
    if (!result.text.empty()) result.text.back() = ' ';
    return result;
}

bool ErrorSource::HasListed() const {
    for (const FaultEntry& entry : entries) {
        if (entry.Listed()) return true;
    }
    return false;
}

ErrorSet::ErrorSet(bool updateOnly) : updateOnly_(updateOnly) {
    for (int i = 0; i < kSourceCount; ++i) {
        ErrorSource& source = sources_[i];
        source.code = SourceTable()[i].code;
        source.name = SourceTable()[i].name;
        for (int k = 0; k < kFaultCount; ++k) {
            source.entries[k].bit = FaultTable()[k].bit;
            source.entries[k].text = FaultTable()[k].text;
        }
    }
}

bool ErrorSet::Read(const std::string& line, bool listAll) {
    if (line.empty()) return false;
    std::string summary;
    for (ErrorSource& source : sources_) {
        // source.Read comes first in the condition, so every part reads the line even when listAll
        // alone would decide.
        if (source.Read(line, updateOnly_) || listAll) {
            summary += source.Describe().text;
            // Each description already ends in a space, so parts end up three spaces apart and the
            // summary ends in spaces.
            summary += "  ";
        }
    }
    summary_ = summary;
    return true;
}

void ErrorSet::Reset() {
    for (ErrorSource& source : sources_) {
        for (FaultEntry& entry : source.entries) entry.Reset();
    }
}

void ErrorSet::CopyFrom(const ErrorSet& other) {
    if (&other == this) return;
    // updateOnly_ is const and stays the receiver's own; the copied parts bring their drawing
    // colours along.
    sources_ = other.sources_;
    summary_ = other.summary_;
}

}  // namespace korva
