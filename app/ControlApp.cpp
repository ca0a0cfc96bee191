#include "app/ControlApp.h"

#include <unistd.h>

#include <QApplication>
#include <QEventLoop>
#include <QTimer>
#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "alarms/AlarmCenter.h"
#include "app/MainDlg.h"
#include "app/MessagesDlg.h"
#include "audit/AuditTrail.h"
#include "audit/HeadAudit.h"
#include "head/HeadList.h"
#include "mqtt/MqttPublisher.h"
#include "platform/DeviceText.h"
#include "platform/Profile.h"
#include "platform/QtHead.h"
#include "platform/QuitRequests.h"
#include "widgets/CursorBlinkLimit.h"

namespace korva {

struct CControlApp::Running {
    std::unique_ptr<CQtHead> head;
    std::unique_ptr<CMainDlg> window;
    bool removing = false;
};

CControlApp::CControlApp(StartOptions options)
    : CControlApp(std::move(options), MakeStandardRegistry()) {}

CControlApp::CControlApp(StartOptions options, TransportRegistry registry)
    : options_(std::move(options)), registry_(std::move(registry)) {
    alarms_ = std::make_unique<CAlarmCenter>(options_.alarmCommand);
    alarms_->SetHeadAlarmsChanged([this](const std::string& name) {
        for (Head* head : Heads())
            if (overview_ && head->Name() == name) overview_->AlarmsChanged(*head);
    });
}

CControlApp::~CControlApp() {
    // The broker stops reading the heads first; then the Heads window, the heads' windows, and
    // the alarms' watches, all before the heads themselves.
    mqtt_.reset();
    overview_.reset();
    for (auto& running : heads_) running->window.reset();
    alarms_.reset();
    heads_.clear();
}

int CControlApp::AddAlarmListener(std::function<void(const AlarmEvent&)> listener) {
    return alarms_->AddListener(std::move(listener));
}

void CControlApp::RemoveAlarmListener(int id) {
    alarms_->RemoveListener(id);
}

std::vector<std::string> CControlApp::ActiveAlarms(const Head& head) const {
    return alarms_ ? alarms_->ActiveTexts(head.Name()) : std::vector<std::string>();
}

void CControlApp::ShowAlarms() {
    alarms_->ShowWindow();
}

void CControlApp::Prepare(QCoreApplication& app) {
    app.setOrganizationName(QLatin1String(kOrganisation));
    app.setApplicationName(QLatin1String(kApplicationName));
    app.setApplicationVersion(QLatin1String(kVersion));
    // The exit sequence hides the window while it says goodbye to the head; hiding it must not
    // end the program before that.
    if (auto* gui = qobject_cast<QApplication*>(&app)) gui->setQuitOnLastWindowClosed(false);
}

void EndOnQuitRequest(CQuitRequests& requests, QObject* context, std::function<void()> quit) {
    QObject::connect(&requests, &CQuitRequests::quitRequested, context, [quit] {
        // A dialog or question open at the time runs a loop of its own, which would hold the
        // program after the exit sequence has ended: it is answered as Cancel or Escape would.
        while (QWidget* modal = QApplication::activeModalWidget()) {
            if (auto* dialog = qobject_cast<QDialog*>(modal))
                dialog->reject();
            else
                modal->close();
            if (QApplication::activeModalWidget() == modal) break;  // it would not go
        }
        quit();
    });
}

void EndOnQuitRequest(CQuitRequests& requests, CMainDlg& window) {
    EndOnQuitRequest(requests, &window, [&window] { window.OnExit(); });
}

CControlApp::Running& CControlApp::Make(const std::string& name) {
    auto running = std::make_unique<Running>();
    running->head = std::make_unique<CQtHead>(name, &registry_);
    Head& head = running->head->Get();
    if (audit_) AuditOperatorActions(*audit_, head);
    head.SetEndListener([this, &head] {
        // Not from inside the head's own end: its session is still returning.
        QTimer::singleShot(0, [this, &head] { OnHeadEnded(head); });
    });
    alarms_->Watch(head);
    if (mqtt_) mqtt_->AddHead(head);
    heads_.push_back(std::move(running));
    return *heads_.back();
}

std::unique_ptr<CMainDlg> CControlApp::MakeWindow(Running& running) {
    auto window = std::make_unique<CMainDlg>(running.head->Get());
    window->SetExitHandler([this] { QuitAll(); }, heads_.size() > 1);
    window->SetHeadsHandler([this] { ShowHeads(); });
    window->SetAlarmsHandler([this] { ShowAlarms(); });
    return window;
}

int CControlApp::Run() {
    int status = 0;
    if (!Start(status)) return status;
    QEventLoop loop;
    loop_ = &loop;
    if (!finished_) loop.exec();
    loop_ = nullptr;
    return 0;
}

bool CControlApp::Start(int& status) {
    status = 0;
    // From before the port is opened: a signal or the session's end lets the heads go as Ctrl+Q
    // does.
    quitRequests_ = std::make_unique<CQuitRequests>();
    blinkLimit_ = std::make_unique<CCursorBlinkLimit>();
    EndOnQuitRequest(*quitRequests_, quitRequests_.get(), [this] { QuitAll(); });
    if (!StartMqtt(status)) return false;

    // Before any head, so that its first connection is recorded too; a panel that cannot keep
    // its record does not run.
    audit_ = std::make_unique<AuditTrail>();
    const bool auditNamed = !options_.auditFile.isEmpty();
    const std::string auditPath =
        auditNamed ? options_.auditFile.toLocal8Bit().toStdString() : DefaultAuditPath();
    if (std::string reason; !audit_->Open(auditPath, !auditNamed, &reason)) {
        std::fprintf(stderr, "korva-control: cannot append to the audit file '%s': %s\n",
                     auditPath.c_str(), reason.c_str());
        status = 1;
        return false;
    }
    // An alarm's raise, clear and acknowledgement are in the record too.
    AddAlarmListener([this](const AlarmEvent& event) {
        AuditAlarm(event);
        if (mqtt_) mqtt_->PublishAlarm(event);
    });

    std::vector<HeadEntry> entries = options_.heads;
    if (entries.empty() && options_.port.isEmpty()) {
        storedHeads_ = true;
        for (const StoredHead& stored : ReadHeads())
            entries.push_back({ToDeviceText(stored.name), stored.link.toLocal8Bit().toStdString()});
        // A stored list that cannot run as it stands runs as far as it can: the head that
        // clashes with one before it is left out, and said so.
        std::vector<HeadEntry> usable;
        for (const HeadEntry& entry : entries) {
            usable.push_back(entry);
            const std::string problem = HeadListProblem(usable, registry_);
            if (problem.empty()) continue;
            std::fprintf(stderr, "korva-control: stored head left out: %s\n", problem.c_str());
            usable.pop_back();
        }
        entries = usable;
    }

    if (entries.size() <= 1) {
        // The classic single window, on the head configured or on the stored port.
        Running& running = Make(entries.empty() ? "KORVA" : entries.front().name);
        running.window = MakeWindow(running);
        CMainDlg& dialog = *running.window;
        if (!options_.logFile.isEmpty()) {
            QString reason;
            if (!dialog.Messages()->AppendToFile(options_.logFile, &reason)) {
                std::fprintf(stderr, "korva-control: cannot append to the log file '%s': %s\n",
                             qPrintable(options_.logFile), qPrintable(reason));
                status = 1;
                return false;
            }
        }
        std::string reason;
        if (!options_.recordFile.isEmpty() &&
            !running.head->Get().Trends().RecordTo(options_.recordFile.toLocal8Bit().toStdString(),
                                                   &reason)) {
            std::fprintf(stderr, "korva-control: cannot append to the record file '%s': %s\n",
                         qPrintable(options_.recordFile), reason.c_str());
            status = 1;
            return false;
        }
        if (!options_.port.isEmpty()) dialog.UsePortForThisRun(options_.port);
        if (!entries.empty())
            dialog.UsePortForThisRun(QString::fromLocal8Bit(entries.front().link.c_str()));
        dialog.Initialise();
        dialog.show();
    } else {
        for (const HeadEntry& entry : entries) Make(entry.name).head->Get().Start(entry.link);
        ShowHeads();
    }
    return true;
}

std::vector<Head*> CControlApp::Heads() const {
    std::vector<Head*> heads;
    for (const auto& running : heads_)
        if (!running->removing) heads.push_back(&running->head->Get());
    return heads;
}

std::vector<HeadEntry> CControlApp::Entries() const {
    std::vector<HeadEntry> entries;
    for (const Head* head : Heads()) entries.push_back({head->Name(), head->Spec()});
    return entries;
}

void CControlApp::StoreHeads() const {
    if (!storedHeads_) return;
    QList<StoredHead> stored;
    for (const HeadEntry& entry : Entries())
        stored.push_back({FromDeviceText(entry.name), QString::fromLocal8Bit(entry.link.c_str())});
    WriteHeads(stored);
}

std::string CControlApp::AddHead(const std::string& name, const std::string& link) {
    if (quitting_) return "the program is ending";
    std::vector<HeadEntry> entries = Entries();
    entries.push_back({name, link});
    const std::string problem = HeadListProblem(entries, registry_);
    if (!problem.empty()) return problem;
    Make(name).head->Get().Start(link);
    // Several heads now: a head's window only hides when it is closed.
    for (auto& running : heads_)
        if (running->window) running->window->SetExitHandler([this] { QuitAll(); }, true);
    if (overview_) overview_->SetCloseEnds(true);
    StoreHeads();
    return std::string();
}

void CControlApp::RemoveHead(Head& head) {
    for (auto& running : heads_) {
        if (&running->head->Get() != &head || running->removing) continue;
        running->removing = true;
        if (running->window) running->window->hide();
        StoreHeads();
        head.RecordOperator({"disconnect", std::nullopt, std::string()});
        head.Session().OnExit();
        return;
    }
}

CMainDlg* CControlApp::WindowOf(const Head& head) const {
    for (const auto& running : heads_)
        if (&running->head->Get() == &head) return running->window.get();
    return nullptr;
}

void CControlApp::OpenHead(Head& head) {
    for (auto& running : heads_) {
        if (&running->head->Get() != &head || running->removing) continue;
        if (!running->window) {
            running->window = MakeWindow(*running);
            running->window->Initialise();
        }
        running->window->show();
        running->window->raise();
        running->window->activateWindow();
        return;
    }
}

void CControlApp::ShowHeads() {
    if (!overview_) overview_ = std::make_unique<CHeadsOverview>(*this);
    if (mqtt_) overview_->SetBrokerText(mqtt_->BrokerText());
    overview_->SetCloseEnds(Heads().size() > 1);
    overview_->Rebuild();
    overview_->show();
    overview_->raise();
    overview_->activateWindow();
}

void CControlApp::QuitAll() {
    if (quitting_) return;
    quitting_ = true;
    if (overview_) overview_->hide();
    // Every head is let go at once; each has its own exit limit, so the slowest decides.
    bool anyRunning = false;
    for (auto& running : heads_) {
        Head& head = running->head->Get();
        if (head.State().ended) continue;
        anyRunning = true;
        head.RecordOperator({"disconnect", std::nullopt, std::string()});
        head.Session().OnExit();
    }
    if (!anyRunning) Finish();
}

void CControlApp::AuditAlarm(const AlarmEvent& event) {
    if (!audit_) return;
    Head* named = nullptr;
    for (Head* head : Heads())
        if (head->Name() == event.head) named = head;
    korva::AuditAlarm(*audit_, named, event);
}

bool CControlApp::StartMqtt(int& status) {
    MqttChoice choice = options_.mqtt;
    if (choice.url.empty()) {
        // The settings' broker, with what the command line names in its place.
        const MqttChoice stored = MqttChoiceFromSettings();
        if (stored.url.empty()) return true;
        choice.url = stored.url;
        if (choice.prefix.empty()) choice.prefix = stored.prefix;
        if (choice.caFile.empty()) choice.caFile = stored.caFile;
        if (choice.passwordFile.empty()) choice.passwordFile = stored.passwordFile;
    }
    char host[256] = {};
    ::gethostname(host, sizeof host - 1);
    MqttOptions mqtt;
    std::string problem;
    bool started = ResolveMqtt(choice, std::getenv("KORVA_MQTT_PASSWORD"), host, mqtt, &problem);
    if (started) {
        mqtt_ = std::make_unique<CMqttPublisher>(mqtt);
        started = mqtt_->Start(&problem);
    }
    if (!started) {
        std::fprintf(stderr, "korva-control: cannot publish to the broker: %s\n", problem.c_str());
        mqtt_.reset();
        status = 1;
        return false;
    }
    mqtt_->SetBrokerTextListener([this](const QString& text) {
        if (overview_) overview_->SetBrokerText(text);
    });
    return true;
}

void CControlApp::Finish() {
    // "offline" from the panel itself, and the broker let go, within about a second.
    if (mqtt_) mqtt_->Stop();
    finished_ = true;
    if (loop_) loop_->quit();
}

void CControlApp::OnHeadEnded(Head& head) {
    const auto it = std::find_if(heads_.begin(), heads_.end(), [&head](const auto& running) {
        return &running->head->Get() == &head;
    });
    if (it != heads_.end() && (*it)->removing) {
        // A removed head is let go: its window and the head itself go now.
        (*it)->window.reset();
        alarms_->Unwatch(head);
        if (mqtt_) mqtt_->RemoveHead(head, true);
        heads_.erase(it);
        if (overview_) overview_->Rebuild();
    }
    const bool allEnded = std::all_of(heads_.begin(), heads_.end(), [](const auto& running) {
        return running->head->Get().State().ended;
    });
    if (quitting_ && allEnded) Finish();
}

}  // namespace korva
