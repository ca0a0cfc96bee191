// The audit trail of the whole program: a click on STANDBY in a head's window puts the line on
// the disk before the head hears "!SLEEP" (seen from the head's end of the line, which reads
// the file the moment the command arrives); a full disk shows the failure in the head's
// Messages log and on stderr, the head still gets its command, and no earlier line is lost;
// the file named on the command line, or the one in $XDG_STATE_HOME, is where the lines go.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <pwd.h>
#include <signal.h>
#include <stdlib.h>
#include <termios.h>
#include <unistd.h>

#include <QAction>
#include <QComboBox>
#include <QLineEdit>
#include <QProcess>
#include <QTest>
#include <atomic>
#include <chrono>
#include <fstream>
#include <memory>
#include <string>
#include <thread>

#include "app/ControlApp.h"
#include "app/MainDlg.h"
#include "head/Head.h"
#include "terminal/TerminalPage.h"
#include "tests/audit/AuditFiles.h"
#include "tests/support/PanelWindowTest.h"
#include "tests/support/ProgramTest.h"
#include "tests/support/QtWait.h"
#include "tests/support/SimulatedHead.h"
#include "widgets/PictureButton.h"

namespace korva {
namespace {

using std::chrono::duration_cast;
using std::chrono::milliseconds;
using std::chrono::system_clock;
using testing::Eventually;
using testing::ParsedFile;
using testing::ParsedLine;
using testing::ParseWithPython;
using testing::ReadAll;
using testing::SimulatedHead;
using testing::SmallDisk;

// A head name a JSON writer can get wrong.
const char* const kName = R"(Stage "A" \ left)";

int OpenRaw(const std::string& path) {
    const int fd = ::open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK);
    termios raw{};
    if (fd >= 0 && ::tcgetattr(fd, &raw) == 0) {
        ::cfmakeraw(&raw);
        ::tcsetattr(fd, TCSANOW, &raw);
    }
    return fd;
}

bool WriteAll(int fd, const std::string& bytes) {
    size_t sent = 0;
    while (sent < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.data() + sent, bytes.size() - sent);
        if (n > 0) {
            sent += static_cast<size_t>(n);
            continue;
        }
        pollfd room{fd, POLLOUT, 0};
        if (::poll(&room, 1, 2000) != 1) return false;
    }
    return true;
}

// The head as the panel sees it: a pseudo-terminal whose far end passes every line on to
// korva-headsim and its answers back, on a thread of its own. The moment a line beginning with
// `watched` arrives from the panel, before it is passed on, the audit file is read: whether it
// holds the command's line already is what the head's side of the boundary saw.
class WatchingHead {
public:
    WatchingHead(const std::string& simLink, std::string auditPath, std::string watched)
        : auditPath_(std::move(auditPath)), watched_(std::move(watched)) {
        master_ = ::posix_openpt(O_RDWR | O_NOCTTY | O_NONBLOCK);
        if (master_ < 0 || ::grantpt(master_) != 0 || ::unlockpt(master_) != 0) return;
        path_ = ::ptsname(master_);
        termios raw{};
        if (::tcgetattr(master_, &raw) == 0) {
            ::cfmakeraw(&raw);
            ::tcsetattr(master_, TCSANOW, &raw);
        }
        // Held open so that the line is never hung up between the panel's openings.
        holder_ = ::open(path_.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK);
        sim_ = OpenRaw(simLink);
        if (::pipe(stop_) != 0 || holder_ < 0 || sim_ < 0) return;
        thread_ = std::thread([this] { Run(); });
    }
    ~WatchingHead() {
        if (thread_.joinable()) {
            const char bye = 'x';
            if (::write(stop_[1], &bye, 1) != 1) {
            }
            thread_.join();
        }
        for (int fd : {master_, holder_, sim_, stop_[0], stop_[1]})
            if (fd >= 0) ::close(fd);
    }
    WatchingHead(const WatchingHead&) = delete;
    WatchingHead& operator=(const WatchingHead&) = delete;

    bool Ok() const { return thread_.joinable(); }
    const std::string& Path() const { return path_; }
    bool Heard() const { return heard_.load(); }
    // The file at the moment the watched line arrived.
    const std::string& FileThen() const { return fileThen_; }

private:
    void Run() {
        std::string pending;
        char buffer[4096];
        for (;;) {
            pollfd fds[3] = {{master_, POLLIN, 0}, {sim_, POLLIN, 0}, {stop_[0], POLLIN, 0}};
            if (::poll(fds, 3, -1) < 0) continue;
            if (fds[2].revents != 0) return;
            if (fds[0].revents & POLLIN) {
                const ssize_t n = ::read(master_, buffer, sizeof buffer);
                if (n > 0) pending.append(buffer, static_cast<size_t>(n));
                size_t end;
                while ((end = pending.find('\r')) != std::string::npos) {
                    const std::string line = pending.substr(0, end + 1);
                    pending.erase(0, end + 1);
                    if (!heard_ && line.rfind(watched_, 0) == 0) {
                        fileThen_ = ReadAll(auditPath_);
                        heard_ = true;
                    }
                    WriteAll(sim_, line);
                }
            }
            if (fds[1].revents & POLLIN) {
                const ssize_t n = ::read(sim_, buffer, sizeof buffer);
                if (n > 0) WriteAll(master_, std::string(buffer, static_cast<size_t>(n)));
            }
        }
    }

    std::string auditPath_;
    std::string watched_;
    std::string path_;
    int master_ = -1;
    int holder_ = -1;
    int sim_ = -1;
    int stop_[2] = {-1, -1};
    std::thread thread_;
    std::atomic<bool> heard_{false};
    std::string fileThen_;  // written before heard_ is set, read after it is seen
};

std::string LoginName() {
    if (const char* login = ::getlogin()) return login;
    const passwd* entry = ::getpwuid(::getuid());
    return entry ? entry->pw_name : "";
}

std::string HostName() {
    char host[256] = {};
    ::gethostname(host, sizeof host - 1);
    return host;
}

long long NowMs() {
    return duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
}

const ParsedLine* FindLine(const ParsedFile& file, const std::string& action,
                           const std::string& command) {
    for (const ParsedLine& line : file.lines)
        if (line.Get("action") == action && line.Get("command") == command) return &line;
    return nullptr;
}

class AuditEndToEnd : public testing::PanelWindowTest {
protected:
    void TearDown() override {
        if (app_) {
            app_->QuitAll();
            EXPECT_TRUE(Eventually([&] { return app_->Finished(); }, 15000));
        }
        app_.reset();
        PanelWindowTest::TearDown();
    }
    // The program on one head at `link`, its trail in `auditPath`, online.
    void StartPanel(const std::string& link, const std::string& auditPath) {
        StartOptions options;
        options.heads = {{kName, link}};
        options.auditFile = QString::fromStdString(auditPath);
        app_ = std::make_unique<CControlApp>(options);
        int status = 0;
        ASSERT_TRUE(app_->Start(status));
        ASSERT_EQ(app_->Heads().size(), 1u);
        head_ = app_->Heads().front();
        window_ = app_->WindowOf(*head_);
        ASSERT_NE(window_, nullptr);
        ASSERT_TRUE(Eventually([&] { return head_->State().online; }, 20000));
    }
    void Click(const char* button) {
        auto* widget = window_->findChild<CPictureButton*>(QString::fromLatin1(button));
        ASSERT_NE(widget, nullptr) << button;
        QTest::mouseClick(widget, Qt::LeftButton);
    }
    bool LogSays(const std::string& text) const {
        for (const std::string& line : head_->Log().Lines())
            if (line.find(text) != std::string::npos) return true;
        return false;
    }
    std::string Dir() const { return dir_.path().toStdString(); }

    std::unique_ptr<CControlApp> app_;
    Head* head_ = nullptr;
    CMainDlg* window_ = nullptr;
};

TEST_F(AuditEndToEnd, StandbyIsOnTheDiskBeforeTheHeadHearsIt) {
    SimulatedHead sim(Dir(), {}, "stage");
    ASSERT_TRUE(sim.Started());
    const std::string audit = Dir() + "/audit.jsonl";
    WatchingHead line(sim.Link(), audit, "!SLEEP");
    ASSERT_TRUE(line.Ok());
    ASSERT_NO_FATAL_FAILURE(StartPanel(line.Path(), audit));

    const long long clicked = NowMs();
    ASSERT_NO_FATAL_FAILURE(Click("status.standby"));
    ASSERT_TRUE(Eventually([&] { return line.Heard(); }, 10000));
    // Passed on, and the head answered: the panel sees its sleep.
    ASSERT_TRUE(Eventually([&] { return sim.FindReceived("!SLEEP") >= 0; }));

    // What the head's end saw in the file when "!SLEEP" came: the line was there, whole.
    const std::string then = Dir() + "/then.jsonl";
    std::ofstream(then, std::ios::binary) << line.FileThen();
    const ParsedFile seen = ParseWithPython(then);
    ASSERT_TRUE(seen.read);
    EXPECT_TRUE(seen.terminated);
    EXPECT_TRUE(seen.AllValid());
    EXPECT_NE(FindLine(seen, "mode", "!SLEEP"), nullptr) << line.FileThen();

    // A few of the head's own polls since: none of them is an operator's doing.
    const int polls = sim.CountReceived("?STAT");
    ASSERT_TRUE(Eventually([&] { return sim.CountReceived("?STAT") >= polls + 2; }));
    const ParsedFile file = ParseWithPython(audit);
    ASSERT_TRUE(file.read);
    EXPECT_TRUE(file.AllValid());
    const ParsedLine* sleep = FindLine(file, "mode", "!SLEEP");
    ASSERT_NE(sleep, nullptr) << ReadAll(audit);
    EXPECT_EQ(sleep->Get("head"), kName);
    EXPECT_EQ(sleep->Get("user"), LoginName());
    EXPECT_EQ(sleep->Get("host"), HostName());
    // Written within a second of the click (the stamp has whole milliseconds).
    EXPECT_GE(sleep->timeMs, clicked - 1);
    EXPECT_LE(sleep->timeMs, clicked + 1000);
    // The connection first, with its link; then the click, and nothing else.
    ASSERT_FALSE(file.lines.empty());
    EXPECT_EQ(file.lines.front().Get("action"), "connect");
    EXPECT_EQ(file.lines.front().Get("link"), line.Path());
    EXPECT_FALSE(file.lines.front().Has("command"));
    for (const ParsedLine& each : file.lines) {
        EXPECT_TRUE(each.Get("action") == "connect" || each.Get("action") == "mode")
            << each.Get("action") << " " << each.Get("command");
    }

    // Letting the head go is recorded too, last.
    app_->QuitAll();
    ASSERT_TRUE(Eventually([&] { return app_->Finished(); }, 15000));
    const ParsedFile after = ParseWithPython(audit);
    ASSERT_FALSE(after.lines.empty());
    EXPECT_EQ(after.lines.back().Get("action"), "disconnect");
    EXPECT_EQ(after.lines.back().Get("head"), kName);
}

TEST_F(AuditEndToEnd, FullDiskShowsTheFailureAndLosesNoEarlierLine) {
    SmallDisk disk("64k");
    if (!disk.Mounted()) GTEST_SKIP() << "no tmpfs of the test's own: " << disk.Problem();
    {
        std::ofstream ballast(disk.Path() + "/ballast", std::ios::binary);
        ballast << std::string(16384, 'b');
    }
    SimulatedHead sim(Dir(), {}, "stage");
    ASSERT_TRUE(sim.Started());
    const std::string audit = disk.Path() + "/audit.jsonl";
    ASSERT_NO_FATAL_FAILURE(StartPanel(sim.Link(), audit));
    ASSERT_NO_FATAL_FAILURE(Click("status.standby"));
    ASSERT_TRUE(Eventually([&] { return sim.FindReceived("!SLEEP") >= 0; }));
    const std::string kept = ReadAll(audit);
    ASSERT_NE(kept.find("!SLEEP"), std::string::npos);

    // The disk fills up. OFF, again and again, until its line no longer fits: each one still
    // reaches the head.
    disk.Fill("filler");
    ::testing::internal::CaptureStderr();
    int clicks = 0;
    const std::string failure = "Audit trail: 'mode' (!OFF) not recorded in " + audit;
    while (clicks < 100 && !LogSays(failure)) {
        Click("status.off");
        ++clicks;
        ASSERT_TRUE(Eventually([&] { return sim.CountReceived("!OFF") >= clicks; }))
            << "click " << clicks;
    }
    const std::string err = ::testing::internal::GetCapturedStderr();
    ASSERT_TRUE(LogSays(failure)) << "still written after " << clicks << " clicks";
    EXPECT_TRUE(LogSays("No space left on device"));
    EXPECT_NE(err.find("korva-control: " + failure + ": No space left on device"),
              std::string::npos)
        << err;
    EXPECT_EQ(sim.CountReceived("!OFF"), clicks);
    EXPECT_TRUE(head_->State().online);

    // Every line from before is there as it was, and the file is whole lines only.
    const std::string now = ReadAll(audit);
    EXPECT_EQ(now.substr(0, kept.size()), kept);
    ParsedFile file = ParseWithPython(audit);
    ASSERT_TRUE(file.read);
    EXPECT_TRUE(file.terminated);
    EXPECT_TRUE(file.AllValid());
    EXPECT_NE(FindLine(file, "mode", "!SLEEP"), nullptr);

    // Room again: the next action is recorded.
    ASSERT_EQ(::unlink((disk.Path() + "/ballast").c_str()), 0);
    ASSERT_NO_FATAL_FAILURE(Click("status.test"));
    ASSERT_TRUE(Eventually([&] { return sim.FindReceived("!STBY") >= 0; }));
    file = ParseWithPython(audit);
    EXPECT_TRUE(file.AllValid());
    EXPECT_NE(FindLine(file, "mode", "!STBY"), nullptr);
}

TEST_F(AuditEndToEnd, TerminalLinesAreRecordedAsTyped) {
    SimulatedHead sim(Dir(), {}, "stage");
    ASSERT_TRUE(sim.Started());
    const std::string audit = Dir() + "/audit.jsonl";
    ASSERT_NO_FATAL_FAILURE(StartPanel(sim.Link(), audit));
    auto* terminal = window_->findChild<CTerminalPage*>();
    ASSERT_NE(terminal, nullptr);
    window_->TerminalAction()->trigger();
    ASSERT_TRUE(Eventually([&] { return terminal->IsConnected(); }, 15000));
    // Quotes, a backslash and letters beyond ASCII, as the operator enters them; the head gets
    // them in its code page.
    const QString typed = QStringLiteral(u"?SAY \"Grüße\" \\ 5 €");
    QLineEdit* edit = terminal->CommandBox()->lineEdit();
    // (Set, not typed key by key: the test's key events know ASCII only.)
    edit->setText(typed);
    QTest::keyClick(edit, Qt::Key_Return);
    ASSERT_TRUE(Eventually([&] { return sim.FindReceived("?SAY") >= 0; }));
    EXPECT_EQ(sim.Lines()[static_cast<size_t>(sim.FindReceived("?SAY"))].text,
              "?SAY \"Gr\xfc\xdf"
              "e\" \\ 5 \x80");

    const ParsedFile file = ParseWithPython(audit);
    ASSERT_TRUE(file.read);
    EXPECT_TRUE(file.AllValid());
    EXPECT_NE(FindLine(file, "terminal", typed.toStdString()), nullptr) << ReadAll(audit);
    bool switched = false;
    for (const ParsedLine& line : file.lines) switched |= line.Get("action") == "terminal-mode";
    EXPECT_TRUE(switched) << ReadAll(audit);
}

// The program itself: the trail in $XDG_STATE_HOME/korva/audit.jsonl, its folders made; a file
// named with --audit that cannot be opened ends it with status 1 and the reason.
using AuditCommandLine = testing::ProgramTest;

TEST_F(AuditCommandLine, AFileThatCannotBeOpenedEndsTheProgram) {
    struct Case {
        QStringList arguments;
        int status;
        std::string err;
    };
    const std::string missing = dir_.filePath("no/such/folder/audit.jsonl").toStdString();
    const Case cases[] = {
        {{"--audit", QString::fromStdString(missing), "--port", "COM1"},
         1,
         "korva-control: cannot append to the audit file '" + missing +
             "': No such file or directory"},
        {{"--audit", dir_.path(), "--port", "COM1"},
         1,
         "cannot append to the audit file '" + dir_.path().toStdString() + "': Is a directory"},
        {{"--audit=", "--port", "COM1"}, 2, "--audit needs a file name."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.arguments.join(' ').toStdString());
        Start(c.arguments);
        ASSERT_TRUE(panel_.waitForFinished(30000));
        EXPECT_EQ(panel_.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(panel_.exitCode(), c.status);
        const std::string err = StandardError();
        EXPECT_NE(err.find(c.err), std::string::npos) << err;
    }
}

TEST_F(AuditCommandLine, TrailGoesToTheStateHomeByDefault) {
    SimulatedHead sim(dir_.path().toStdString(), {}, "stage");
    ASSERT_TRUE(sim.Started());
    Start({"--head", QStringLiteral("stage=") + QString::fromStdString(sim.Link())});
    const std::string audit = dir_.filePath("state/korva/audit.jsonl").toStdString();
    ASSERT_TRUE(Eventually([&] { return sim.CountReceived("?STAT") >= 2; }, 15000))
        << StandardError();
    Signal(SIGTERM);
    ASSERT_TRUE(panel_.waitForFinished(15000));
    // Let go as the signal asks, and then ended by it, as a shell expects.
    EXPECT_EQ(panel_.exitStatus(), QProcess::CrashExit);
    EXPECT_EQ(panel_.exitCode(), SIGTERM);
    const ParsedFile file = ParseWithPython(audit);
    ASSERT_TRUE(file.read) << audit;
    ASSERT_EQ(file.lines.size(), 2u) << ReadAll(audit);
    EXPECT_TRUE(file.AllValid());
    EXPECT_EQ(file.lines[0].Get("action"), "connect");
    EXPECT_EQ(file.lines[0].Get("head"), "stage");
    EXPECT_EQ(file.lines[0].Get("link"), sim.Link());
    EXPECT_EQ(file.lines[1].Get("action"), "disconnect");
}

}  // namespace
}  // namespace korva
