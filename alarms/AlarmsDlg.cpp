/*
 * Shows the alarm book as a table that is rebuilt whenever the book notifies its listener. The
 * constructor builds the table and buttons, registers Reload as a book listener and loads once;
 * the destructor removes that listener again. Every cell carries its alarm's id under
 * Qt::UserRole. SelectedIds reads these ids back, so Acknowledge and "Alarm limits…" act on alarm
 * ids rather than on row positions. Reload uses the same ids to restore the selection and the
 * current row after all rows are rewritten in the book's showing order.
 */
#include "alarms/AlarmsDlg.h"

#include <QDateTime>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>
#include <algorithm>
#include <set>

#include "alarms/AlarmBook.h"
#include "platform/DeviceText.h"

namespace korva {

namespace {
enum Column { kTime, kHead, kText, kState, kColumns };

// The time point is reduced to milliseconds since the epoch and shown in local time as QDateTime
// formats it.
QString TimeText(std::chrono::system_clock::time_point time) {
    const qint64 ms =
        std::chrono::duration_cast<std::chrono::milliseconds>(time.time_since_epoch()).count();
    return QDateTime::fromMSecsSinceEpoch(ms).toString(QStringLiteral("yyyy-MM-dd hh:mm:ss"));
}
}  // namespace

CAlarmsDlg::CAlarmsDlg(AlarmBook& book, QWidget* parent) : QDialog(parent), book_(book) {
    setWindowTitle(QStringLiteral("Alarms"));
    setObjectName(QStringLiteral("alarms.window"));
    // The table starts with no rows; Reload sets the row count from the book.
    table_ = new QTableWidget(0, kColumns, this);
    table_->setObjectName(QStringLiteral("alarms.table"));
    table_->setAccessibleName(QStringLiteral("Alarms"));
    table_->setHorizontalHeaderLabels({QStringLiteral("Raised"), QStringLiteral("Head"),
                                       QStringLiteral("Alarm"), QStringLiteral("State")});
    table_->setSelectionBehavior(QAbstractItemView::SelectRows);
    table_->setSelectionMode(QAbstractItemView::ExtendedSelection);
    table_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // With Tab navigation off, Tab leaves the table for the buttons instead of walking through the
    // cells.
    table_->setTabKeyNavigation(false);
    table_->verticalHeader()->hide();
    table_->horizontalHeader()->setStretchLastSection(false);
    table_->horizontalHeader()->setSectionResizeMode(kText, QHeaderView::Stretch);
    acknowledge_ = new QPushButton(QStringLiteral("&Acknowledge"), this);
    acknowledge_->setObjectName(QStringLiteral("alarms.acknowledge"));
    acknowledge_->setAccessibleName(QStringLiteral("Acknowledge"));
    // With auto-default off on every button, Enter in the dialog does not press Acknowledge or
    // Alarm limits by accident.
    acknowledge_->setAutoDefault(false);
    limitsButton_ = new QPushButton(QStringLiteral("Alarm &limits…"), this);
    limitsButton_->setObjectName(QStringLiteral("alarms.limits.open"));
    limitsButton_->setAccessibleName(QStringLiteral("Alarm limits"));
    limitsButton_->setAutoDefault(false);
    auto* close = new QPushButton(QStringLiteral("&Close"), this);
    close->setAutoDefault(false);
    connect(acknowledge_, &QPushButton::clicked, this, &CAlarmsDlg::AcknowledgeSelected);
    // This does nothing until SetLimitsHandler has been called. It uses the first selected alarm
    // in table order, and passes an empty head when nothing is selected or the book no longer
    // finds that id.
    connect(limitsButton_, &QPushButton::clicked, this, [this] {
        if (!limits_) return;
        const std::vector<int> ids = SelectedIds();
        const AlarmRow* row = ids.empty() ? nullptr : book_.Find(ids.front());
        limits_(row ? row->head : std::string());
    });
    // Close only hides the dialog, so the table and its listener stay alive for the next showing.
    connect(close, &QPushButton::clicked, this, &QDialog::hide);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(acknowledge_);
    buttons->addWidget(limitsButton_);
    buttons->addStretch(1);
    buttons->addWidget(close);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(table_, 1);
    layout->addLayout(buttons);
    resize(640, 320);
    // The listener ignores what changed and rebuilds the whole table. Because it captures this,
    // the destructor must remove it before the dialog goes away.
    listener_ = book_.AddListener([this](const AlarmEvent&) { Reload(); });
    Reload();
}

CAlarmsDlg::~CAlarmsDlg() {
    book_.RemoveListener(listener_);
}

std::vector<int> CAlarmsDlg::SelectedIds() const {
    std::vector<int> ids;
    // The std::set removes duplicate row numbers and sorts them, so the ids come out in
    // top-to-bottom table order.
    std::set<int> rows;
    for (const QModelIndex& index : table_->selectionModel()->selectedRows())
        rows.insert(index.row());
    // The id is read from the kTime column's item, which Reload creates for every row.
    for (int row : rows) ids.push_back(table_->item(row, kTime)->data(Qt::UserRole).toInt());
    return ids;
}

void CAlarmsDlg::AcknowledgeSelected() {
    for (int id : SelectedIds()) book_.Acknowledge(id);
}

void CAlarmsDlg::Reload() {
    const std::vector<int> selected = SelectedIds();
    // The current row's alarm id, or 0 when there is no current row or its item is missing.
    const int current = table_->currentRow() >= 0 && table_->item(table_->currentRow(), kTime)
                            ? table_->item(table_->currentRow(), kTime)->data(Qt::UserRole).toInt()
                            : 0;
    const std::vector<const AlarmRow*> rows = book_.InShowingOrder();
    // Shrinking the row count drops the surplus rows. Rows that remain keep their items, which are
    // overwritten below; new rows get items lazily.
    table_->setRowCount(static_cast<int>(rows.size()));
    // Rows may have moved in the new order, so the old selection is cleared and reapplied by id
    // rather than by position.
    table_->clearSelection();
    for (int i = 0; i < static_cast<int>(rows.size()); ++i) {
        const AlarmRow& row = *rows[static_cast<std::size_t>(i)];
        const QString texts[kColumns] = {TimeText(row.raised), FromDeviceText(row.head),
                                         FromDeviceText(row.text),
                                         QString::fromLatin1(StateWord(row.State()))};
        for (int column = 0; column < kColumns; ++column) {
            QTableWidgetItem* item = table_->item(i, column);
            if (!item) {
                item = new QTableWidgetItem;
                table_->setItem(i, column, item);
            }
            item->setText(texts[column]);
            // Every column carries the id, so a selection made through any cell maps back to the
            // alarm.
            item->setData(Qt::UserRole, row.id);
            QFont font = item->font();
            font.setBold(row.State() == AlarmState::Active);
            item->setFont(font);
            // Only active critical alarms get the dark red-orange colour. Every other row gets the
            // palette's text colour explicitly, which also resets a reused item that earlier
            // showed a critical alarm.
            item->setForeground(row.State() == AlarmState::Active && row.critical
                                    ? QBrush(QColor(0xB0, 0x30, 0x00))
                                    : QBrush(palette().color(QPalette::Text)));
        }
        const bool wasSelected =
            std::find(selected.begin(), selected.end(), row.id) != selected.end();
        if (wasSelected)
            table_->selectionModel()->select(
                table_->model()->index(i, 0),
                QItemSelectionModel::Select | QItemSelectionModel::Rows);
        if (row.id == current)
            table_->selectionModel()->setCurrentIndex(table_->model()->index(i, 0),
                                                      QItemSelectionModel::NoUpdate);
    }
    table_->resizeColumnToContents(kTime);
    table_->resizeColumnToContents(kHead);
    table_->resizeColumnToContents(kState);
    int active = 0;
    // The bool adds 1 per active row, so three active alarms give the title "Alarms (3 active)".
    for (const AlarmRow* row : rows) active += row->State() == AlarmState::Active;
    setWindowTitle(active ? QStringLiteral("Alarms (%1 active)").arg(active)
                          : QStringLiteral("Alarms"));
}

}  // namespace korva
