#pragma once
// One titled number field of a geometry page: the group box, the drag-adjust field and its
// up-down arrows, set up the same way on every page (digit filter, 3 digits, -100 .. 100).

#include <QString>

class QGroupBox;
class QHBoxLayout;
class QPushButton;
class QVBoxLayout;
class QWidget;

namespace korva {

class CDragEdit;
class CUpDown;

struct NumberGroup {
    QGroupBox* box = nullptr;
    CDragEdit* field = nullptr;
    CUpDown* spin = nullptr;
};

// `name` names the field ("beamStop.left"); the box and the arrows take it with "Box" and
// "Spin" after it.
NumberGroup MakeNumberGroup(QWidget* parent, const QString& title, const QString& name, int boxId,
                            int fieldId, int spinId);

// The body every geometry page shares: the editor on the left, a little below the top of the
// first group box, and on the right the page's number groups (already in `column`) with Reset
// and Save side by side under them.
QHBoxLayout* EditorBesideFields(QWidget* editor, QVBoxLayout* column, QPushButton* reset,
                                QPushButton* save);

}  // namespace korva
