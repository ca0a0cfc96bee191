#pragma once
// The terminal's output font: a face whose characters are all equally wide, so that columns of
// the head's replies line up. Judged by the glyphs' advances, not by the font's spacing flag,
// which some monospaced fonts do not carry (Noto Sans Mono says it is proportional).

#include <QFont>

namespace korva {

// True when the characters that matter in protocol text ("i", "W", digits, punctuation, the
// space) all advance by the same width in `font`.
bool HasEqualAdvances(const QFont& font);

// `preferred` at `points` when its characters are equally wide, else the first installed face
// that is (the desktop's monospace alias, "Courier New" and its metric twins, then any family),
// else `preferred` as it stands.
QFont TerminalFont(const QFont& preferred, int points);

}  // namespace korva
