#include "widgets/DragEdit.h"

#include <QFocusEvent>
#include <QMouseEvent>

#include "widgets/DragEditRules.h"

namespace korva {

CDragEdit::CDragEdit(QWidget* parent) : QLineEdit(parent) {
    connect(this, &QLineEdit::textChanged, this, &CDragEdit::OnTextChanged);
}

int CDragEdit::GetValue() const {
    return dragedit::ClampTo(dragedit::ReadInt(PlainText()), minimum_, maximum_);
}

void CDragEdit::SetValue(int value) {
    const std::string text = dragedit::FormatInt(dragedit::ClampTo(value, minimum_, maximum_));
    previous_ = text;
    SetOwnText(text);
}

void CDragEdit::SetRange(int minimum, int maximum) {
    minimum_ = minimum;
    maximum_ = maximum;
}

void CDragEdit::mousePressEvent(QMouseEvent* event) {
    // The toolkit's own press handling places the caret, so the whole number is selected after
    // it: typing then replaces the number, and the drag below starts from here.
    QLineEdit::mousePressEvent(event);
    if (event->button() != Qt::LeftButton) return;
    if (!text().isEmpty()) selectAll();
    last_ = event->position().toPoint();
    dragging_ = true;
}

void CDragEdit::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton) dragging_ = false;
    QLineEdit::mouseReleaseEvent(event);
}

void CDragEdit::mouseMoveEvent(QMouseEvent* event) {
    if (dragging_) {
        const QPoint at = event->position().toPoint();
        const auto value = dragedit::DragStep(last_.y(), at.y(), PlainText(), minimum_, maximum_);
        if (value) {
            SetOwnText(dragedit::FormatInt(*value));
            last_ = at;
        }
    }
    QLineEdit::mouseMoveEvent(event);
}

void CDragEdit::focusOutEvent(QFocusEvent* event) {
    QLineEdit::focusOutEvent(event);
    const QString final = QString::fromStdString(dragedit::FormatInt(GetValue()));
    if (final == text()) {
        // The toolkit reports no change for an unchanged text, but a number reached by
        // dragging has not been seen by the owner yet: this is where it learns of it.
        emit Changed();
        return;
    }
    setText(final);
}

void CDragEdit::OnTextChanged() {
    if (filterOn_) Filter();
    emit Changed();
}

void CDragEdit::Filter() {
    const std::string old = PlainText();
    if (old == previous_) return;
    const std::string filtered = dragedit::FilterText(old, maxDigits_, maximum_);
    previous_ = old.empty() ? filtered : old;
    SetOwnText(filtered);
    setCursorPosition(static_cast<int>(text().size()));
}

void CDragEdit::SetOwnText(const std::string& text) {
    const bool wasUpdating = updating;
    updating = true;
    setText(QString::fromStdString(text));
    updating = wasUpdating;
}

std::string CDragEdit::PlainText() const {
    // One byte per character, so the filter counts positions as the operator sees them;
    // anything outside ASCII is never a digit or a sign anyway.
    const QString shown = text();
    std::string plain;
    plain.reserve(static_cast<std::size_t>(shown.size()));
    for (QChar c : shown) plain += c.unicode() < 128 ? static_cast<char>(c.unicode()) : '?';
    return plain;
}

}  // namespace korva
