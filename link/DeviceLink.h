#pragma once
// The protocol engine between the panel and the head: frames outgoing commands (terminator and
// optional checksum), sends one line at a time, waits for and re-sends until acknowledged, splits
// the incoming byte stream into lines, and watches for silence and repeated refusals. It keeps no
// timer of its own: its owner calls ReadAvailable() when the line has bytes, Service() when
// something may be due, and arms one timer for NextDeadline().

#include <cstddef>
#include <string>

#include "link/CommandQueue.h"
#include "link/LinkClock.h"
#include "link/SerialPort.h"
#include "link/Transport.h"

namespace korva {

class CLogSink;

// What became of the lines the link has received, since the link was made. Every completed line
// ends up in exactly one of the last four counts (or still waits in the receive queue), so a
// soak run can tell a lost line from one the link dropped on purpose.
struct ReceivedLineCounts {
    long long completed = 0;   // lines ended by a carriage return (not noise, not over-long)
    long long lostEvents = 0;  // times the silence or refusal watchdog gave up on the head
    long long taken = 0;       // handed to the owner by TakeReceived
    long long coalesced = 0;   // replaced in the queue by a newer line that they contain
    long long dropped = 0;     // the oldest, dropped when the queue was full
    long long cleared = 0;     // still waiting when the queues were reset (reconnect, close)
};

class CDeviceLink {
public:
    // A partial incoming line longer than this is dropped: a head that never sends a carriage
    // return must not make us grow without bound.
    static constexpr size_t kMaxLineLength = 4096;
    // Complete lines waiting for the owner. A head that floods the line faster than the owner
    // takes lines must not make us grow without bound either: beyond this the oldest received
    // line is dropped, and the Messages log is told how many once the owner has caught up.
    static constexpr int kMaxReceivedLines = 256;
    // Bytes taken from the line in one ReadAvailable(), so that a flood cannot hold the caller;
    // the rest stays in the driver until the next call.
    static constexpr long kReadBudget = 16384;
    // One read takes at most this much: a line is at least two bytes, so one read's lines always
    // fit the receive queue, and an owner that takes them after every read loses none.
    static constexpr long kReadChunk = 2 * kMaxReceivedLines;

    // The wire's timing. A line waiting for its acknowledgement is sent again every 500 ms, five
    // times in each 3 s cycle (not at the cycle's end); 3 s without a complete line, or too many
    // refusals, mean the head is lost; a new line goes out at most every 100 ms.
    static constexpr LinkDuration kResendPeriod{500};
    static constexpr int kResendsPerCycle = 6;  // the sixth slot of a cycle stays silent
    static constexpr LinkDuration kSilenceLimit{3000};
    static constexpr LinkDuration kLineGap{100};
    // A line without a descriptor that refused a write is tried again after this long.
    static constexpr LinkDuration kWriteRetry{50};
    // Refusals allowed before the first acknowledgement, and after it.
    static constexpr int kErrorsBeforeAcknowledge = 60;
    static constexpr int kErrorsAfterAcknowledge = 5;

    explicit CDeviceLink(LinkClock clock = SteadyNow);
    ~CDeviceLink();
    CDeviceLink(const CDeviceLink&) = delete;
    CDeviceLink& operator=(const CDeviceLink&) = delete;

    // Opens the link's own serial port by its name.
    bool Connect(const std::string& portName);
    // Opens `line` (not owned: it must stay alive until the link is disconnected) as `name`.
    bool Connect(Transport& line, const std::string& name);
    void Disconnect();
    void Shutdown();
    void ResetQueues();

    // One read of at most kReadChunk bytes, split into lines: the count read, 0 when the line
    // had nothing, -1 when it failed (hung up). A failed line's descriptor stays readable, so
    // the owner stops watching it until the link is opened again, and the silence watchdog ends
    // the connection as usual.
    long ReadChunk();
    // Reads until the line has nothing more or kReadBudget bytes were taken; false when the line
    // failed. Lines beyond what the receive queue holds push the oldest out: an owner that wants
    // every line reads chunk by chunk and takes the lines in between.
    bool ReadAvailable();
    // Whatever is due now: the silence watchdog, a re-send, the rest of a short write, the next
    // queued line.
    void Service();
    // When Service() must run next, at the latest (kNever: only new bytes or commands matter).
    LinkTime NextDeadline() const;
    // A line is half written and the line took no more: wait until it can take bytes again.
    bool WantsWritable() const { return !pendingOutput_.empty() && line_->Descriptor() >= 0; }
    // Free for the next command: nothing being written, nothing awaiting its acknowledgement,
    // nothing queued, and the 100 ms since the last new line are over.
    bool ReadyForCommand() const;
    LinkTime NextLineAllowed() const { return nextLineAllowed_; }
    // The silence or refusal watchdog gave up on the head since the last call (once each time).
    bool TakeConnectionLost();

    int QueueSend(Command command);
    bool TakeReceived(std::string& line);
    // Relayed or injected bytes: split into lines like bytes read from the line. 0 if at least
    // one line was completed, else -1. Only a completed line counts as a sign of life: bytes that
    // never make a line (noise, a wrong baud rate, a line without end) leave the watchdog running.
    int ParseInput(const char* bytes, int count);

    bool IsOpen() const { return open_; }
    bool ChecksumMode() const { return checksumMode_; }
    void SetChecksumMode(bool on) { checksumMode_ = on; }
    void SetLogSink(CLogSink* sink) { logSink_ = sink; }
    const std::string& PortName() const { return portName_; }
    // The operating system's reason for the last failed open, for the Messages log.
    const std::string& LastOpenError() const { return lastOpenError_; }
    // The line in use (the link's own serial port, or the line it was connected with).
    Transport& Line() { return *line_; }
    const LinkClock& Clock() const { return clock_; }

    // Framing, exposed for the terminal and for tests.
    static char ChecksumCharacter(const std::string& command);
    static std::string WithChecksum(const std::string& command);

    // Internal state, read by tests and diagnostics.
    bool WaitingForAcknowledge() const { return waitingForAcknowledge_; }
    int ErrorCountdown() const { return errorCountdown_; }
    // Received lines dropped for room since the owner last emptied the receive queue.
    int DroppedLines() const { return droppedLines_; }
    const std::string& LastSent() const { return lastSent_; }
    const CCommandQueue& SendQueue() const { return sendQueue_; }
    const CCommandQueue& ReceiveQueue() const { return receiveQueue_; }
    const ReceivedLineCounts& LineCounts() const { return lineCounts_; }

private:
    void WriteStep(LinkTime now);
    void ResendStep(LinkTime now);
    void StartLine(LinkTime now);
    void WritePending();
    // Splits the bytes into lines; true when at least one line was completed.
    bool SplitLines(const char* bytes, long count);
    void CompleteLine();
    void EnqueueReceived(CCommandEntry entry);
    void GiveUp();
    void ReportDroppedLines();
    void ClearReceiveQueue();
    void Log(const std::string& text);

    LinkClock clock_;
    CSerialPort port_;
    Transport* line_ = &port_;  // the own serial port, or the line connected with
    std::string portName_ = "COM1";
    bool open_ = false;
    std::string pendingOutput_;
    std::string lastSent_;
    std::string currentAcknowledgeKey_;
    std::string takenAcknowledgeKey_;  // the key of the entry being written, for its completion
    bool pendingIsNewEntry_ = false;   // the pending output is a new entry, not a re-send
    std::string receiveBuffer_;
    long bytesWritten_ = 0;
    bool checksumMode_ = false;
    CCommandQueue receiveQueue_;
    CCommandQueue sendQueue_;
    bool waitingForAcknowledge_ = false;
    bool currentExpectsAcknowledge_ = false;
    LinkTime acknowledgeCycleStart_{};  // when the line awaiting its acknowledgement was taken
    int resendSlot_ = 1;                // the next re-send slot of the cycle, 1 to 6
    LinkTime silenceDeadline_ = kNever;
    LinkTime nextLineAllowed_{};
    LinkTime writeRetryAt_ = kNever;
    int errorCountdown_ = kErrorsBeforeAcknowledge;
    bool connectionLost_ = false;
    bool discardingOverlongLine_ = false;
    int droppedLines_ = 0;
    std::string lastOpenError_;
    CLogSink* logSink_ = nullptr;
    ReceivedLineCounts lineCounts_;
};

}  // namespace korva
