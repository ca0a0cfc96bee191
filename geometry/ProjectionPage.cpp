#include "geometry/ProjectionPage.h"
#include "platform/Queued.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

#include "geometry/GeometryUnits.h"
#include "geometry/NumberGroup.h"
#include "geometry/WindowReply.h"
#include "geometry/WindowRequests.h"
#include "widgets/Colors.h"
#include "widgets/ControlName.h"
#include "widgets/DragEdit.h"
#include "widgets/DragEditRules.h"
#include "widgets/UpDown.h"
#include "widgets/WindowEditor.h"

namespace korva {
namespace {

constexpr int kEditorSide = 232;
constexpr int kEditorMargin = 6;

QString DescribeGains(const EdgeValues& v) {
    return QStringLiteral("X %1, Y %2").arg(v[2]).arg(v[3]);
}

}  // namespace

CProjectionPage::CProjectionPage(QWidget* parent) : QWidget(parent) {
    NameControl(this, "projection", 106);
    auto* frame = new QGroupBox(QStringLiteral("Projektion"), this);
    NameControl(frame, "projection.frame", 1195);

    editor_ = new CWindowEditor(frame);
    NameControl(editor_, "projection.editor", 114);
    editor_->setAccessibleName(QStringLiteral("Projektion"));
    editor_->setFixedSize(kEditorSide, kEditorSide);
    editor_->SetChangeHandler(Queued(this, [this] { OnEditorChanged(); }));
    editor_->SetDescriber(DescribeGains);
    // Gains (X, Y) are the window (-X, -Y, X, Y): centred, and inverted for a negative gain.
    editor_->SetValueRange(-100, -100, 100, 100);
    editor_->LoadBackground(CWindowEditor::FieldPicture());
    editor_->SetColors(colors::ButtonFace(), QColor(10, 180, 180), Qt::black, Qt::white);
    editor_->Configure(kEditorMargin, false, true, true);

    const NumberGroup x = MakeNumberGroup(frame, QStringLiteral("X"),
                                          QStringLiteral("projection.x"), 1193, 1017, 1020);
    const NumberGroup y = MakeNumberGroup(frame, QStringLiteral("Y"),
                                          QStringLiteral("projection.y"), 1194, 1018, 1021);
    xField_ = x.field;
    xSpin_ = x.spin;
    yField_ = y.field;
    ySpin_ = y.spin;
    reset_ = new QPushButton(QStringLiteral("Reset"), frame);
    NameControl(reset_, "projection.reset", 1007);
    save_ = new QPushButton(QStringLiteral("Save"), frame);
    NameControl(save_, "projection.save", 1006);

    auto* column = new QVBoxLayout;
    column->addWidget(x.box);
    column->addWidget(y.box);
    auto* frameLayout = new QVBoxLayout(frame);
    frameLayout->addLayout(EditorBesideFields(editor_, column, reset_, save_));
    auto* page = new QVBoxLayout(this);
    page->addWidget(frame);

    connect(xField_, &CDragEdit::Changed, this, [this] { OnFieldChanged(true); });
    connect(yField_, &CDragEdit::Changed, this, [this] { OnFieldChanged(false); });
    connect(reset_, &QPushButton::clicked, this, &CProjectionPage::OnReset);
    connect(save_, &QPushButton::clicked, this, [this] { Send("!GAINS", "!GAINS"); });
}

CProjectionPage::~CProjectionPage() {
    // Closing the window moves the focus out of a field, which would run the change handling
    // on a page that is half destroyed.
    xField_->disconnect(this);
    yField_->disconnect(this);
}

void CProjectionPage::OnFieldChanged(bool x) {
    CDragEdit* field = x ? xField_ : yField_;
    int& last = x ? lastX_ : lastY_;
    if (field->updating) return;
    const int value = field->GetValue();
    if (value == last) return;
    // A number typed beyond the range is shown until the field is left, but not sent.
    const int typed = dragedit::ReadInt(field->text().toStdString());
    if (typed < -100 || typed > 100) return;
    last = value;
    SendGain(x, value, 3);
    RefreshEditor();
}

void CProjectionPage::OnEditorChanged() {
    const EdgeValues v = editor_->Values();
    const std::pair<bool, int> axes[] = {{true, v[2]}, {false, v[3]}};
    for (const auto& [x, value] : axes) {
        CDragEdit* field = x ? xField_ : yField_;
        if (value == field->GetValue()) continue;
        field->SetValue(value);
        (x ? lastX_ : lastY_) = value;
        SendGain(x, value, 2);
    }
}

void CProjectionPage::OnReply(const std::string& text) {
    if (!request_) return;
    const std::vector<int> values = geometry::ReadGainReply(text);
    for (std::size_t i = 0; i < values.size(); ++i) {
        const bool x = i == 0;
        const int percent = geometry::GainToPercent(values[i]);
        (x ? lastX_ : lastY_) = percent;
        // The arrows write the number into the field; its change handling finds it equal to
        // the last value and sends nothing back.
        (x ? xSpin_ : ySpin_)->SetPos(percent);
    }
    RefreshEditor();
}

void CProjectionPage::OnReset() {
    xSpin_->SetPos(100);
    ySpin_->SetPos(100);
    OnFieldChanged(true);
    OnFieldChanged(false);
}

void CProjectionPage::RefreshEditor() {
    const int x = xField_->GetValue(), y = yField_->GetValue();
    editor_->SetValues({-x, -y, x, y});
}

void CProjectionPage::SendGain(bool x, int percent, int width) {
    const std::string word = x ? "!GAINX" : "!GAINY";
    Send(word + ' ' + geometry::GainDeviceText(percent, width), word);
}

void CProjectionPage::Send(const std::string& command, const std::string& word) {
    // The command word is both the coalescing key and what the acknowledgement must contain.
    if (request_) request_->OperatorSend("geometry", command, word, word);
}

}  // namespace korva
