#pragma once
// The application object: prepares the toolkit, runs the heads of this run and their windows
// until every head has been let go, and ends the program. With no head configured, or one, it
// is the classic single window; with two or more, the Heads window shows them all and each
// opens a window of its own. The command line can name a port or the heads for this run, a
// file that receives the Messages log and one that records the status reports
// (app/CommandLine.h). Every operator action on a head is recorded in the audit trail
// (audit/AuditTrail.h) before the head is sent anything of it.

#include <QObject>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "alarms/AlarmEvent.h"
#include "app/CommandLine.h"
#include "fleet/HeadsOverview.h"
#include "session/TransportRegistry.h"

class QCoreApplication;
class QEventLoop;

namespace korva {

class AuditTrail;
class CAlarmCenter;
class CMainDlg;
class CMqttPublisher;
class CQtHead;
struct AlarmEvent;
class CQuitRequests;

class CControlApp : public HeadsModel {
public:
    static constexpr const char* kApplicationName = "KORVA Control Deluxe";
    static constexpr const char* kOrganisation = "Lumivex";
    static constexpr const char* kVersion = KORVA_VERSION;

    explicit CControlApp(StartOptions options = {});
    // With the kinds of link of `registry` (relays on other ports, in tests).
    CControlApp(StartOptions options, TransportRegistry registry);
    ~CControlApp() override;

    // Names the application for the stored setting; call right after the application object
    // exists.
    static void Prepare(QCoreApplication& app);
    // Runs the heads and their windows; returns the exit status once every head has been let go
    // (1 when the log, record or audit file cannot be opened). SIGTERM,
    // SIGHUP, SIGINT and the window system's quit end it as Ctrl+Q does
    // (platform/QuitRequests.h).
    int Run();
    // Run in two steps, for tests that drive the event loop themselves: Start makes the heads
    // and windows (false, with the exit status, when the program must end at once), and
    // Finished says when every head has been let go after QuitAll.
    bool Start(int& status);
    bool Finished() const { return finished_; }

    // HeadsModel
    std::vector<Head*> Heads() const override;
    std::string AddHead(const std::string& name, const std::string& link) override;
    void RemoveHead(Head& head) override;
    void OpenHead(Head& head) override;
    void QuitAll() override;

    // Alarms: one book for the program, a watch per head. Every alarm raised, cleared and
    // acknowledged is told to each listener (an audit trail, a broker); ids for
    // RemoveAlarmListener.
    int AddAlarmListener(std::function<void(const AlarmEvent&)> listener);
    void RemoveAlarmListener(int id);
    CAlarmCenter* Alarms() const { return alarms_.get(); }
    std::vector<std::string> ActiveAlarms(const Head& head) const override;
    void ShowAlarms() override;

    // For tests: the Heads window (nullptr until shown) and a head's window (nullptr until
    // opened).
    CHeadsOverview* Overview() const { return overview_.get(); }
    CMainDlg* WindowOf(const Head& head) const;
    // The broker the heads are published to (--mqtt or the settings); nullptr: none. Its
    // PublishAlarm takes the alarms' changes.
    CMqttPublisher* Mqtt() const { return mqtt_.get(); }

    // An alarm's change into the audit trail; a line that cannot be written is said in the
    // Messages log of the head it names and on stderr. Nothing before Start.
    void AuditAlarm(const AlarmEvent& event);
    AuditTrail* Audit() const { return audit_.get(); }

private:
    struct Running;

    Running& Make(const std::string& name);
    std::unique_ptr<CMainDlg> MakeWindow(Running& running);
    void ShowHeads();
    void OnHeadEnded(Head& head);
    void Finish();
    void StoreHeads() const;
    bool StartMqtt(int& status);
    std::vector<HeadEntry> Entries() const;

    StartOptions options_;
    TransportRegistry registry_;
    // Before the heads, which record into it until they go.
    std::unique_ptr<AuditTrail> audit_;
    std::vector<std::unique_ptr<Running>> heads_;
    std::unique_ptr<CHeadsOverview> overview_;
    std::unique_ptr<CAlarmCenter> alarms_;
    std::unique_ptr<CMqttPublisher> mqtt_;
    std::unique_ptr<CQuitRequests> quitRequests_;
    std::unique_ptr<QObject> blinkLimit_;
    QEventLoop* loop_ = nullptr;
    bool quitting_ = false;
    bool finished_ = false;
    // The heads came from the settings, so adding and removing one is stored.
    bool storedHeads_ = false;
};

// A quit request (a signal, the session's end) runs `quit` as Ctrl+Q does, once any dialog or
// question open modally has been cancelled. `context` bounds the connection's life.
void EndOnQuitRequest(CQuitRequests& requests, QObject* context, std::function<void()> quit);
// The same for one window: its Exit.
void EndOnQuitRequest(CQuitRequests& requests, CMainDlg& window);

}  // namespace korva
