#pragma once
// Shared steps of the geometry page tests: typing into a field, dragging an editor with real
// mouse events, and taking what a page queued on its (real) request.

#include <QApplication>
#include <QTest>
#include <string>
#include <vector>

#include "link/Request.h"
#include "widgets/DragEdit.h"
#include "widgets/WindowEditor.h"

namespace korva::testing {

// The commands queued on the request since the last call, in order; the queue is emptied as
// the link would empty it. Coalescing still applies between two calls.
inline std::vector<std::string> TakeQueued(CRequest& request) {
    QCoreApplication::processEvents();
    std::vector<std::string> commands;
    for (const auto& entry : request.OwnQueue().Snapshot()) commands.push_back(entry->text);
    request.ClearQueue();
    return commands;
}

// The command words alone ("!BLL 191" -> "!BLL"), for keys whose exact numbers depend on the
// editor's pixels.
inline std::vector<std::string> Words(const std::vector<std::string>& commands) {
    std::vector<std::string> words;
    for (const std::string& command : commands)
        words.push_back(command.substr(0, command.find(' ')));
    return words;
}

// Replaces the field's text by typing, then leaves it, as an operator would.
inline void TypeInto(CDragEdit* field, const QString& keys) {
    field->setFocus();
    field->selectAll();
    QTest::keyClicks(field, keys);
    QCoreApplication::processEvents();
}

// Presses the left button at `from` and moves by each step; after each step the queued
// change is handled and `afterStep` looks at what it caused.
template <typename AfterStep>
void DragEditor(CWindowEditor* editor, QPoint from, std::initializer_list<QPoint> steps,
                AfterStep afterStep) {
    QTest::mouseMove(editor, from);
    QTest::mousePress(editor, Qt::LeftButton, {}, from);
    QPoint at = from;
    for (QPoint step : steps) {
        at += step;
        QTest::mouseMove(editor, at);
        QCoreApplication::processEvents();
        afterStep();
    }
    QTest::mouseRelease(editor, Qt::LeftButton, {}, at);
}

// The centre of an editor handle in its own pixels.
inline QPoint HandleCentre(const CWindowEditor* editor, int handle) {
    const PixelRect r = editor->Geometry().HandleRect(handle);
    return QPoint((r.left + r.right) / 2, (r.top + r.bottom) / 2);
}

}  // namespace korva::testing
