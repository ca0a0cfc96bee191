#pragma once
// The decoded fault state of the head's five parts. A set turns the hexadecimal fault words of an
// error answer ("?ERROR ... DI0012 ...") or an error output ("EO...") into per-part fault lists,
// remembers which faults have gone away since, and writes the summary text the ticker scrolls.

#include <array>
#include <cstdint>
#include <string>

namespace korva {

constexpr int kFaultCount = 9;   // faults per part, in table order
constexpr int kSourceCount = 5;  // parts of the head, in table order

struct FaultKind {
    std::uint32_t bit;
    const char* text;
};

struct SourceKind {
    const char* code;  // as it prefixes the fault word in a line, e.g. "DI"
    const char* name;  // as shown, e.g. "Diode:"
};

// The fixed tables: index i of an ErrorSource's entries is FaultTable()[i], index j of a set's
// sources is SourceTable()[j]. Bit 0x008 and the bits above 0x200 name no fault.
const std::array<FaultKind, kFaultCount>& FaultTable();
const std::array<SourceKind, kSourceCount>& SourceTable();

// Value of a fault word: hexadecimal digits only, most significant first. False (and `value`
// untouched) for an empty word, any other character, or more digits than 32 bits hold.
bool ParseFaultWord(const std::string& word, std::uint32_t& value);

// One fault of one part.
struct FaultEntry {
    std::uint32_t bit = 0;
    std::string text;
    bool active = false;   // the last word read for this part had the bit set
    bool cleared = false;  // was active and has gone away since, until it returns or is reset

    // Applies a fault word; true when the entry became (or stays) active. An empty, unreadable
    // or zero word changes nothing.
    bool Apply(const std::string& word);
    void Reset() { active = cleared = false; }
    // Shown in a description: active now, or gone away since.
    bool Listed() const { return active || cleared; }
};

// The description of one part: "Diode: no current, powermodule defective " and how many faults
// it lists.
struct SourceDescription {
    std::string text;
    int count = 0;
};

// One part of the head with its nine faults.
struct ErrorSource {
    std::string code;
    std::string name;
    std::array<FaultEntry, kFaultCount> entries;
    std::uint32_t activeColor = 0x000000;   // 0x00BBGGRR, for drawing active faults
    std::uint32_t clearedColor = 0xFFFFFF;  // 0x00BBGGRR, for faults that went away

    // Reads this part's fault word from a line; true when the code was found. A missing code
    // marks every active fault as gone away. With `updateOnly`, only entries already active or
    // cleared take the word.
    bool Read(const std::string& line, bool updateOnly);
    SourceDescription Describe() const;
    // At least one entry is active or cleared (what the ticker draws of this part).
    bool HasListed() const;
};

// Five parts plus the summary text. Copy state between sets with CopyFrom, which keeps the
// receiving set's update-only flag; plain assignment is therefore not offered.
class ErrorSet {
public:
    explicit ErrorSet(bool updateOnly = false);
    ErrorSet(const ErrorSet&) = default;
    ErrorSet& operator=(const ErrorSet&) = delete;

    // Reads a line into every part and rebuilds the summary from the parts whose code was found
    // (every part when `listAll`). False for an empty line, which changes nothing.
    bool Read(const std::string& line, bool listAll);
    // Clears every entry of every part; the summary stays.
    void Reset();
    std::string Summary() const { return summary_; }
    void CopyFrom(const ErrorSet& other);

    bool UpdateOnly() const { return updateOnly_; }
    const std::array<ErrorSource, kSourceCount>& Sources() const { return sources_; }
    // `index` in 0..kSourceCount-1, as in SourceTable().
    const ErrorSource& Source(int index) const { return sources_[index]; }
    // Mutable access, for owners that give the parts their drawing colours.
    ErrorSource& Source(int index) { return sources_[index]; }

private:
    std::array<ErrorSource, kSourceCount> sources_;
    std::string summary_;
    const bool updateOnly_;
};

}  // namespace korva
