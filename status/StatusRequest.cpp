#include "status/StatusRequest.h"

#include "link/SafeMid.h"
#include "status/StatusReport.h"

namespace korva {

CStatusRequest::CStatusRequest() {
    CRequest::SetCommand("?STAT");
}

std::string CStatusRequest::LevelCommandWord() const {
    return VersionNumber(Version().laserVersion) > 4.1 ? "!LEV" : "!RUN";
}

namespace {
// The mode a command asks the head for, if it is a mode command.
std::optional<HeadMode> CommandedMode(const std::string& text, const std::string& levelWord) {
    if (BeginsWith(text, "!OFF")) return HeadMode::Off;
    if (BeginsWith(text, "!SLEEP")) return HeadMode::Sleep;
    if (BeginsWith(text, "!STBY")) return HeadMode::Standby;
    if (BeginsWith(text, "!RUN") || BeginsWith(text, levelWord)) return HeadMode::Run;
    return std::nullopt;
}
}  // namespace

void CStatusRequest::SetCommand(const std::string& text) {
    if (text.empty()) return;
    const std::string key = LevelCommandWord();
    if (const auto mode = CommandedMode(text, key)) commanded_ = mode;
    QueueCommand(
        Command(text).CoalescedBy(Contains(text, key) ? key : std::string()).AwaitingAcknowledge());
    SetActive(true);
}

void CStatusRequest::OnReply(const std::string& line) {
    if (!Contains(line, "?STAT") && !Contains(line, "?LEV") && !Contains(line, "?WORK") &&
        !Contains(line, "!MODUL") && !Contains(line, "!FIXED"))
        return;
    const long statAt = Find(line, "?STAT");
    if (statAt >= 0) NoteMode(SplitStatusReport(SafeMid(line, statAt)).mode);
    Hand(line);
}

void CStatusRequest::NoteMode(std::optional<HeadMode> mode) {
    if (!mode) return;
    const bool changed = reported_ && *reported_ != *mode;
    reported_ = mode;
    if (commanded_ == mode) {
        // The change the panel asked for: it knows the level it sent.
        commanded_.reset();
        return;
    }
    // A time switch, the key switch or the head's own controls changed the mode: the level
    // shown may no longer be the head's, so it is asked once.
    if (changed) {
        QueueCommand(Command("?LEV").CoalescedBy("?LEV").AnsweredBy("?LEV"));
        SetActive(true);
    }
}

void CStatusRequest::OnTick(int counter) {
    if (counter != 1000) return;
    // A poll still waiting in the queue is replaced, not doubled.
    QueueCommand(Command("?STAT").CoalescedBy("?STAT").AnsweredBy("?STAT"));
    SetActive(true);
    const bool hoursDue = hoursCountdown_ <= kHoursPollStep;
    hoursCountdown_ -= kHoursPollStep;
    if (hoursDue) {
        QueueCommand(Command("?WORK").AnsweredBy("?WORK"));
        hoursCountdown_ = kHoursPollPeriod;
    }
}

}  // namespace korva
