#include "link/DeviceLink.h"

#include <algorithm>

#include "link/LogSink.h"
#include "link/SafeMid.h"

namespace korva {

namespace {

constexpr char kCarriageReturn = '\r';
constexpr int kResendEvery = 10;
// After the head has acknowledged once, it is trusted to answer properly: a handful of refusals
// then means the line is in trouble.
constexpr int kErrorsAfterAcknowledge = 5;
constexpr int kReadChunk = 256;
const char* const kConnectionError = "Connection-Error";

}  // namespace

CDeviceLink::CDeviceLink() = default;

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
    if (open_) return true;
    portName_ = portName;
    line_->Close();
    ResetQueues();
    remoteMode_ = portName == "Remote";
    line_ = remoteMode_ ? remoteTransport_ : &port_;
    if (line_ == nullptr) {
        line_ = &port_;
        remoteMode_ = false;
        open_ = false;
        lastOpenError_ = "remote operation is not available";
        return false;
    }
    open_ = line_->Open(portName);
    if (!open_) remoteMode_ = false;
    lastOpenError_ = open_ ? std::string() : line_->LastError();
    if (open_ && !remoteMode_) ApplyLineSettings();
    ResetQueues();
    return open_;
}

void CDeviceLink::ApplyLineSettings() {
    // Their results are not examined: a device that refuses one is found out by the silence
    // watchdog.
    port_.SetBaudRate(baudRate_);
    port_.SetDataFormat(static_cast<std::uint8_t>(dataBits_), stopBits_);
    port_.SetHandshake(handshake_);
    port_.SetDtr(dtr_);
    port_.SetParity(parity_ != 0, parity_ != 1);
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
    silenceCountdown_ = kWatchdogTicks;
    acknowledgeCountdown_ = kWatchdogTicks;
}

void CDeviceLink::Disconnect() {
    ResetQueues();
    line_->Close();
    line_ = &port_;
    remoteMode_ = false;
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

int CDeviceLink::QueueSend(const std::string& command, const std::string& coalescingKey,
                           bool expectsAcknowledge, const std::string& acknowledgeKey) {
    CCommandEntry entry;
    entry.command = command;
    entry.coalescingKey = coalescingKey;
    entry.expectsAcknowledge = expectsAcknowledge;
    entry.acknowledgeKey = acknowledgeKey;
    return sendQueue_.Enqueue(std::move(entry));
}

bool CDeviceLink::TakeReceived(std::string& line) {
    std::string coalescingKey;
    std::string acknowledgeKey;
    bool expectsAcknowledge = false;
    const bool took =
        receiveQueue_.TakeHead(line, coalescingKey, expectsAcknowledge, acknowledgeKey);
    if (took) ++lineCounts_.taken;
    // The owner has caught up: one log line for the whole overflow, not one per dropped line.
    if (receiveQueue_.Empty()) ReportDroppedLines();
    return took;
}

void CDeviceLink::ReportDroppedLines() {
    if (droppedLines_ == 0) return;
    Log("Receive queue full: " + std::to_string(droppedLines_) +
        (droppedLines_ == 1 ? " old line" : " old lines") + " dropped");
    droppedLines_ = 0;
}

void CDeviceLink::Tick() {
    if (!open_) return;
    ReadStep();
    SendStep();
}

void CDeviceLink::ReadStep() {
    char buffer[kReadChunk];
    const long got = line_->Read(buffer, kReadChunk);
    if (got <= 0 || !SplitLines(buffer, static_cast<int>(got))) SilenceTick();
}

void CDeviceLink::SilenceTick() {
    if (--silenceCountdown_ <= 0) {
        EnqueueConnectionError();
        silenceCountdown_ = kWatchdogTicks;
    }
}

void CDeviceLink::EnqueueConnectionError() {
    CCommandEntry entry;
    entry.command = kConnectionError;
    entry.coalescingKey = kConnectionError;
    ++lineCounts_.pseudoLines;
    EnqueueReceived(std::move(entry));
}

void CDeviceLink::EnqueueReceived(CCommandEntry entry) {
    const int count = receiveQueue_.Enqueue(std::move(entry));
    // -1 is a replacement (or, without memory, the new line not queued at all): one line gone
    // either way.
    if (count < 0) ++lineCounts_.coalesced;
    if (count <= kMaxReceivedLines) return;
    // Over the cap after an append: drop the oldest line. The pseudo-line (there is at most one,
    // it coalesces) is what makes the owner recover, so it goes to the back instead of away.
    std::string command, coalescingKey, acknowledgeKey;
    bool expectsAcknowledge = false;
    receiveQueue_.TakeHead(command, coalescingKey, expectsAcknowledge, acknowledgeKey);
    if (command == kConnectionError) {
        CCommandEntry moved;
        moved.command = command;
        moved.coalescingKey = coalescingKey;
        if (receiveQueue_.Enqueue(std::move(moved)) < 0) ++lineCounts_.coalesced;
        receiveQueue_.TakeHead(command, coalescingKey, expectsAcknowledge, acknowledgeKey);
    }
    ++droppedLines_;
    ++lineCounts_.dropped;
}

int CDeviceLink::ParseInput(const char* bytes, int count) {
    // Bytes handed in here come besides the tick's own read, so a fragment is no tick of its
    // own: only "nothing came" counts down, and only a completed line counts as life.
    if (count <= 0 || bytes == nullptr) {
        SilenceTick();
        return -1;
    }
    return SplitLines(bytes, count) ? 0 : -1;
}

bool CDeviceLink::SplitLines(const char* bytes, int count) {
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
    if (completed) silenceCountdown_ = kWatchdogTicks;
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
                // The link keeps waiting and re-sending; the owner's reaction to the
                // pseudo-line ends it.
                EnqueueConnectionError();
                errorCountdown_ = kErrorsAfterAcknowledge;
            }
        }
    }
    CCommandEntry entry;
    entry.command = line;
    entry.coalescingKey = line;
    ++lineCounts_.completed;
    EnqueueReceived(std::move(entry));
    receiveBuffer_.clear();
}

long CDeviceLink::WriteText(const std::string& text) {
    const long written = line_->Write(text.data(), static_cast<long>(text.size()));
    return written > 0 ? written : 0;
}

void CDeviceLink::SendStep() {
    std::string text;
    std::string takenKey;
    bool tookEntry = false;

    if (!pendingOutput_.empty()) {
        text = SafeMid(pendingOutput_, bytesWritten_);
        Log("RestSending:" + pendingOutput_ + "(" + currentAcknowledgeKey_ + ")!");
    } else if (waitingForAcknowledge_) {
        --acknowledgeCountdown_;
        Log("Ackfaild minus");
        if (acknowledgeCountdown_ <= 0) {
            acknowledgeCountdown_ = kWatchdogTicks;
        } else if (acknowledgeCountdown_ % kResendEvery == 0) {
            pendingOutput_ = lastSent_ + kCarriageReturn;
            text = pendingOutput_;
        }
    } else {
        std::string command;
        std::string coalescingKey;
        bool expectsAcknowledge = false;
        if (sendQueue_.TakeHead(command, coalescingKey, expectsAcknowledge, takenKey)) {
            pendingOutput_ = (checksumMode_ ? WithChecksum(command) : command) + kCarriageReturn;
            text = pendingOutput_;
            currentExpectsAcknowledge_ = expectsAcknowledge;
            currentAcknowledgeKey_ = takenKey;
            acknowledgeCountdown_ = kWatchdogTicks;
            tookEntry = true;
            Log("GetFromHead()");
        } else {
            Log("GetFromHead() failed");
        }
    }

    if (text.empty()) return;
    bytesWritten_ += WriteText(text);
    if (bytesWritten_ != static_cast<long>(pendingOutput_.size())) return;

    bytesWritten_ = 0;
    Log("Sending:" + pendingOutput_ + "(" + currentAcknowledgeKey_ + ")!");
    lastSent_ = pendingOutput_;
    lastSent_.erase(std::remove(lastSent_.begin(), lastSent_.end(), kCarriageReturn),
                    lastSent_.end());
    // After a re-send or a completed rest, any acknowledgement answers the line.
    currentAcknowledgeKey_ = tookEntry ? takenKey : std::string();
    pendingOutput_.clear();
    if (currentExpectsAcknowledge_) waitingForAcknowledge_ = true;
}

void CDeviceLink::Log(const std::string& text) {
    if (logSink_ != nullptr) logSink_->Append(text);
}

}  // namespace korva
