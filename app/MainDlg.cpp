#include "app/MainDlg.h"

#include <QAction>
#include <QCloseEvent>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QIcon>
#include <QKeyEvent>
#include <QMenuBar>
#include <QPushButton>
#include <QVBoxLayout>

#include "app/AboutDlg.h"
#include "app/FitToScreen.h"
#include "app/MessagesDlg.h"
#include "app/PageSet.h"
#include "app/PageTabCtrl.h"
#include "app/RemoteDlg.h"
#include "errors/ErrorHistoryDlg.h"
#include "platform/Ask.h"
#include "platform/DeviceText.h"
#include "platform/Profile.h"
#include "platform/Queued.h"
#include "session/StatusLines.h"
#include "status/ErrorTicker.h"
#include "status/StatusPage.h"
#include "terminal/TerminalSeam.h"
#include "trends/TrendsDlg.h"
#include "widgets/Colors.h"
#include "widgets/ControlName.h"
#include "widgets/PortComboBox.h"
#include "widgets/TabOrder.h"
#include "widgets/TextPanel.h"

namespace korva {

namespace {
constexpr int kMargin = 7;
constexpr int kGroupHeight = 56;
constexpr int kLineGap = 14;    // from the boxes to the first status line
constexpr int kLinePitch = 24;  // one status line below the other
constexpr int kBottomMargin = 32;

}  // namespace

// Port names are file names on this system, so they keep the file system's encoding.
std::string CMainDlg::PortFromQt(const QString& name) {
    return name.toLocal8Bit().toStdString();
}

QString CMainDlg::PortToQt(const std::string& name) {
    return QString::fromLocal8Bit(name.c_str());
}

void CMainDlg::ApplyLook(CTextPanel* line, const LineLook& look) {
    line->SelectColors(0, look.background);
    line->SetText(FromDeviceText(look.text));
}

CMainDlg::CMainDlg(Head& head, QWidget* parent) : QDialog(parent), head_(head) {
    NameControl(this, "main", 102);
    // Made once, hidden, and only shown and hidden afterwards; they show the head's own log,
    // error history and trends.
    messages_ = new CMessagesDlg(head_.Log(), this);
    history_ = new CErrorHistoryDlg(head_.Errors(), this);
    trends_ = new CTrendsDlg(head_.Trends(), this);
    head_.SetView(this);
}

CMainDlg::~CMainDlg() {
    head_.SetView(nullptr);
}

void CMainDlg::Initialise() {
    setWindowIcon(QIcon(QStringLiteral(":/icons/128.png")));
    BuildMenu();
    BuildControls();
    BuildPages();
    ShowPage(SessionPage::Startlogo);
    DoLayout();
    // Tab in reading order: tabs and the page shown, the Date/Time strip, the port, Exit.
    SetTabOrder({tabs_, terminal_ ? terminal_->Page() : nullptr, strip_, portBox_, exitButton_});

    portBox_->setCurrentIndex(-1);
    normalAction_->setChecked(true);
    setWindowTitle(QStringLiteral("KORVA Control Deluxe"));
    if (head_.HasStarted()) {
        ShowRunningHead();
        return;
    }
    const QString stored = portForThisRun_.isEmpty() ? ReadPortName() : portForThisRun_;
    portBox_->setEditText(stored);
    // A stored "Remote" asks for the relay's addresses before the first connection.
    std::string spec;
    SpecForChoice(stored, spec);
    head_.Start(spec);
}

void CMainDlg::ShowRunningHead() {
    // The head talks already: the window shows where it stands and does not connect again. Its
    // link is the head's, not the single window's stored port.
    shownRunning_ = true;
    portForThisRun_ = PortToQt(head_.Spec());
    portBox_->setEditText(PortToQt(Session().Registry().PortBoxName(head_.Spec())));
    const HeadState& state = head_.State();
    ShowPage(state.page);
    ShowOnTicker(state.tickerText, state.tickerBackground);
    CheckTerminalMenu(Session().IsTerminalMode());
    if (state.terminal) ShowTerminalPage(true);
    SetTerminalConnected(Session().IsRaw());
    setWindowTitle(QStringLiteral("KORVA Control Deluxe - ") + FromDeviceText(head_.Name()));
}

void CMainDlg::BuildMenu() {
    menuBar_ = new QMenuBar(this);
    QMenu* program = menuBar_->addMenu(QStringLiteral("&Program"));
    aboutAction_ = program->addAction(QStringLiteral("Inf&o"));
    aboutAction_->setShortcut(QKeySequence(QStringLiteral("Ctrl+I")));
    aboutAction_->setProperty("controlId", 32772);
    trendsAction_ = program->addAction(QStringLiteral("&Trends"));
    trendsAction_->setShortcut(QKeySequence(Qt::Key_F8));
    headsAction_ = program->addAction(QStringLiteral("&Heads"));
    headsAction_->setShortcut(QKeySequence(Qt::Key_F6));
    headsAction_->setShortcutContext(Qt::WindowShortcut);
    headsAction_->setVisible(static_cast<bool>(showHeads_));
    connect(headsAction_, &QAction::triggered, this, [this] {
        if (showHeads_) showHeads_();
    });
    alarmsAction_ = program->addAction(QStringLiteral("&Alarms"));
    alarmsAction_->setShortcut(QKeySequence(Qt::Key_F9));
    alarmsAction_->setShortcutContext(Qt::WindowShortcut);
    alarmsAction_->setVisible(static_cast<bool>(showAlarms_));
    connect(alarmsAction_, &QAction::triggered, this, [this] {
        if (showAlarms_) showAlarms_();
    });
    program->addSeparator();
    exitAction_ = program->addAction(QStringLiteral("&Exit"));
    exitAction_->setShortcut(QKeySequence(QStringLiteral("Ctrl+Q")));
    exitAction_->setProperty("controlId", 32771);

    QMenu* mode = menuBar_->addMenu(QStringLiteral("&Mode"));
    normalAction_ = mode->addAction(QStringLiteral("&Normal"));
    normalAction_->setCheckable(true);
    normalAction_->setProperty("controlId", 32776);
    terminalAction_ = mode->addAction(QStringLiteral("&Terminal"));
    terminalAction_->setCheckable(true);
    terminalAction_->setProperty("controlId", 32775);

    // F7 has no menu item; the window itself carries it.
    messagesAction_ = new QAction(QStringLiteral("Messages"), this);
    messagesAction_->setShortcut(QKeySequence(Qt::Key_F7));
    messagesAction_->setProperty("controlId", 32773);
    addAction(messagesAction_);
    for (QAction* action : {aboutAction_, trendsAction_, exitAction_, messagesAction_})
        action->setShortcutContext(Qt::WindowShortcut);

    connect(aboutAction_, &QAction::triggered, this, &CMainDlg::OnAbout);
    connect(exitAction_, &QAction::triggered, this, &CMainDlg::OnExit);
    connect(messagesAction_, &QAction::triggered, this, &CMainDlg::OnMessages);
    connect(trendsAction_, &QAction::triggered, this, &CMainDlg::OnTrends);
    // The checks follow the sequence, not the click: a refused command changes nothing.
    connect(normalAction_, &QAction::triggered, this, [this] {
        normalAction_->setChecked(!Session().IsTerminalMode());
        head_.RecordOperator({"normal-mode", std::nullopt, std::string()});
        Session().OnNormalCommand();
    });
    connect(terminalAction_, &QAction::triggered, this, [this] {
        terminalAction_->setChecked(Session().IsTerminalMode());
        head_.RecordOperator({"terminal-mode", std::nullopt, std::string()});
        Session().OnTerminalCommand();
    });

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->setMenuBar(menuBar_);
    client_ = new QWidget(this);
    layout->addWidget(client_);
    layout->setSizeConstraint(QLayout::SetFixedSize);
}

void CMainDlg::BuildControls() {
    portGroup_ = new QGroupBox(QStringLiteral("COM-Port"), client_);
    NameControl(portGroup_, "main.portGroup", 1001);
    programGroup_ = new QGroupBox(QStringLiteral("Program"), client_);
    NameControl(programGroup_, "main.programGroup", 1003);

    portBox_ = new CPortComboBox(client_);
    portBox_->SetEntrySource([this] { return Session().Registry().PortBoxEntries(); });
    portBox_->setAccessibleName(QStringLiteral("COM-Port"));
    connect(portBox_, &CPortComboBox::portChosen, this, &CMainDlg::OnPortChoice);

    exitButton_ = new QPushButton(QStringLiteral("Exit"), client_);
    NameControl(exitButton_, "main.exit", 1);
    exitButton_->setAutoDefault(false);
    exitButton_->setDefault(false);
    connect(exitButton_, &QPushButton::clicked, this, &CMainDlg::OnExit);

    tabs_ = new CPageTabCtrl(client_);

    const QColor black(Qt::black);
    const QColor face = colors::ButtonFace();
    laserLine_ = new CTextPanel(client_);
    NameControl(laserLine_, "main.laserStatusLine", 101);
    laserLine_->SetPalette(black, colors::Orange(), colors::OliveYellow(), face, colors::Green());
    ApplyLook(laserLine_, BlankLaserStatusLook());

    beamLine_ = new CTextPanel(client_);
    NameControl(beamLine_, "main.beamModeLine", 102);
    beamLine_->SetPalette(black, colors::Orange(), colors::Orange(), face, colors::Green());
    ApplyLook(beamLine_, BlankBeamModeLook());

    ticker_ = new CErrorTicker(client_);
    NameControl(ticker_, "main.errorTicker", 103);
    ticker_->SetPalette(black, colors::Orange(), colors::Orange(), colors::OliveYellow(),
                        colors::Green());
    ShowOnTicker("Try to connect ...", line_bg::kFirst);
}

void CMainDlg::BuildPages() {
    PageContext context{head_.Requests(), Queued(this, [this] { OnStatusTexts(); })};
    for (const PageEntry& entry : Pages()) {
        QWidget* page = entry.make(context);
        NameControl(page, entry.name, entry.controlId);
        switch (entry.place) {
            case PagePlace::Tab:
            case PagePlace::Hidden:
                tabs_->AddPage(page, entry.title, entry.place == PagePlace::Tab);
                break;
            case PagePlace::Strip:
                page->setParent(client_);
                strip_ = page;
                break;
            case PagePlace::Terminal:
                page->setParent(client_);
                page->hide();
                terminal_ = dynamic_cast<TerminalSeam*>(page);
                break;
        }
    }
    if (terminal_ && terminal_->Page() && terminal_->Page()->parent() != client_) {
        terminal_->Page()->setParent(client_);
        terminal_->Page()->hide();
    }
    head_.HandRequestsToSession();
    statusPage_ = client_->findChild<CStatusPage*>();
    // Typed lines go out on the session's line, whichever transport it is.
    if (terminal_)
        terminal_->SetSender([this](const std::string& text) {
            head_.RecordOperator({"terminal", text, std::string()});
            Session().SendRaw(text);
        });
}

void CMainDlg::DoLayout() {
    // Top to bottom: the tabs; the Date/Time strip 5 pixels below them; the COM-Port and Program
    // boxes directly below the strip, the port box 10 pixels further right than the tabs and 3/5
    // of the width, the Program box 9 pixels to its right; the three status lines 14 pixels
    // below the boxes, one every 24 pixels, across the whole width.
    auto* layout = new QVBoxLayout(client_);
    layout->setContentsMargins(0, kMargin, 0, kBottomMargin / 2);
    layout->setSpacing(0);

    // In terminal mode the terminal page covers the hidden tabs, which keep their place.
    QSizePolicy tabsPolicy = tabs_->sizePolicy();
    tabsPolicy.setRetainSizeWhenHidden(true);
    tabs_->setSizePolicy(tabsPolicy);
    auto* tabsRow = new QHBoxLayout;
    tabsRow->setContentsMargins(kMargin, 0, kMargin, 0);
    tabsRow->addWidget(tabs_);
    layout->addLayout(tabsRow);

    layout->addSpacing(5);
    if (strip_) {
        auto* stripRow = new QHBoxLayout;
        stripRow->setContentsMargins(kMargin, 0, kMargin, 0);
        stripRow->addWidget(strip_);
        layout->addLayout(stripRow);
    }

    auto* portLayout = new QHBoxLayout(portGroup_);
    portLayout->setContentsMargins(12, 0, 12, 0);
    portLayout->addWidget(portBox_);
    auto* programLayout = new QHBoxLayout(programGroup_);
    programLayout->addWidget(exitButton_, 0, Qt::AlignCenter);
    exitButton_->setMinimumWidth(90);
    portGroup_->setFixedHeight(kGroupHeight);
    programGroup_->setFixedHeight(kGroupHeight);

    auto* groupsRow = new QHBoxLayout;
    groupsRow->setContentsMargins(kMargin + 10, 0, kMargin + 9, 0);
    groupsRow->setSpacing(9);
    groupsRow->addWidget(portGroup_, 3);
    groupsRow->addWidget(programGroup_, 2);
    layout->addLayout(groupsRow);

    layout->addSpacing(kLineGap);
    for (CTextPanel* line : {laserLine_, beamLine_, static_cast<CTextPanel*>(ticker_)}) {
        line->setFixedHeight(kLinePitch);
        auto* row = new QHBoxLayout;
        row->setContentsMargins(1, 0, 1, 0);
        row->addWidget(line);
        layout->addLayout(row);
    }
    client_->setFixedSize(layout->sizeHint());
    // Too large for its screen (a small one, or a large display scale), the pages scroll so that
    // the boxes and the status lines stay in sight.
    if (ScrollPagesToFit(this, tabsRow, tabs_, terminal_ ? terminal_->Page() : nullptr))
        client_->setFixedSize(layout->sizeHint());
}

CTextPanel* CMainDlg::TickerLine() const {
    return ticker_;
}

// ---- commands ----

void CMainDlg::OnStatusTexts() {
    if (!statusPage_) return;
    ApplyLook(laserLine_, LaserStatusLook(statusPage_->GetModeText()));
    ApplyLook(beamLine_, BeamModeLook(statusPage_->GetBeamModeText()));
}

void CMainDlg::OnPortChoice() {
    // The operator's own choice is stored, even of the port given for this run.
    portForThisRun_.clear();
    // Choosing "Remote" asks for the relay's addresses again; reopening a lost line does not.
    std::string spec;
    SpecForChoice(portBox_->currentText(), spec);
    head_.RecordOperator({"connect", std::nullopt, spec});
    Session().OnPortChoice(spec);
}

bool CMainDlg::SpecForChoice(const QString& choice, std::string& spec) {
    spec = PortFromQt(choice);
    if (choice != QLatin1String(kRelayPortName)) return true;
    QString remote;
    QString client;
    // Cancelled: the bare "Remote" does not open, and says why in the Messages log.
    if (!CRemoteDlg::AskAddresses(this, remote, client)) return false;
    spec = MakeRelaySpec({remote.trimmed().toStdString(), client.trimmed().toStdString()});
    return true;
}

void CMainDlg::OnExit() {
    if (exit_)
        exit_();
    else
        Session().OnExit();
}

void CMainDlg::OnAbout() {
    if (!about_) about_ = new CAboutDlg(this);
    about_->SetVersionText(FromDeviceText(Session().VersionText()));
    about_->open();
}

void CMainDlg::OnMessages() {
    messages_->showNormal();
    messages_->raise();
}

void CMainDlg::OnTrends() {
    trends_->showNormal();
    trends_->raise();
}

void CMainDlg::closeEvent(QCloseEvent* event) {
    event->ignore();
    // One of several heads: its window goes, the head goes on.
    if (closeHides_) {
        hide();
        return;
    }
    if (!ended_) OnExit();
}

void CMainDlg::SetHeadsHandler(std::function<void()> handler) {
    showHeads_ = std::move(handler);
    if (headsAction_) headsAction_->setVisible(static_cast<bool>(showHeads_));
}

void CMainDlg::SetAlarmsHandler(std::function<void()> handler) {
    showAlarms_ = std::move(handler);
    if (alarmsAction_) alarmsAction_->setVisible(static_cast<bool>(showAlarms_));
}

void CMainDlg::keyPressEvent(QKeyEvent* event) {
    // Enter must not trigger Exit and Escape must not close: both do nothing here.
    switch (event->key()) {
        case Qt::Key_Return:
        case Qt::Key_Enter:
        case Qt::Key_Escape:
            event->accept();
            return;
        default:
            QDialog::keyPressEvent(event);
    }
}

}  // namespace korva
