#include "status/TickerGeometry.h"

#include <algorithm>

namespace korva {

bool TickerPassIsOver(int textWidth, int clientWidth, int scrollOffset) {
    return textWidth + clientWidth < scrollOffset;
}

TickerCopy TickerCopyFor(const QRect& client, int textWidth, int scrollOffset) {
    const QRect inner = client.adjusted(2, 2, -2, -2);
    const int cw = inner.width();
    const int entry = cw - scrollOffset;  // where the band's left edge has got to

    TickerCopy copy;
    copy.clip = QRect(QPoint(std::max(entry, inner.left()), inner.top()), inner.bottomRight());
    if (entry > 0) {
        // Still entering: the band's start stands inside the control.
        copy.target = QPoint(entry, client.top() + 2);
        copy.sourceX = 0;
        copy.width = cw;
    } else {
        // Leaving at the left: the part already scrolled past is cut off.
        copy.target = QPoint(client.left(), client.top() + 2);
        copy.sourceX = scrollOffset - cw;
        copy.width = textWidth;
    }
    return copy;
}

}  // namespace korva
