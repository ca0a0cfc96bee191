// One drag step of a 300 x 300 window editor: the mouse move through the widget's event
// handling (geometry, clamps, values, description) and a full repaint into an image. A drag
// step must stay far below 2 ms so that the window never lags behind the pointer.
//   build/bench/korva-bench-window-editor

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QImage>
#include <QMouseEvent>
#include <QPainter>

#include "widgets/WindowEditor.h"

namespace {

using korva::CWindowEditor;

// Sends a move to (x, y) with the left button held, as the window system would.
void MoveTo(CWindowEditor& editor, int x, int y) {
    const QPointF local(x, y);
    QMouseEvent move(QEvent::MouseMove, local, editor.mapToGlobal(local), Qt::NoButton,
                     Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&editor, &move);
}

void PressAt(CWindowEditor& editor, int x, int y) {
    MoveTo(editor, x, y);
    const QPointF local(x, y);
    QMouseEvent press(QEvent::MouseButtonPress, local, editor.mapToGlobal(local), Qt::LeftButton,
                      Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&editor, &press);
}

// symmetric + picture: the Projection page's editor; otherwise the Scanfail page's.
void DragStep(benchmark::State& state, bool symmetric, bool picture) {
    CWindowEditor editor;
    editor.resize(300, 300);
    editor.SetValueRange(-100, symmetric ? -100 : 100, 100, symmetric ? 100 : -100);
    if (picture) editor.LoadBackground(CWindowEditor::FieldPicture());
    editor.Configure(6, false, symmetric, picture);
    editor.SetValues({-80, symmetric ? -80 : 80, 80, symmetric ? 80 : -80});
    QImage screen(300, 300, QImage::Format_RGB32);

    // Drag the left edge back and forth over 40 pixels, one pixel per step.
    const korva::PixelRect handle = editor.Geometry().HandleRect(3);
    const int x0 = (handle.left + handle.right) / 2, y = (handle.top + handle.bottom) / 2;
    PressAt(editor, x0, y);
    int offset = 0, direction = 1;
    for (auto _ : state) {
        offset += direction;
        if (offset == 40 || offset == 0) direction = -direction;
        MoveTo(editor, x0 + offset, y);
        QPainter painter(&screen);
        editor.Paint(painter);
    }
    benchmark::DoNotOptimize(screen.constBits());
    if (editor.Geometry().Window().left == editor.Geometry().Field().left)
        state.SkipWithError("the drag did not move the window");
}

void BM_DragStepProjection(benchmark::State& state) {
    DragStep(state, true, true);
}
void BM_DragStepBeamStopPicture(benchmark::State& state) {
    DragStep(state, false, true);
}
void BM_DragStepScanfail(benchmark::State& state) {
    DragStep(state, false, false);
}
BENCHMARK(BM_DragStepProjection)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_DragStepBeamStopPicture)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_DragStepScanfail)->Unit(benchmark::kMicrosecond);

}  // namespace
