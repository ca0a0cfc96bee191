#pragma once
// One titled number field of a geometry page: the group box, the drag-adjust field and its
// up-down arrows, set up the same way on every page (digit filter, 3 digits, -100 .. 100).

#include <QString>

class QGroupBox;
class QWidget;

namespace korva {

class CDragEdit;
class CUpDown;

struct NumberGroup {
    QGroupBox* box = nullptr;
    CDragEdit* field = nullptr;
    CUpDown* spin = nullptr;
};

NumberGroup MakeNumberGroup(QWidget* parent, const QString& title, int boxId, int fieldId,
                            int spinId);

// Gives a widget its control number as object name and "controlId" property.
void SetControlId(QWidget* widget, int id);

}  // namespace korva
