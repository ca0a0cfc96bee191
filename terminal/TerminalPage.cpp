/*
 * Builds the terminal page from an output list fed through CTerminalOutput, with the page as its
 * sink, and an editable command box backed by CCommandHistory. An event filter on the box, its
 * line edit and the list turns Enter into OnEnter. OnEnter records the text in the history and the
 * box alike and starts a single-shot timer; OnSenderTick then hands the remembered command to the
 * session's sender. Up and Down in the box step through the history, whose indexes the box's items
 * share.
 */
#include "terminal/TerminalPage.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QFontDatabase>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QVBoxLayout>

#include "platform/DeviceText.h"
#include "terminal/TerminalFont.h"
#include "widgets/ControlName.h"

namespace korva {

namespace {
constexpr int kFontPoints = 9;

bool IsEnter(const QKeyEvent* key) {
    return key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter;
}
}  // namespace

CTerminalPage::CTerminalPage(QWidget* parent) : QWidget(parent) {
    NameControl(this, "terminal", 170);
    output_.SetSink(this);

    auto* outputGroup = new QGroupBox(QStringLiteral("Terminal"), this);
    NameControl(outputGroup, "terminal.outputGroup", 1046);
    list_ = new QListWidget(outputGroup);
    NameControl(list_, "terminal.output", 1044);
    list_->setAccessibleName(QStringLiteral("Terminal"));
    // The system fixed font is only the first choice; TerminalFont falls back to any face with
    // equal advances.
    list_->setFont(TerminalFont(QFontDatabase::systemFont(QFontDatabase::FixedFont), kFontPoints));
    // Long lines scroll sideways instead of wrapping or being cut off.
    list_->setWordWrap(false);
    list_->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    list_->setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    list_->setSelectionMode(QAbstractItemView::ExtendedSelection);

    copyAction_ = new QAction(QStringLiteral("Copy"), list_);
    copyAction_->setShortcut(QKeySequence::Copy);
    // The Copy shortcut works only while the list has focus; the context menu offers Copy as well.
    copyAction_->setShortcutContext(Qt::WidgetShortcut);
    list_->addAction(copyAction_);
    list_->setContextMenuPolicy(Qt::ActionsContextMenu);
    connect(copyAction_, &QAction::triggered, this, &CTerminalPage::CopySelection);

    auto* outputLayout = new QVBoxLayout(outputGroup);
    outputLayout->addWidget(list_);

    auto* commandGroup = new QGroupBox(QStringLiteral("Command"), this);
    commandBox_ = new QComboBox(commandGroup);
    NameControl(commandBox_, "terminal.command", 1045);
    commandBox_->setAccessibleName(QStringLiteral("Command"));
    commandBox_->setEditable(true);
    // The history is kept in order by us; the box must neither add nor complete on its own (an
    // inline completion would turn "?ST" into "?STAT" before it is sent).
    commandBox_->setInsertPolicy(QComboBox::NoInsert);
    commandBox_->setCompleter(nullptr);
    commandBox_->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    auto* commandLayout = new QVBoxLayout(commandGroup);
    commandLayout->addWidget(commandBox_);

    auto* page = new QVBoxLayout(this);
    // The output group takes all spare height.
    page->addWidget(outputGroup, 1);
    page->addWidget(commandGroup);

    // Enter anywhere on the page sends the command box's text.
    for (QObject* watched :
         {static_cast<QObject*>(commandBox_), static_cast<QObject*>(commandBox_->lineEdit()),
          static_cast<QObject*>(list_)})
        watched->installEventFilter(this);

    sender_.setSingleShot(true);
    connect(&sender_, &QTimer::timeout, this, &CTerminalPage::OnSenderTick);
}

CTerminalPage::~CTerminalPage() {
    sender_.stop();
    // The sink is cleared so that no later change in output_ calls into the page being destroyed.
    output_.SetSink(nullptr);
}

void CTerminalPage::SetConnected(bool connected) {
    connected_ = connected;
    // A command still waiting out its delay is dropped when the line closes.
    if (!connected) sender_.stop();
}

void CTerminalPage::ShowLine(const std::string& line) {
    // Whole lines, each listed with its end, so that the next one is not glued onto it.
    output_.AddOutput(line + '\n');
}

void CTerminalPage::OnEnter() {
    command_ = ToDeviceText(commandBox_->currentText());
    if (connected_) sender_.start(kSenderDelayMs);
    // The history grows whether or not the line is open.
    const int at = history_.Record(command_);
    // Box items are inserted at the history's own index, so both lists keep the same order and
    // StepHistory can use one index for both.
    if (at >= 0) commandBox_->insertItem(at, FromDeviceText(command_));
}

void CTerminalPage::OnSenderTick() {
    // The text sent is the one taken at Enter, not whatever the box holds now.
    if (connected_ && send_) send_(command_);
    commandBox_->setEnabled(true);
    commandBox_->setFocus();
    // The sent text stays, selected: typing the next command replaces it instead of being
    // glued onto it, and Enter alone sends it again.
    commandBox_->lineEdit()->selectAll();
}

void CTerminalPage::StepHistory(int direction) {
    const int index = history_.Step(ToDeviceText(commandBox_->currentText()), direction);
    if (index < 0) return;
    commandBox_->setCurrentIndex(index);
    // The line edit is given the item's text so that the next step starts from it.
    commandBox_->setEditText(commandBox_->itemText(index));
}

void CTerminalPage::CopySelection() {
    QStringList lines;
    for (int row = 0; row < list_->count(); ++row)
        if (list_->item(row)->isSelected()) lines << list_->item(row)->text();
    if (lines.isEmpty()) return;
    QApplication::clipboard()->setText(lines.join(QLatin1Char('\n')));
}

bool CTerminalPage::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        if (IsEnter(key)) {
            OnEnter();
            // Enter is consumed so that the box and the list do not act on it as well.
            return true;
        }
        const bool inCommandBox = watched == commandBox_ || watched == commandBox_->lineEdit();
        // Up and Down pressed with a modifier, or pressed in the list, keep their usual meaning.
        if (inCommandBox && key->modifiers() == Qt::NoModifier &&
            (key->key() == Qt::Key_Up || key->key() == Qt::Key_Down)) {
            StepHistory(key->key() == Qt::Key_Up ? -1 : 1);
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

// ---- the list widget mirrors the output ----

void CTerminalPage::RemoveFirstItem() {
    // takeItem hands the item over without deleting it, so it is deleted here.
    delete list_->takeItem(0);
}

void CTerminalPage::RemoveLastItem() {
    delete list_->takeItem(list_->count() - 1);
}

void CTerminalPage::AppendItem(const std::string& text) {
    list_->addItem(ToDisplayText(text));
}

void CTerminalPage::SelectLastItem() {
    QListWidgetItem* last = list_->item(list_->count() - 1);
    // An empty list has no item at count minus one.
    if (!last) return;
    list_->setCurrentItem(last);
    list_->scrollToItem(last);
}

}  // namespace korva
