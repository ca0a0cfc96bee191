/*
 * Picks the terminal font by measuring glyph advances. It tries the preferred font at the asked
 * size, then two typewriter-hinted families, then every installed family, each at the same size.
 * It takes the first one for which HasEqualAdvances holds for the font that matching actually
 * produces.
 */
#include "terminal/TerminalFont.h"

#include <QFontDatabase>
#include <QFontMetricsF>
#include <QStringList>
#include <cmath>

namespace korva {

namespace {

QFont AtSize(QFont font, int points) {
    font.setPointSize(points);
    return font;
}

QFont Family(const QString& family, QFont::StyleHint hint) {
    QFont font(family);
    font.setStyleHint(hint);
    return font;
}

}  // namespace

bool HasEqualAdvances(const QFont& font) {
    const QFontMetricsF metrics(font);
    const QString probe = QStringLiteral("iWlM0.:_ ?!");
    const qreal first = metrics.horizontalAdvance(probe.at(0));
    // Without this check, a font whose probe glyphs all measure zero would count as equally wide.
    if (first <= 0) return false;
    for (const QChar c : probe)
        if (std::abs(metrics.horizontalAdvance(c) - first) > 0.01) return false;
    return true;
}

QFont TerminalFont(const QFont& preferred, int points) {
    QFont wanted = AtSize(preferred, points);
    if (HasEqualAdvances(wanted)) return wanted;
    // Font matching substitutes freely, so every candidate is judged by what it turns into.
    for (const QFont& candidate : {Family(QStringLiteral("monospace"), QFont::TypeWriter),
                                   Family(QStringLiteral("Courier New"), QFont::TypeWriter)}) {
        const QFont sized = AtSize(candidate, points);
        if (HasEqualAdvances(sized)) return sized;
    }
    const QStringList families = QFontDatabase::families();
    for (const QString& family : families) {
        const QFont sized = AtSize(Family(family, QFont::AnyStyle), points);
        if (HasEqualAdvances(sized)) return sized;
    }
    // No installed face qualifies, so the preferred font at the asked size is kept.
    return wanted;
}

}  // namespace korva
