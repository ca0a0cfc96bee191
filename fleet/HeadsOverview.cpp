/*
 * Shows one tile per head that the model provides, laid out four to a row with faulty heads first,
 * and keeps those tiles current. Each head's change notice only records the head in changed_ and
 * starts a gathering clock. The gathered tiles are read again on the first event-loop sleep after
 * kRefreshMs, or by the timer at kRefreshLatestMs, and then Layout re-sorts the grid. Layout
 * places the tiles and sets the Tab order, and it also rewrites the status line. Add and Remove go
 * through the model, then Rebuild throws all tiles away and makes new ones.
 */
#include "fleet/HeadsOverview.h"

#include <QAbstractEventDispatcher>
#include <QCheckBox>
#include <QCloseEvent>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QShortcut>
#include <QVBoxLayout>
#include <algorithm>

#include "fleet/HeadTile.h"
#include "head/Head.h"
#include "platform/Ask.h"
#include "platform/DeviceText.h"
#include "widgets/ControlName.h"

namespace korva {

namespace {
// The name and link of a new head, from a small dialog.
bool AskNewHead(QWidget* parent, std::string& name, std::string& link) {
    // The dialog lives on the stack and owns its fields and buttons; exec() blocks until OK or
    // Cancel.
    QDialog dialog(parent);
    dialog.setObjectName(QStringLiteral("heads.addDialog"));
    dialog.setWindowTitle(QStringLiteral("Add head"));
    auto* form = new QFormLayout(&dialog);
    auto* nameField = new QLineEdit(&dialog);
    nameField->setObjectName(QStringLiteral("heads.addDialog.name"));
    nameField->setAccessibleName(QStringLiteral("Name"));
    auto* linkField = new QLineEdit(&dialog);
    linkField->setObjectName(QStringLiteral("heads.addDialog.link"));
    linkField->setAccessibleName(QStringLiteral("Link"));
    linkField->setPlaceholderText(QStringLiteral("COM1, /dev/ttyUSB0 or relay:192.168.1.31"));
    form->addRow(QStringLiteral("&Name:"), nameField);
    form->addRow(QStringLiteral("&Link:"), linkField);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dialog);
    form->addRow(buttons);
    QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    if (dialog.exec() != QDialog::Accepted) return false;
    // The name goes into the heads' 8-bit device text and the link into the local 8-bit encoding.
    // An empty name still returns true, and OnAdd treats it as cancelled.
    name = ToDeviceText(nameField->text().trimmed());
    link = linkField->text().trimmed().toLocal8Bit().toStdString();
    return true;
}
}  // namespace

CHeadsOverview::CHeadsOverview(HeadsModel& model, QWidget* parent)
    : QDialog(parent), model_(model), askHead_(AskNewHead) {
    setObjectName(QStringLiteral("heads"));
    setWindowTitle(QStringLiteral("Heads"));
    setSizeGripEnabled(true);

    faultsOnly_ = new QCheckBox(QStringLiteral("Only heads with &faults"), this);
    faultsOnly_->setObjectName(QStringLiteral("heads.faultsOnly"));
    connect(faultsOnly_, &QCheckBox::toggled, this, [this] { Layout(); });

    // Made without a parent: setWidget hands it to the scroll area.
    grid_ = new QWidget;
    grid_->setObjectName(QStringLiteral("heads.grid"));
    layout_ = new QGridLayout(grid_);
    layout_->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    scroll_ = new QScrollArea(this);
    scroll_->setObjectName(QStringLiteral("heads.view"));
    scroll_->setWidget(grid_);
    scroll_->setWidgetResizable(true);
    // Without this, Tab would stop on the scroll area between the check box and the first tile.
    scroll_->setFocusPolicy(Qt::NoFocus);

    add_ = new QPushButton(QStringLiteral("&Add head…"), this);
    add_->setObjectName(QStringLiteral("heads.add"));
    // Not auto-default, so pressing Enter in the dialog does not fall through to Add or Remove;
    // tiles take Enter themselves.
    add_->setAutoDefault(false);
    remove_ = new QPushButton(QStringLiteral("&Remove"), this);
    remove_->setObjectName(QStringLiteral("heads.remove"));
    remove_->setAutoDefault(false);
    connect(add_, &QPushButton::clicked, this, &CHeadsOverview::OnAdd);
    connect(remove_, &QPushButton::clicked, this, &CHeadsOverview::OnRemove);
    alarms_ = new QPushButton(QStringLiteral("Alar&ms…"), this);
    alarms_->setObjectName(QStringLiteral("heads.alarms"));
    alarms_->setAutoDefault(false);
    connect(alarms_, &QPushButton::clicked, this, [this] { model_.ShowAlarms(); });
    auto* alarmsKey = new QShortcut(QKeySequence(Qt::Key_F9), this);
    connect(alarmsKey, &QShortcut::activated, this, [this] { model_.ShowAlarms(); });
    status_ = new QLabel(this);
    status_->setObjectName(QStringLiteral("heads.status"));

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(add_);
    buttons->addWidget(remove_);
    buttons->addWidget(alarms_);
    buttons->addStretch(1);
    buttons->addWidget(status_);
    auto* main = new QVBoxLayout(this);
    main->addWidget(faultsOnly_);
    main->addWidget(scroll_, 1);
    main->addLayout(buttons);

    auto* quit = new QShortcut(QKeySequence(QStringLiteral("Ctrl+Q")), this);
    connect(quit, &QShortcut::activated, this, [this] { model_.QuitAll(); });

    // The single shot is only the latest deadline; the usual read comes from OnAboutToSleep.
    refresh_.setSingleShot(true);
    refresh_.setInterval(kRefreshLatestMs);
    connect(&refresh_, &QTimer::timeout, this, &CHeadsOverview::RefreshChanged);
    // aboutToBlock fires each time the event loop is about to wait, which the heads' polls make
    // frequent.
    if (auto* dispatcher = QAbstractEventDispatcher::instance(thread()))
        connect(dispatcher, &QAbstractEventDispatcher::aboutToBlock, this,
                &CHeadsOverview::OnAboutToSleep);
    // Rebuild runs last because Layout reads faultsOnly_ and status_, which must already exist.
    Rebuild();
}

CHeadsOverview::~CHeadsOverview() {
    // Unhooks every listener, so the heads cannot call ScheduleRefresh on a window that no longer
    // exists.
    ListenToHeads(false);
}

void CHeadsOverview::ListenToHeads(bool listen) {
    // Existing listeners are always dropped first, so calling this again never registers a head
    // twice.
    for (const auto& [head, id] : listening_) head->RemoveChangeListener(id);
    listening_.clear();
    if (!listen) return;
    for (Head* head : model_.Heads())
        listening_.emplace_back(head,
                                head->AddChangeListener([this, head] { ScheduleRefresh(head); }));
}

// Rebuild later removes every listener still in listening_. A head removed from the model must
// therefore lose its entry here first, while it still exists.
void CHeadsOverview::StopListening(Head& head) {
    for (auto it = listening_.begin(); it != listening_.end(); ++it)
        if (it->first == &head) {
            head.RemoveChangeListener(it->second);
            listening_.erase(it);
            return;
        }
}

void CHeadsOverview::Rebuild() {
    // The old tiles are about to go, and current_ would otherwise point at one of them.
    current_ = nullptr;
    // New tiles read their heads as they are made.
    changed_.clear();
    // The next change starts a fresh gathering period.
    changedSince_.invalidate();
    refresh_.stop();
    // The old tiles are deleted once control returns to the event loop, not at once.
    for (CHeadTile* tile : all_) tile->deleteLater();
    all_.clear();
    tiles_.clear();
    for (Head* head : model_.Heads()) {
        auto* tile = new CHeadTile(*head, grid_);
        tile->SetAlarmSource([this](const Head& shown) { return model_.ActiveAlarms(shown); });
        // The tile reads its head now; it stays hidden until Layout places it.
        tile->Refresh();
        tile->hide();
        connect(tile, &CHeadTile::opened, this, [this](Head* opened) { model_.OpenHead(*opened); });
        connect(tile, &CHeadTile::moveRequested, this,
                [this, tile](int dx, int dy) { Move(tile, dx, dy); });
        // Remember the focused tile, because pressing Remove moves the focus to the button.
        connect(tile, &CHeadTile::focused, this, [this, tile] { current_ = tile; });
        all_.push_back(tile);
    }
    ListenToHeads(true);
    Layout();
}

void CHeadsOverview::ScheduleRefresh(const Head* head) {
    if (std::find(changed_.begin(), changed_.end(), head) == changed_.end())
        changed_.push_back(head);
    // Only the first change of a batch starts the clock and the timer, so later ones do not push
    // the deadline back. Changes at 0 ms and at 900 ms are both read at the first sleep after 1000
    // ms, or at 1200 ms at the latest.
    if (changedSince_.isValid()) return;
    changedSince_.start();
    refresh_.start();
}

void CHeadsOverview::OnAboutToSleep() {
    if (changedSince_.isValid() && changedSince_.elapsed() >= kRefreshMs) RefreshChanged();
}

void CHeadsOverview::RefreshChanged() {
    // The sleep path can get here before the timer, which must not fire a second time.
    refresh_.stop();
    changedSince_.invalidate();
    // Only the changed heads' tiles are read, and each repaints only if something shown differs.
    for (CHeadTile* tile : all_)
        if (std::find(changed_.begin(), changed_.end(), &tile->ShownHead()) != changed_.end())
            tile->Refresh();
    changed_.clear();
    // A new or cleared fault can change the order, so the grid is checked again.
    Layout();
}

void CHeadsOverview::RefreshNow() {
    refresh_.stop();
    changedSince_.invalidate();
    changed_.clear();
    for (CHeadTile* tile : all_) tile->Refresh();
    Layout();
}

void CHeadsOverview::SetBrokerText(const QString& text) {
    // Skipping an unchanged text avoids a needless pass through Layout.
    if (text == brokerText_) return;
    brokerText_ = text;
    Layout();
}

void CHeadsOverview::Layout() {
    std::vector<const Head*> heads;
    for (CHeadTile* tile : all_) heads.push_back(&tile->ShownHead());
    const std::vector<const Head*> order = TileOrder(heads, faultsOnly_->isChecked());
    std::vector<CHeadTile*> shown;
    for (const Head* head : order)
        for (CHeadTile* tile : all_)
            if (&tile->ShownHead() == head) shown.push_back(tile);
    int faulty = 0;
    // Faults are counted over every head, not just those shown, so the line reads the same with
    // the filter on. Example: "5 heads, 2 with faults".
    for (const Head* head : heads) faulty += head->Status().HasFaults() ? 1 : 0;
    QString line = QStringLiteral("%1 heads, %2 with faults").arg(heads.size()).arg(faulty);
    if (!brokerText_.isEmpty()) line += QStringLiteral(" \u2014 ") + brokerText_;
    status_->setText(line);
    // The status line is always rewritten, but the grid is rebuilt only when the order or set of
    // tiles has changed.
    if (shown == tiles_) return;  // the same tiles in the same places
    // Wide enough for a row of tiles at first; the operator may size it afterwards.
    if (!sized_ && !all_.empty()) {
        sized_ = true;
        const QSize tile = all_.front()->sizeHint();
        // Example: 6 heads give 4 columns and min(2, (6 + 3) / 4) = 2 rows; 3 heads give 3 columns
        // and 1 row.
        const int columns = std::min<int>(kColumns, static_cast<int>(all_.size()));
        const int rows = std::min(2, (static_cast<int>(all_.size()) + kColumns - 1) / kColumns);
        scroll_->setMinimumSize(columns * (tile.width() + layout_->horizontalSpacing()) + 24,
                                rows * (tile.height() + layout_->verticalSpacing()) + 24);
    }
    tiles_ = std::move(shown);
    // Every tile is taken out and hidden, so tiles that the filter leaves out stay hidden.
    for (CHeadTile* tile : all_) {
        layout_->removeWidget(tile);
        tile->hide();
    }
    for (std::size_t i = 0; i < tiles_.size(); ++i) {
        // Row i / 4 and column i % 4: the sixth tile (i = 5) goes to row 1, column 1.
        layout_->addWidget(tiles_[i], static_cast<int>(i) / kColumns,
                           static_cast<int>(i) % kColumns);
        tiles_[i]->show();
    }
    // Tab goes through the tiles in reading order, then the buttons.
    QWidget* previous = faultsOnly_;
    // Chaining from the check box through the tiles to the buttons fixes the Tab order after each
    // reshuffle.
    for (CHeadTile* tile : tiles_) {
        setTabOrder(previous, tile);
        previous = tile;
    }
    setTabOrder(previous, add_);
    setTabOrder(add_, remove_);
    setTabOrder(remove_, alarms_);
}

void CHeadsOverview::Move(CHeadTile* from, int dx, int dy) {
    const auto it = std::find(tiles_.begin(), tiles_.end(), from);
    if (it == tiles_.end()) return;
    const int index = static_cast<int>(it - tiles_.begin());
    // Arrows move within the flat order, so Right from the end of a row goes to the start of the
    // next row (index 3 → 4). Up from the top row gives a negative index and is ignored.
    const int to = index + dx + dy * kColumns;
    if (to < 0 || to >= static_cast<int>(tiles_.size())) return;
    // The grid may be taller than the view, so the focused tile is scrolled into sight.
    tiles_[static_cast<std::size_t>(to)]->setFocus(Qt::OtherFocusReason);
    scroll_->ensureWidgetVisible(tiles_[static_cast<std::size_t>(to)]);
}

void CHeadsOverview::OnAdd() {
    std::string name;
    std::string link;
    // No asker, a cancelled dialog or an empty name all add nothing.
    if (!askHead_ || !askHead_(this, name, link) || name.empty()) return;
    // An empty string means the head was added; otherwise it holds the reason in device text.
    const std::string problem = model_.AddHead(name, link);
    if (!problem.empty()) {
        AskRequest request;
        request.parent = this;
        request.caption = QStringLiteral("Add head");
        request.text =
            QStringLiteral("The head could not be added: %1.").arg(FromDeviceText(problem));
        request.icon = AskIcon::Error;
        Ask(request);
        return;
    }
    Rebuild();
}

void CHeadsOverview::OnRemove() {
    // The tile that had the focus before the button took it.
    CHeadTile* tile = nullptr;
    // Takes the last tile that is either current_ or focused.
    for (CHeadTile* candidate : tiles_)
        if (candidate == current_ || candidate->hasFocus()) tile = candidate;
    if (!tile) return;
    AskRequest request;
    request.parent = this;
    request.caption = QStringLiteral("Remove head");
    request.text = QStringLiteral("Let the head \"%1\" go and remove it?")
                       .arg(FromDeviceText(tile->ShownHead().Name()));
    request.buttons = AskButtons::OkCancel;
    request.icon = AskIcon::Question;
    if (Ask(request) != AskAnswer::Ok) return;
    Head& head = tile->ShownHead();
    // This must come before RemoveHead so the head is unhooked while it still exists.
    StopListening(head);
    model_.RemoveHead(head);
    Rebuild();
}

void CHeadsOverview::reject() {
    // Escape does not end the program.
    if (!closeEnds_) QDialog::reject();
}

void CHeadsOverview::closeEvent(QCloseEvent* event) {
    if (!closeEnds_) {
        QDialog::closeEvent(event);
        return;
    }
    // The close is ignored, so the window stays open while QuitAll lets every head go and ends the
    // program.
    event->ignore();
    model_.QuitAll();
}

}  // namespace korva
