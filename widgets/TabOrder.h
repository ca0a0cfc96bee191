#pragma once
// The keyboard's Tab order in reading order. Qt visits controls in the order they were made (a
// control handed to another window later goes to the end), which is seldom the order in which
// the operator reads a page; this puts it right.

#include <initializer_list>

class QWidget;

namespace korva {

// Chains the Tab stops within `parts` (each a control, or a widget holding several), part after
// part; within a part the stops keep their present order, and a stop already in an earlier part
// stays there. Null parts are skipped. All parts belong to one window.
void SetTabOrder(std::initializer_list<QWidget*> parts);

}  // namespace korva
