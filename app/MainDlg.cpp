#include "app/MainDlg.h"

#include <QAction>
#include <QCloseEvent>
#include <QGroupBox>
#include <QIcon>
#include <QKeyEvent>
#include <QMenuBar>
#include <QPushButton>
#include <QVBoxLayout>

#include "app/AboutDlg.h"
#include "app/PageTabCtrl.h"
#include "app/StatusLines.h"
#include "app/TerminalSeam.h"
#include "errors/ErrorHistoryDlg.h"
#include "errors/MessagesDlg.h"
#include "link/Notifications.h"
#include "platform/Ask.h"
#include "platform/Profile.h"
#include "status/BeamModePage.h"
#include "status/ErrorTicker.h"
#include "status/StatusPage.h"
#include "widgets/Colors.h"
#include "widgets/PortComboBox.h"
#include "widgets/StartlogoPage.h"
#include "widgets/TextPanel.h"

namespace korva {

namespace {
constexpr int kMargin = 7;
constexpr int kGroupHeight = 56;
constexpr int kLineHeight = 25;
constexpr int kLineOffsets[3] = {14, 38, 62};
constexpr int kBottomMargin = 32;

QString FromDevice(const std::string& text) {
    return QString::fromLatin1(text.c_str());
}
// Port names are file names on this system, so they keep the file system's encoding.
std::string PortFromQt(const QString& name) {
    return name.toLocal8Bit().toStdString();
}
QString PortToQt(const std::string& name) {
    return QString::fromLocal8Bit(name.c_str());
}

void ApplyLook(CTextPanel* line, const LineLook& look) {
    line->SelectColors(0, look.background);
    line->SetText(FromDevice(look.text));
}
}  // namespace

CMainDlg::CMainDlg(QWidget* parent)
    : QDialog(parent), target_(this, [this](int id) { OnCommand(id); }), sequence_(*this, *this) {
    setObjectName("102");
    setProperty("controlId", 102);
    for (int id = 1; id < static_cast<int>(timers_.size()); ++id) {
        connect(&timers_[id], &QTimer::timeout, this, [this, id] { sequence_.OnTimer(id); });
    }
    // Both are made once, hidden, and only shown and hidden afterwards.
    messages_ = new CMessagesDlg(this);
    sequence_.SetLogSink(messages_);
    history_ = new CErrorHistoryDlg(this);
    sequence_.SetNotificationTarget(&target_);
}

CMainDlg::~CMainDlg() {
    for (QTimer& timer : timers_) timer.stop();
    sequence_.SetLogSink(nullptr);
    sequence_.Link().Shutdown();
}

void CMainDlg::Initialise() {
    setWindowIcon(QIcon(":/icons/128.png"));
    BuildMenu();
    BuildControls();
    BuildPages();
    ShowPage("Startlogo");
    DoLayout();

    const QString stored = ReadPortName();
    portBox_->setCurrentIndex(-1);
    portBox_->setEditText(stored);
    sequence_.SetPortName(PortFromQt(stored));
    sequence_.OnPortChoice(PortFromQt(stored));

    normalAction_->setChecked(true);
    setWindowTitle("KORVA Control Deluxe");
}

void CMainDlg::BuildMenu() {
    menuBar_ = new QMenuBar(this);
    QMenu* program = menuBar_->addMenu("&Program");
    aboutAction_ = program->addAction("Inf&o");
    aboutAction_->setShortcut(QKeySequence("Ctrl+I"));
    aboutAction_->setProperty("controlId", 32772);
    program->addSeparator();
    exitAction_ = program->addAction("&Exit");
    exitAction_->setShortcut(QKeySequence("Ctrl+Q"));
    exitAction_->setProperty("controlId", 32771);

    QMenu* mode = menuBar_->addMenu("&Mode");
    normalAction_ = mode->addAction("&Normal");
    normalAction_->setCheckable(true);
    normalAction_->setProperty("controlId", 32776);
    terminalAction_ = mode->addAction("&Terminal");
    terminalAction_->setCheckable(true);
    terminalAction_->setProperty("controlId", 32775);

    // F7 has no menu item; the window itself carries it.
    messagesAction_ = new QAction("Messages", this);
    messagesAction_->setShortcut(QKeySequence(Qt::Key_F7));
    messagesAction_->setProperty("controlId", 32773);
    addAction(messagesAction_);
    for (QAction* action : {aboutAction_, exitAction_, messagesAction_})
        action->setShortcutContext(Qt::WindowShortcut);

    connect(aboutAction_, &QAction::triggered, this, &CMainDlg::OnAbout);
    connect(exitAction_, &QAction::triggered, this, &CMainDlg::OnExit);
    connect(messagesAction_, &QAction::triggered, this, &CMainDlg::OnMessages);
    // The checks follow the sequence, not the click: a refused command changes nothing.
    connect(normalAction_, &QAction::triggered, this, [this] {
        normalAction_->setChecked(!sequence_.IsTerminalMode());
        sequence_.OnNormalCommand();
    });
    connect(terminalAction_, &QAction::triggered, this, [this] {
        terminalAction_->setChecked(sequence_.IsTerminalMode());
        sequence_.OnTerminalCommand();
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
    portGroup_ = new QGroupBox("COM-Port", client_);
    portGroup_->setObjectName("1001");
    programGroup_ = new QGroupBox("Program", client_);
    programGroup_->setObjectName("1003");

    portBox_ = new CPortComboBox(client_);
    portBox_->setObjectName("1002");
    portBox_->setAccessibleName("COM-Port");
    connect(portBox_, &CPortComboBox::portChosen, this, &CMainDlg::OnPortChoice);

    exitButton_ = new QPushButton("Exit", client_);
    exitButton_->setObjectName("1");
    exitButton_->setAutoDefault(false);
    exitButton_->setDefault(false);
    connect(exitButton_, &QPushButton::clicked, this, &CMainDlg::OnExit);

    tabs_ = new CPageTabCtrl(client_);

    const QColor black(Qt::black);
    const QColor face = colors::ButtonFace();
    laserLine_ = new CTextPanel(client_);
    laserLine_->setObjectName("laserStatusLine");
    laserLine_->setProperty("controlId", 101);
    laserLine_->SetPalette(black, colors::Orange(), colors::OliveYellow(), face, colors::Green());
    ApplyLook(laserLine_, BlankLaserStatusLook());

    beamLine_ = new CTextPanel(client_);
    beamLine_->setObjectName("beamModeLine");
    beamLine_->setProperty("controlId", 102);
    beamLine_->SetPalette(black, colors::Orange(), colors::Orange(), face, colors::Green());
    ApplyLook(beamLine_, BlankBeamModeLook());

    ticker_ = new CErrorTicker(client_);
    ticker_->setObjectName("errorTicker");
    ticker_->setProperty("controlId", 103);
    ticker_->SetPalette(black, colors::Orange(), colors::Orange(), colors::OliveYellow(),
                        colors::Green());
    ShowOnTicker("Try to connect ...", line_bg::kFirst);
}

void CMainDlg::BuildPages() {
    // Creation order, then tab order; pages that are not part of this build are left out.
    statusPage_ = new CStatusPage;
    statusPage_->setObjectName("101");
    statusPage_->SetMainWindow(&target_);
    sequence_.StatusRequest().SetOwner(statusPage_->Target());
    statusPage_->SetRequest(&sequence_.StatusRequest());
    startlogoPage_ = new CStartlogoPage;
    startlogoPage_->setObjectName("142");
    beamModePage_ = new CBeamModePage;
    beamModePage_->setObjectName("108");
    sequence_.LevelRequest().SetOwner(beamModePage_->Target());
    beamModePage_->SetRequest(&sequence_.LevelRequest());

    tabs_->AddPage(statusPage_, "Status", true);
    tabs_->AddPage(beamModePage_, "Beam Mode", true);
    tabs_->AddPage(startlogoPage_, "Startlogo", false);

    if (terminal_ && terminal_->Page()) {
        terminal_->Page()->setParent(client_);
        terminal_->Page()->hide();
    }
}

void CMainDlg::DoLayout() {
    tabs_->move(kMargin, kMargin);
    const QRect tabRect = tabs_->geometry();
    // The Date/Time page's strip sits 5 pixels below the tabs; while it is absent it takes no
    // height.
    const int dateTimeTop = tabRect.bottom() + 1 + 5;
    const int dateTimeHeight = 0;
    const int groupTop = dateTimeTop + dateTimeHeight;
    const int portLeft = tabRect.left() + 10;
    const int groupsWidth = tabRect.right() - portLeft - 9;
    const int portWidth = groupsWidth * 3 / 5;
    portGroup_->setGeometry(portLeft, groupTop, portWidth, kGroupHeight);
    const int programLeft = portGroup_->geometry().right() + 1 + 9;
    programGroup_->setGeometry(programLeft, groupTop, tabRect.right() - programLeft, kGroupHeight);

    // The group's title takes the top of the frame, so "centred" means in the part below it.
    const int titleHeight = portGroup_->fontMetrics().height() / 2;
    const int comboHeight = portBox_->sizeHint().height();
    portBox_->setGeometry(portLeft + 12,
                          groupTop + titleHeight + (kGroupHeight - titleHeight - comboHeight) / 2,
                          portWidth - 24, comboHeight);
    const QSize exitSize = exitButton_->sizeHint().expandedTo(QSize(90, 0));
    const QRect program = programGroup_->geometry();
    exitButton_->setGeometry(
        program.left() + (program.width() - exitSize.width()) / 2,
        groupTop + titleHeight + (kGroupHeight - titleHeight - exitSize.height()) / 2,
        exitSize.width(), exitSize.height());

    const int clientWidth = tabRect.right() + 1 + kMargin;
    const int groupBottom = portGroup_->geometry().bottom() + 1;
    CTextPanel* lines[3] = {laserLine_, beamLine_, ticker_};
    for (int i = 0; i < 3; ++i)
        lines[i]->setGeometry(1, groupBottom + kLineOffsets[i], clientWidth - 2, kLineHeight);
    const int linesBottom = groupBottom + kLineOffsets[2] + kLineHeight;
    client_->setFixedSize(clientWidth, linesBottom + kBottomMargin / 2);
    if (terminal_ && terminal_->Page()) terminal_->Page()->setGeometry(tabRect);
}

CTextPanel* CMainDlg::TickerLine() const {
    return ticker_;
}

bool CMainDlg::TimerActive(int id) const {
    return id > 0 && id < static_cast<int>(timers_.size()) && timers_[id].isActive();
}

// ---- commands ----

void CMainDlg::OnCommand(int id) {
    switch (id) {
        case notify::kStatusTexts:
            OnStatusTexts();
            break;
        // Relayed text belongs to remote operation, which this build does not carry.
        case notify::kRelayText:
            break;
        default:
            sequence_.OnCommand(id);
            break;
    }
}

void CMainDlg::OnStatusTexts() {
    if (!statusPage_) return;
    ApplyLook(laserLine_, LaserStatusLook(statusPage_->GetModeText()));
    ApplyLook(beamLine_, BeamModeLook(statusPage_->GetBeamModeText()));
}

void CMainDlg::OnPortChoice() {
    sequence_.OnPortChoice(PortFromQt(portBox_->currentText()));
}

void CMainDlg::OnExit() {
    sequence_.OnExit();
}

void CMainDlg::OnAbout() {
    if (!about_) about_ = new CAboutDlg(this);
    about_->SetVersionText(FromDevice(sequence_.VersionText()));
    about_->open();
}

void CMainDlg::OnMessages() {
    messages_->showNormal();
    messages_->raise();
}

void CMainDlg::closeEvent(QCloseEvent* event) {
    event->ignore();
    if (!ended_) OnExit();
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

// ---- ConnectionView ----

void CMainDlg::StopTicker() {
    ticker_->StopTicker();
}

void CMainDlg::SetTickerAllowed(bool allowed) {
    tickerAllowed_ = allowed;
    ticker_->SetAllowed(allowed);
}

void CMainDlg::ShowOnTicker(const std::string& text, int background) {
    ticker_->SetScrolling(false, 50);
    ticker_->SelectColors(0, background);
    ticker_->SetText(FromDevice(text));
}

void CMainDlg::OnErrorAnswer(const std::string& text) {
    ticker_->OnErrorAnswer(text);
}

void CMainDlg::BlankStatusLines() {
    ApplyLook(laserLine_, BlankLaserStatusLook());
    ApplyLook(beamLine_, BlankBeamModeLook());
}

void CMainDlg::ShowPage(const std::string& name) {
    tabs_->ShowPageByName(FromDevice(name));
}

void CMainDlg::StorePortName(const std::string& name) {
    WritePortName(PortToQt(name));
}

void CMainDlg::ReportDeviceNotSupported() {
    AskRequest request;
    request.parent = this;
    request.caption = "Error!";
    request.text = "device not supported!";
    request.buttons = AskButtons::Ok;
    request.icon = AskIcon::Error;
    Ask(request);
}

void CMainDlg::OnErrorOutput(const std::string& text) {
    history_->OnErrorOutput(text);
}

void CMainDlg::ShowErrorHistory() {
    history_->show();
}

void CMainDlg::ShowTerminalPage(bool shown) {
    QWidget* page = terminal_ ? terminal_->Page() : nullptr;
    if (shown) {
        tabs_->ShowPage(-1);
        tabs_->hide();
        if (page) {
            page->setGeometry(tabs_->geometry());
            page->show();
        }
    } else {
        if (page) page->hide();
        tabs_->show();
    }
}

void CMainDlg::CheckTerminalMenu(bool terminal) {
    terminalAction_->setChecked(terminal);
    normalAction_->setChecked(!terminal);
}

void CMainDlg::OpenTerminalLink(const std::string& portName) {
    if (terminal_) terminal_->Connect(portName);
}

void CMainDlg::CloseTerminalLink() {
    if (terminal_) terminal_->Disconnect();
}

bool CMainDlg::TerminalLinkConnected() const {
    return terminal_ && terminal_->IsConnected();
}

void CMainDlg::HideWindow() {
    hide();
}

void CMainDlg::EndProgram() {
    if (ended_) return;
    ended_ = true;
    for (QTimer& timer : timers_) timer.stop();
    // The link and the sequence write into the log until here; after this nobody does.
    sequence_.SetLogSink(nullptr);
    messages_->hide();
    done(QDialog::Accepted);
}

// ---- TimerHost ----

void CMainDlg::StartTimer(int id, int periodMs) {
    if (id <= 0 || id >= static_cast<int>(timers_.size())) return;
    timers_[id].start(periodMs);
}

void CMainDlg::StopTimer(int id) {
    if (id <= 0 || id >= static_cast<int>(timers_.size())) return;
    timers_[id].stop();
}

}  // namespace korva
