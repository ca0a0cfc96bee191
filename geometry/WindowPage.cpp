/*
 * Builds a geometry window page from its WindowPageKind and keeps the four edge fields, the window
 * editor and the head in step. Field changes reach SendEdge through OnFieldChanged, and editor
 * changes through OnEditorChanged. SendEdge converts the percent with the kind's toDevice and
 * sends it through request_. Replies come back through OnReply. last_ holds, per edge, the last
 * value sent or read back. A field whose value equals it sends nothing, so a reply is not sent
 * back to the head.
 */
#include "geometry/WindowPage.h"
#include "platform/Queued.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "geometry/NumberGroup.h"
#include "geometry/WindowReply.h"
#include "geometry/WindowRequests.h"
#include "widgets/Colors.h"
#include "widgets/ControlName.h"
#include "widgets/DragEdit.h"
#include "widgets/UpDown.h"
#include "widgets/WindowEditor.h"

namespace korva {
namespace {

constexpr int kEditorSide = 232;
constexpr int kEditorMargin = 6;
// These arrays are indexed by the Edge's number, because the loop below casts its index to Edge.
// Their order must match the kind's id and command arrays.
const char* const kTitles[] = {"Left", "Right", "Upper", "Lower"};
const char* const kEdgeNames[] = {"left", "right", "upper", "lower"};
// The order in which the head's answer lists the edges.
constexpr Edge kReplyOrder[] = {Edge::Left, Edge::Right, Edge::Lower, Edge::Upper};

// "beamStop.reset"
QString ControlName(const WindowPageKind& kind, const char* control) {
    return QString::fromLatin1(kind.name) + QLatin1Char('.') + QLatin1String(control);
}

}  // namespace

CWindowPage::CWindowPage(const WindowPageKind& kind, QWidget* parent)
    : QWidget(parent), kind_(kind) {
    NameControl(this, kind.name, kind.pageId);
    auto* frame = new QGroupBox(QString::fromLatin1(kind.frameTitle), this);
    NameControl(frame, ControlName(kind, "frame"), kind.frameId);

    editor_ = new CWindowEditor(frame);
    NameControl(editor_, ControlName(kind, "editor"), kind.editorId);
    editor_->setAccessibleName(QString::fromLatin1(kind.frameTitle));
    // A fixed square: the editor's pixel field is laid out once, for this size.
    editor_->setFixedSize(kEditorSide, kEditorSide);
    editor_->SetChangeHandler(Queued(this, [this] { OnEditorChanged(); }));
    // Editor values come as (left, upper, right, lower), so the full window is Left -100, Upper
    // 100, Right 100, Lower -100.
    editor_->SetValueRange(-100, 100, 100, -100);
    if (kind.showBitmap) editor_->LoadBackground(CWindowEditor::FieldPicture());
    editor_->SetColors(colors::ButtonFace(), QColor(10, 180, 180), Qt::black, Qt::white);
    editor_->Configure(kEditorMargin, kind.keepOrder, false, kind.showBitmap);

    auto* column = new QVBoxLayout;
    // Group i belongs to Edge i, which lets each field's change handler know its edge.
    for (std::size_t i = 0; i < 4; ++i) {
        const NumberGroup g = MakeNumberGroup(frame, QString::fromLatin1(kTitles[i]),
                                              ControlName(kind, kEdgeNames[i]), kind.boxIds[i],
                                              kind.fieldIds[i], kind.spinIds[i]);
        fields_[i] = g.field;
        spins_[i] = g.spin;
        column->addWidget(g.box);
        const Edge edge = static_cast<Edge>(i);
        connect(g.field, &CDragEdit::Changed, this, [this, edge] { OnFieldChanged(edge); });
    }
    reset_ = new QPushButton(QStringLiteral("Reset"), frame);
    NameControl(reset_, ControlName(kind, "reset"), kind.resetId);
    save_ = new QPushButton(QStringLiteral("Save"), frame);
    NameControl(save_, ControlName(kind, "save"), kind.saveId);
    auto* frameLayout = new QVBoxLayout(frame);
    frameLayout->addLayout(EditorBesideFields(editor_, column, reset_, save_));
    auto* textLine = new QLabel(frame);
    NameControl(textLine, ControlName(kind, "textLine"), kind.textLineId);
    frameLayout->addWidget(textLine);
    auto* page = new QVBoxLayout(this);
    page->addWidget(frame);

    connect(reset_, &QPushButton::clicked, this, &CWindowPage::OnReset);
    // Save sends the kind's save command, using the same text as its key.
    connect(save_, &QPushButton::clicked, this,
            [this] { Send(kind_.saveCommand, kind_.saveCommand); });
}

CWindowPage::~CWindowPage() {
    // Closing the window moves the focus out of a field, which would run the change handling
    // on a page that is half destroyed.
    for (CDragEdit* field : fields_) field->disconnect(this);
}

void CWindowPage::OnFieldChanged(Edge edge) {
    CDragEdit* field = Field(edge);
    // Nothing happens while the field's updating flag is set, or when the value equals last_, as
    // it does after a reply or an editor move has stored it.
    if (field->updating) return;
    int value = field->GetValue();
    if (value == last_[Index(edge)]) return;
    if (kind_.keepOrder) {
        // Left may not pass Right, nor Lower pass Upper: the changed edge stops at its partner.
        const int left = Field(Edge::Left)->GetValue(), right = Field(Edge::Right)->GetValue();
        const int upper = Field(Edge::Upper)->GetValue(), lower = Field(Edge::Lower)->GetValue();
        // Example with keepOrder: Right is at 20 and Left is typed as 50. Then right < left, so
        // Left is set back to 20 and 20 is sent.
        const bool passed =
            (edge == Edge::Left || edge == Edge::Right) ? right < left : upper < lower;
        if (passed) {
            const Edge partner = edge == Edge::Left    ? Edge::Right
                                 : edge == Edge::Right ? Edge::Left
                                 : edge == Edge::Upper ? Edge::Lower
                                                       : Edge::Upper;
            value = Field(partner)->GetValue();
            field->SetValue(value);
        }
    }
    SendEdge(edge, value);
    RefreshEditor();
    // last_ takes the value actually sent, which is the clamped one when the edge stopped at its
    // partner.
    last_[Index(edge)] = value;
}

// The editor reports (left, upper, right, lower). Only edges that differ from their field are
// written, recorded in last_ and sent. The editor is not refreshed, since it already shows them.
void CWindowPage::OnEditorChanged() {
    const EdgeValues v = editor_->Values();
    const std::pair<Edge, int> edges[] = {
        {Edge::Left, v[0]}, {Edge::Upper, v[1]}, {Edge::Right, v[2]}, {Edge::Lower, v[3]}};
    for (const auto& [edge, value] : edges) {
        if (value == Field(edge)->GetValue()) continue;
        Field(edge)->SetValue(value);
        last_[Index(edge)] = value;
        SendEdge(edge, value);
    }
}

void CWindowPage::OnReply(const std::string& text) {
    if (!request_) return;
    const std::vector<int> values = geometry::ReadWindowReply(text, kind_.query);
    // Values arrive in kReplyOrder and are converted with the kind's toPercent before they reach
    // the arrows.
    for (std::size_t i = 0; i < values.size(); ++i) {
        const Edge edge = kReplyOrder[i];
        const int percent = kind_.toPercent(values[i]);
        last_[Index(edge)] = percent;
        // The arrows write the number into the field, whose change handling then finds it
        // equal to the last value and sends nothing back.
        Spin(edge)->SetPos(percent);
    }
    RefreshEditor();
}

void CWindowPage::OnReset() {
    // All four fields are set before any handler runs, so the order check sees the full window and
    // clamps nothing. Each edge that differs from last_ is then sent.
    Field(Edge::Left)->SetValue(-100);
    Field(Edge::Upper)->SetValue(100);
    Field(Edge::Right)->SetValue(100);
    Field(Edge::Lower)->SetValue(-100);
    for (Edge edge : {Edge::Left, Edge::Right, Edge::Upper, Edge::Lower}) OnFieldChanged(edge);
}

void CWindowPage::RefreshEditor() {
    // This is the same (left, upper, right, lower) order as the editor's values.
    editor_->SetValues({Field(Edge::Left)->GetValue(), Field(Edge::Upper)->GetValue(),
                        Field(Edge::Right)->GetValue(), Field(Edge::Lower)->GetValue()});
}

void CWindowPage::SendEdge(Edge edge, int percent) {
    const std::string word = kind_.commands[Index(edge)];
    // A Beam Stop edge at 0 % goes out as its command word followed by 127.
    Send(word + ' ' + std::to_string(kind_.toDevice(percent)), word);
}

void CWindowPage::Send(const std::string& command, const std::string& word) {
    // The command word is both the coalescing key (a newer value replaces one still waiting)
    // and what the head's acknowledgement must contain.
    if (request_) request_->OperatorSend("geometry", command, word, word);
}

}  // namespace korva
