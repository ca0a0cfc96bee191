#include "app/MessagesDlg.h"

#include <QCheckBox>
#include <QClipboard>
#include <QFileDialog>
#include <QGroupBox>
#include <QGuiApplication>
#include <QListWidget>
#include <QPushButton>
#include <QResizeEvent>
#include <QSaveFile>
#include <algorithm>

#include "platform/Ask.h"
#include "platform/DeviceText.h"
#include "widgets/ControlName.h"
#include "widgets/TabOrder.h"

namespace korva {

namespace {
// The window as first laid out; the anchors are measured against this client area.
constexpr int kClientWidth = 420;
constexpr int kClientHeight = 300;
}  // namespace

CMessagesDlg::CMessagesDlg(HeadLog& log, QWidget* parent) : QDialog(parent), log_(log) {
    listener_ = log_.AddListener([this](const std::string& line) { OnLogLine(line); });
    NameControl(this, "messages", 131);
    setWindowTitle(QStringLiteral("Messages"));
    setSizeGripEnabled(true);
    resize(kClientWidth, kClientHeight);

    group_ = new QGroupBox(QStringLiteral("Messages"), this);
    NameControl(group_, "messages.group", 1007);
    group_->setGeometry(6, 4, 408, 256);

    // Created after the group box so it stays above it and keeps the mouse.
    list_ = new QListWidget(this);
    NameControl(list_, "messages.list", 1006);
    list_->setAccessibleName(QStringLiteral("Messages"));
    list_->setSelectionMode(QAbstractItemView::SingleSelection);
    list_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    // The link writes several lines a second; one-line items all have the same height, which
    // spares the list from laying out every text to find its size.
    list_->setUniformItemSizes(true);
    list_->setGeometry(14, 22, 392, 230);

    save_ = new QPushButton(QStringLiteral("Save…"), this);
    save_->setObjectName(QStringLiteral("messages.save"));
    save_->setGeometry(6, 268, 72, 24);

    copy_ = new QPushButton(QStringLiteral("Copy"), this);
    copy_->setObjectName(QStringLiteral("messages.copy"));
    copy_->setGeometry(338, 268, 76, 24);

    clear_ = new QPushButton(QStringLiteral("ClearList"), this);
    NameControl(clear_, "messages.clearList", 1008);
    clear_->setGeometry(84, 268, 80, 24);

    close_ = new QPushButton(QStringLiteral("Close"), this);
    NameControl(close_, "messages.close", 1);
    close_->setDefault(true);
    close_->setGeometry(170, 268, 80, 24);

    stopBox_ = new QCheckBox(QStringLiteral("Stop"), this);
    NameControl(stopBox_, "messages.stop", 1009);
    stopBox_->setGeometry(262, 270, 70, 20);

    // Tab from the list along the buttons, left to right as they stand.
    SetTabOrder({list_, save_, clear_, close_, stopBox_, copy_});

    connect(save_, &QPushButton::clicked, this, &CMessagesDlg::OnSave);
    connect(copy_, &QPushButton::clicked, this, &CMessagesDlg::OnCopy);
    connect(clear_, &QPushButton::clicked, this, &CMessagesDlg::OnClearList);
    // A modeless dialog only hides; the lines stay and go on being written.
    connect(close_, &QPushButton::clicked, this, &QDialog::accept);
    stopBox_->setChecked(log_.IsStopped());
    listStale_ = !log_.Lines().empty();
    connect(stopBox_, &QCheckBox::toggled, this,
            [this](bool checked) { log_.SetStopped(checked); });

    AddAnchor(list_, {0, 0}, {100, 100});
    AddAnchor(group_, {0, 0}, {100, 100});
    AddAnchor(close_, {50, 100}, kSameAnchor);
    AddAnchor(clear_, {50, 100}, kSameAnchor);
    AddAnchor(stopBox_, {50, 100}, kSameAnchor);
    AddAnchor(save_, {0, 100}, kSameAnchor);
    AddAnchor(copy_, {100, 100}, kSameAnchor);
}

void CMessagesDlg::AddAnchor(QWidget* control, AnchorPoint topLeft, AnchorPoint bottomRight) {
    const QRect g = control->geometry();
    const PixelRect rect{g.x(), g.y(), g.x() + g.width(), g.y() + g.height()};
    layout_.emplace_back(control,
                         MakeAnchor(rect, topLeft, bottomRight, kClientWidth, kClientHeight));
}

void CMessagesDlg::resizeEvent(QResizeEvent* event) {
    QDialog::resizeEvent(event);
    const int w = event->size().width();
    const int h = event->size().height();
    for (const auto& [control, item] : layout_) {
        const PixelRect r = PlaceAnchor(item, w, h);
        // Below the fixed margins the arithmetic inverts a control; show it collapsed instead.
        control->setGeometry(r.left, r.top, std::max(0, r.Width()), std::max(0, r.Height()));
    }
}

CMessagesDlg::~CMessagesDlg() {
    log_.RemoveListener(listener_);
}

void CMessagesDlg::OnLogLine(const std::string& line) {
    if (appendFile_.isOpen()) {
        const QByteArray bytes = ToDisplayText(line).toUtf8() + '\n';
        // Flushed at once: an unattended run may end by a pulled plug, and the last lines are
        // the ones that explain it.
        if (appendFile_.write(bytes) != bytes.size() || !appendFile_.flush()) {
            const QString reason = appendFile_.errorString();
            appendFile_.close();
            log_.Append("Log file: writing failed, no more lines go there: " +
                        ToDeviceText(reason));
        }
    }
    if (log_.IsStopped()) return;  // the log drops it too
    if (!isVisible()) {
        listStale_ = true;
        return;
    }
    while (list_->count() >= kMaxLines) delete list_->takeItem(0);
    AddItem(line);
}

void CMessagesDlg::AddItem(const std::string& line) {
    auto* item = new QListWidgetItem(ToDisplayText(line));
    list_->addItem(item);
    // The newest line is the selected one, so the list follows it.
    list_->setCurrentItem(item);
    if (list_->isVisible()) list_->scrollToItem(item);
}

void CMessagesDlg::RefillList() {
    list_->clear();
    for (const std::string& line : log_.Lines()) AddItem(line);
    listStale_ = false;
}

void CMessagesDlg::OnClearList() {
    log_.Clear();
    list_->clear();
    listStale_ = false;
}

void CMessagesDlg::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    if (listStale_) RefillList();
    if (QListWidgetItem* current = list_->currentItem()) list_->scrollToItem(current);
}

QStringList CMessagesDlg::Lines() const {
    QStringList lines;
    lines.reserve(static_cast<qsizetype>(log_.Lines().size()));
    for (const std::string& line : log_.Lines()) lines << FromDeviceText(line);
    return lines;
}

QString CMessagesDlg::ShownText() const {
    QString text;
    for (const std::string& line : log_.Lines()) text += ToDisplayText(line) + QLatin1Char('\n');
    return text;
}

bool CMessagesDlg::AppendToFile(const QString& path, QString* error) {
    appendFile_.close();
    appendFile_.setFileName(path);
    if (appendFile_.open(QIODevice::WriteOnly | QIODevice::Append)) return true;
    if (error) *error = appendFile_.errorString();
    return false;
}

void CMessagesDlg::OnSave() {
    const QString path = chooseSaveFile_ ? chooseSaveFile_(this)
                                         : QFileDialog::getSaveFileName(
                                               this, QStringLiteral("Save Messages"),
                                               QStringLiteral("korva-messages.txt"),
                                               QStringLiteral("Text files (*.txt);;All files (*)"));
    if (path.isEmpty()) return;
    // Written beside the target and renamed over it at the end, so a failed save never leaves
    // half a file where a good one was.
    QSaveFile file(path);
    const QByteArray bytes = ShownText().toUtf8();
    if (file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size() && file.commit())
        return;
    AskRequest request;
    request.parent = this;
    request.caption = QStringLiteral("Messages");
    request.text = QStringLiteral("The messages could not be saved to \"%1\": %2")
                       .arg(path, file.errorString());
    request.icon = AskIcon::Error;
    Ask(request);
}

void CMessagesDlg::OnCopy() {
    QGuiApplication::clipboard()->setText(ShownText());
}

}  // namespace korva
