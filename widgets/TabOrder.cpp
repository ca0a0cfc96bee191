#include "widgets/TabOrder.h"

#include <QWidget>
#include <algorithm>
#include <vector>

namespace korva {

namespace {

// The Tab stops that are `part` or lie within it, in their present order, leaving out those
// already taken.
void CollectStops(QWidget* part, std::vector<QWidget*>& stops) {
    QWidget* const window = part->window();
    QWidget* w = window;
    do {
        const bool inPart = w == part || part->isAncestorOf(w);
        if (inPart && (w->focusPolicy() & Qt::TabFocus) && !w->focusProxy() &&
            std::find(stops.begin(), stops.end(), w) == stops.end())
            stops.push_back(w);
        w = w->nextInFocusChain();
    } while (w && w != window);
}

}  // namespace

void SetTabOrder(std::initializer_list<QWidget*> parts) {
    std::vector<QWidget*> stops;
    for (QWidget* part : parts)
        if (part) CollectStops(part, stops);
    for (std::size_t i = 1; i < stops.size(); ++i) QWidget::setTabOrder(stops[i - 1], stops[i]);
}

}  // namespace korva
