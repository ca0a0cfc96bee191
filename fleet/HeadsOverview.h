#pragma once
// The Heads window: one tile per head, heads with faults first, "Only heads with faults" to see
// just those, "Add head…" and "Remove". Arrows move between tiles, Enter or a double click opens
// the head's own window. What the heads are and what opening one means is the program's
// (HeadsModel); the window only shows them and asks.

#include <QDialog>
#include <QElapsedTimer>
#include <QTimer>
#include <string>
#include <utility>
#include <vector>

class QCheckBox;
class QGridLayout;
class QLabel;
class QPushButton;
class QScrollArea;

namespace korva {

class CHeadTile;
class Head;

class HeadsModel {
public:
    virtual ~HeadsModel() = default;
    virtual std::vector<Head*> Heads() const = 0;
    // Adds, stores and starts a head; the reason in words when it cannot.
    virtual std::string AddHead(const std::string& name, const std::string& link) = 0;
    // Lets the head go and forgets it (the stored list too).
    virtual void RemoveHead(Head& head) = 0;
    virtual void OpenHead(Head& head) = 0;
    // Ends the program: every head let go at once.
    virtual void QuitAll() = 0;
    // The head's active alarms, which its tile shows, and the Alarms window (F9).
    virtual std::vector<std::string> ActiveAlarms(const Head&) const { return {}; }
    virtual void ShowAlarms() {}
};

class CHeadsOverview : public QDialog {
    Q_OBJECT
public:
    static constexpr int kColumns = 4;
    // How long changes gather before the tiles are read again: one repaint for many reports.
    // They are read at the first moment after that at which the program is about to sleep
    // anyway (the heads' polls wake it many times a second), so that the window adds no
    // wake-up of its own; a timer reads them kRefreshLatestMs after the first change at the
    // latest, when nothing else wakes the program.
    static constexpr int kRefreshMs = 1000;
    static constexpr int kRefreshLatestMs = 1200;

    explicit CHeadsOverview(HeadsModel& model, QWidget* parent = nullptr);
    ~CHeadsOverview() override;

    // The heads changed (added, removed): the tiles are made again.
    void Rebuild();
    // Reads every head again now (tests; the window does it itself after changes).
    void RefreshNow();
    // The head's alarms changed: its tile is read again with the others' changes.
    void AlarmsChanged(const Head& head) { ScheduleRefresh(&head); }
    // Closing the window ends the program (more than one head), or only hides it.
    void SetCloseEnds(bool ends) { closeEnds_ = ends; }

    const std::vector<CHeadTile*>& Tiles() const { return tiles_; }
    QCheckBox* FaultsOnlyBox() const { return faultsOnly_; }
    QPushButton* AddButton() const { return add_; }
    QPushButton* RemoveButton() const { return remove_; }
    QPushButton* AlarmsButton() const { return alarms_; }
    QLabel* StatusLine() const { return status_; }
    // The broker's state after the heads' count on the status line ("Broker: connected");
    // empty: no broker.
    void SetBrokerText(const QString& text);

    // Asks for a name and a link; tests install their own. Empty name: cancelled.
    using HeadAsker = std::function<bool(QWidget* parent, std::string& name, std::string& link)>;
    void SetHeadAsker(HeadAsker asker) { askHead_ = std::move(asker); }

public slots:
    void reject() override;

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void ScheduleRefresh(const Head* head);
    void OnAboutToSleep();
    void RefreshChanged();
    void Layout();
    void OnAdd();
    void OnRemove();
    void Move(CHeadTile* from, int dx, int dy);
    void ListenToHeads(bool listen);
    void StopListening(Head& head);

    HeadsModel& model_;
    QScrollArea* scroll_ = nullptr;
    QWidget* grid_ = nullptr;
    QGridLayout* layout_ = nullptr;
    QCheckBox* faultsOnly_ = nullptr;
    QPushButton* add_ = nullptr;
    QPushButton* remove_ = nullptr;
    QPushButton* alarms_ = nullptr;
    QLabel* status_ = nullptr;
    std::vector<CHeadTile*> tiles_;                 // in the order shown
    std::vector<CHeadTile*> all_;                   // every head's, in the model's order
    std::vector<std::pair<Head*, int>> listening_;  // the heads told to tell of changes
    CHeadTile* current_ = nullptr;                  // the tile last focused, for Remove
    QTimer refresh_;
    // The heads that changed since the tiles were last read; only their tiles are read again.
    std::vector<const Head*> changed_;
    QElapsedTimer changedSince_;  // valid while changes wait
    QString brokerText_;
    bool closeEnds_ = false;
    bool sized_ = false;
    HeadAsker askHead_;
};

}  // namespace korva
