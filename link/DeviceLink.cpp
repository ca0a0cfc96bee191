#include "link/DeviceLink.h"

#include <algorithm>

#include "link/LogSink.h"
#include "link/SafeMid.h"

namespace korva {

namespace {

constexpr char kCarriageReturn = '\r';

}  // namespace

CDeviceLink::CDeviceLink(LinkClock clock) : clock_(std::move(clock)) {}

CDeviceLink::~CDeviceLink() {
    Shutdown();
}

char CDeviceLink::ChecksumCharacter(const std::string& command) {
    unsigned sum = 0;
    for (const char c : command) sum += static_cast<unsigned char>(c) + 1u;
    const unsigned char check = static_cast<unsigned char>((222u - (sum & 0xFFu)) & 0xFFu);
    // The checksum must never end the line early.
    return static_cast<char>(check == 13 ? 14 : check);
}

std::string CDeviceLink::WithChecksum(const std::string& command) {
    if (command.empty()) return command;
    std::string framed;
    framed.reserve(command.size() + 2);
    framed += command;
    framed += ' ';
    framed += ChecksumCharacter(command);
    return framed;
}

bool CDeviceLink::Connect(const std::string& portName) {
    return Connect(port_, portName);
}

bool CDeviceLink::Connect(Transport& line, const std::string& name) {
    if (open_) return true;
    portName_ = name;
    line_->Close();
    ResetQueues();
    line_ = &line;
    open_ = line_->Open(name);
    lastOpenError_ = open_ ? std::string() : line_->LastError();
    if (open_) line_->SetLineFormat(LineFormat{});
    // A line that did not open is not kept: its owner may let go of it at once.
    if (!open_) line_ = &port_;
    ResetQueues();
    return open_;
}

void CDeviceLink::ClearReceiveQueue() {
    lineCounts_.cleared += receiveQueue_.Count();
    receiveQueue_.Clear();
}

void CDeviceLink::ResetQueues() {
    ReportDroppedLines();
    ClearReceiveQueue();
    sendQueue_.Clear();
    pendingOutput_.clear();
    bytesWritten_ = 0;
    waitingForAcknowledge_ = false;
    writeRetryAt_ = kNever;
    // A verdict on the line as it was is no verdict on the line as it is now.
    connectionLost_ = false;
    silenceDeadline_ = clock_() + kSilenceLimit;
    resendSlot_ = 1;
}

void CDeviceLink::Disconnect() {
    ResetQueues();
    line_->Close();
    line_ = &port_;
    open_ = false;
    waitingForAcknowledge_ = false;
    checksumMode_ = false;
}

void CDeviceLink::Shutdown() {
    if (!open_) return;
    Disconnect();
    ClearReceiveQueue();
    sendQueue_.Clear();
}

int CDeviceLink::QueueSend(Command command) {
    return sendQueue_.Enqueue(std::move(command));
}

bool CDeviceLink::TakeReceived(std::string& line) {
    Command received;
    const bool took = receiveQueue_.TakeHead(received);
    if (took) line = std::move(received.text);
    if (took) ++lineCounts_.taken;
    // The owner has caught up: one log line for the whole overflow, not one per dropped line.
    if (receiveQueue_.Empty()) ReportDroppedLines();
    return took;
}

bool CDeviceLink::TakeConnectionLost() {
    const bool lost = connectionLost_;
    connectionLost_ = false;
    return lost;
}

void CDeviceLink::ReportDroppedLines() {
    if (droppedLines_ == 0) return;
    Log("Receive queue full: " + std::to_string(droppedLines_) +
        (droppedLines_ == 1 ? " old line" : " old lines") + " dropped");
    droppedLines_ = 0;
}

long CDeviceLink::ReadChunk() {
    if (!open_) return 0;
    char buffer[kReadChunk];
    const long got = line_->Read(buffer, kReadChunk);
    if (got > 0) SplitLines(buffer, got);
    return got;
}

bool CDeviceLink::ReadAvailable() {
    for (long total = 0; total < kReadBudget;) {
        const long got = ReadChunk();
        if (got < 0) return false;
        if (got == 0) break;
        total += got;
    }
    return true;
}

void CDeviceLink::GiveUp() {
    connectionLost_ = true;
    ++lineCounts_.lostEvents;
}

void CDeviceLink::EnqueueReceived(CCommandEntry entry) {
    const int count = receiveQueue_.Enqueue(std::move(entry));
    // -1 is a replacement (or, without memory, the new line not queued at all): one line gone
    // either way.
    if (count < 0) ++lineCounts_.coalesced;
    if (count <= kMaxReceivedLines) return;
    // Over the cap after an append: drop the oldest line.
    Command oldest;
    receiveQueue_.TakeHead(oldest);
    ++droppedLines_;
    ++lineCounts_.dropped;
}

int CDeviceLink::ParseInput(const char* bytes, int count) {
    if (count <= 0 || bytes == nullptr) return -1;
    return SplitLines(bytes, count) ? 0 : -1;
}

bool CDeviceLink::SplitLines(const char* bytes, long count) {
    bool completed = false;
    const char* const end = bytes + count;
    for (const char* p = bytes; p != end;) {
        if (discardingOverlongLine_) {
            // The tail of a line already dropped is no line of its own: skip to its end.
            const char* cr = std::find(p, end, kCarriageReturn);
            if (cr == end) break;
            discardingOverlongLine_ = false;
            p = cr + 1;
            continue;
        }
        // Take the run of bytes up to the next carriage return in one go.
        const char* cr = std::find(p, end, kCarriageReturn);
        receiveBuffer_.append(p, cr);
        if (receiveBuffer_.size() > kMaxLineLength) {
            Log("Discarded an incoming line of more than " + std::to_string(kMaxLineLength) +
                " bytes without a carriage return");
            receiveBuffer_.clear();
            receiveBuffer_.shrink_to_fit();
            discardingOverlongLine_ = true;
            p = cr;
            continue;
        }
        if (cr == end) break;
        p = cr + 1;
        if (receiveBuffer_.empty()) continue;
        CompleteLine();
        completed = true;
    }
    // A complete line is the only proof that the head is there and speaking our protocol.
    if (completed) silenceDeadline_ = clock_() + kSilenceLimit;
    return completed;
}

void CDeviceLink::CompleteLine() {
    const std::string& line = receiveBuffer_;
    if (waitingForAcknowledge_ && !lastSent_.empty() && Contains(line, currentAcknowledgeKey_)) {
        if (Contains(line, "ACK")) {
            waitingForAcknowledge_ = false;
            errorCountdown_ = kErrorsAfterAcknowledge;
        }
        if (Contains(line, "ERR")) {
            if (Contains(lastSent_, "CHK")) {
                // The head may refuse checksum negotiation; that is an answer, not a fault.
                waitingForAcknowledge_ = false;
            } else if (--errorCountdown_ <= 0) {
                // The link keeps waiting and re-sending; the owner's reaction to the lost
                // connection ends it.
                GiveUp();
                errorCountdown_ = kErrorsAfterAcknowledge;
            }
        }
    }
    ++lineCounts_.completed;
    // A newer copy of a line still waiting replaces it.
    EnqueueReceived(Command(line).CoalescedBy(line));
    receiveBuffer_.clear();
}

bool CDeviceLink::ReadyForCommand() const {
    return open_ && pendingOutput_.empty() && !waitingForAcknowledge_ && sendQueue_.Empty() &&
           clock_() >= nextLineAllowed_;
}

LinkTime CDeviceLink::NextDeadline() const {
    if (!open_) return kNever;
    LinkTime next = silenceDeadline_;
    if (!pendingOutput_.empty()) {
        next = std::min(next, writeRetryAt_);
    } else if (waitingForAcknowledge_) {
        next = std::min(next, acknowledgeCycleStart_ + resendSlot_ * kResendPeriod);
    } else if (!sendQueue_.Empty()) {
        next = std::min(next, nextLineAllowed_);
    }
    return next;
}

void CDeviceLink::Service() {
    if (!open_) return;
    const LinkTime now = clock_();
    if (now >= silenceDeadline_) {
        GiveUp();
        silenceDeadline_ = now + kSilenceLimit;
    }
    WriteStep(now);
}

void CDeviceLink::WriteStep(LinkTime now) {
    if (!pendingOutput_.empty()) {
        Log("RestSending:" + pendingOutput_ + "(" + currentAcknowledgeKey_ + ")!");
        // A line that needed a second write is answered by any acknowledgement.
        pendingIsNewEntry_ = false;
        WritePending();
    } else if (waitingForAcknowledge_) {
        ResendStep(now);
    } else if (!sendQueue_.Empty() && now >= nextLineAllowed_) {
        StartLine(now);
    }
}

void CDeviceLink::ResendStep(LinkTime now) {
    // Slots that passed unseen (a busy machine) are not made up for: one re-send at most.
    bool resend = false;
    while (now >= acknowledgeCycleStart_ + resendSlot_ * kResendPeriod) {
        if (resendSlot_ == kResendsPerCycle) {
            acknowledgeCycleStart_ += kResendsPerCycle * kResendPeriod;
            resendSlot_ = 1;
            resend = false;
        } else {
            ++resendSlot_;
            resend = true;
        }
    }
    if (!resend) return;
    pendingOutput_ = lastSent_ + kCarriageReturn;
    pendingIsNewEntry_ = false;
    WritePending();
}

void CDeviceLink::StartLine(LinkTime now) {
    Command command;
    if (!sendQueue_.TakeHead(command)) return;
    takenAcknowledgeKey_ = command.acknowledgeKey;
    pendingOutput_ = (checksumMode_ ? WithChecksum(command.text) : command.text) + kCarriageReturn;
    pendingIsNewEntry_ = true;
    currentExpectsAcknowledge_ = command.expectsAcknowledge;
    currentAcknowledgeKey_ = takenAcknowledgeKey_;
    acknowledgeCycleStart_ = now;
    resendSlot_ = 1;
    nextLineAllowed_ = now + kLineGap;
    Log("GetFromHead()");
    WritePending();
}

void CDeviceLink::WritePending() {
    const long written = line_->Write(pendingOutput_.data() + bytesWritten_,
                                      static_cast<long>(pendingOutput_.size()) - bytesWritten_);
    if (written > 0) bytesWritten_ += written;
    if (bytesWritten_ != static_cast<long>(pendingOutput_.size())) {
        // A line with a descriptor says when it can take more; another one is simply asked again.
        writeRetryAt_ = line_->Descriptor() >= 0 ? kNever : clock_() + kWriteRetry;
        return;
    }
    writeRetryAt_ = kNever;
    bytesWritten_ = 0;
    Log("Sending:" + pendingOutput_ + "(" + currentAcknowledgeKey_ + ")!");
    lastSent_ = pendingOutput_;
    lastSent_.erase(std::remove(lastSent_.begin(), lastSent_.end(), kCarriageReturn),
                    lastSent_.end());
    // After a re-send or a completed rest, any acknowledgement answers the line.
    currentAcknowledgeKey_ = pendingIsNewEntry_ ? takenAcknowledgeKey_ : std::string();
    pendingIsNewEntry_ = false;
    pendingOutput_.clear();
    if (currentExpectsAcknowledge_) waitingForAcknowledge_ = true;
}

void CDeviceLink::Log(const std::string& text) {
    if (logSink_ != nullptr) logSink_->Append(text);
}

}  // namespace korva
