/*
 * Builds the widgets and layouts every geometry page shares: one titled number field with its
 * arrows, and the row that sets the editor beside the fields with Reset and Save under them.
 */
#include "geometry/NumberGroup.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

#include "widgets/ControlName.h"
#include "widgets/DragEdit.h"
#include "widgets/UpDown.h"

namespace korva {

// The layouts are created without a parent, so the caller must add the returned row to a layout,
// which then owns them.
QHBoxLayout* EditorBesideFields(QWidget* editor, QVBoxLayout* column, QPushButton* reset,
                                QPushButton* save) {
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(reset);
    buttons->addWidget(save);
    column->addLayout(buttons);
    column->addStretch(1);

    auto* editorColumn = new QVBoxLayout;
    // The editor's top sits a little below the top of the first group box.
    editorColumn->addSpacing(4);
    editorColumn->addWidget(editor);
    editorColumn->addStretch(1);
    auto* row = new QHBoxLayout;
    row->addLayout(editorColumn);
    // Only the fields column has a stretch factor, so it takes all spare width and the editor
    // keeps its own width.
    row->addLayout(column, 1);
    return row;
}

NumberGroup MakeNumberGroup(QWidget* parent, const QString& title, const QString& name, int boxId,
                            int fieldId, int spinId) {
    NumberGroup g;
    g.box = new QGroupBox(title, parent);
    NameControl(g.box, name + QLatin1String("Box"), boxId);
    g.field = new CDragEdit(g.box);
    NameControl(g.field, name, fieldId);
    g.field->setAlignment(Qt::AlignCenter);
    g.field->setAccessibleName(title);
    g.field->SetFilter(true);
    g.field->SetMaxDigits(3);
    g.field->SetRange(-100, 100);
    g.field->SetValue(0);
    g.spin = new CUpDown(g.box);
    NameControl(g.spin, name + QLatin1String("Spin"), spinId);
    // The arrows are tied to the field as their buddy and get the field's own -100 .. 100 range.
    g.spin->SetBuddy(g.field);
    g.spin->SetRange(-100, 100);
    g.spin->SetAccessibleGroup(title);
    // The row is installed on the box, so the field and the arrows lie inside the titled frame.
    auto* row = new QHBoxLayout(g.box);
    row->setContentsMargins(6, 2, 6, 4);
    row->setSpacing(0);
    row->addWidget(g.field);
    row->addWidget(g.spin);
    return g;
}

}  // namespace korva
