#pragma once
// The protocol engine between the panel and the head: frames outgoing commands (terminator and
// optional checksum), sends one line at a time, waits for and re-sends until acknowledged, splits
// the incoming byte stream into lines, and watches for silence and repeated refusals. It has no
// clock of its own; the owner calls Tick() (the main window every 50 ms).

#include <cstddef>
#include <string>

#include "link/CommandQueue.h"
#include "link/SerialPort.h"
#include "link/Transport.h"

namespace korva {

class CLogSink;

// What became of the lines the link has received, since the link was made. Every completed line
// and every "Connection-Error" pseudo-line ends up in exactly one of the last five counts (or
// still waits in the receive queue), so a soak run can tell a lost line from one the link
// dropped on purpose.
struct ReceivedLineCounts {
    long long completed = 0;    // lines ended by a carriage return (not noise, not over-long)
    long long pseudoLines = 0;  // "Connection-Error" pseudo-lines queued by the watchdogs
    long long taken = 0;        // handed to the owner by TakeReceived
    long long coalesced = 0;    // replaced in the queue by a newer line that they contain
    long long dropped = 0;      // the oldest, dropped when the queue was full
    long long cleared = 0;      // still waiting when the queues were reset (reconnect, close)
};

class CDeviceLink {
public:
    // A partial incoming line longer than this is dropped: a head that never sends a carriage
    // return must not make us grow without bound.
    static constexpr size_t kMaxLineLength = 4096;
    static constexpr int kWatchdogTicks = 60;
    // Complete lines waiting for the owner. A head that floods the line faster than the owner
    // takes lines must not make us grow without bound either: beyond this the oldest received
    // line is dropped (the "Connection-Error" pseudo-line never is), and the Messages log is
    // told how many once the owner has caught up.
    static constexpr int kMaxReceivedLines = 256;

    CDeviceLink();
    ~CDeviceLink();
    CDeviceLink(const CDeviceLink&) = delete;
    CDeviceLink& operator=(const CDeviceLink&) = delete;

    bool Connect(const std::string& portName);
    void Disconnect();
    void Shutdown();
    void ResetQueues();
    void Tick();

    int QueueSend(const std::string& command, const std::string& coalescingKey,
                  bool expectsAcknowledge, const std::string& acknowledgeKey);
    bool TakeReceived(std::string& line);
    // 0 if at least one line was completed, else -1. A count of 0 or less means "nothing came".
    // Only a completed line counts as a sign of life for the silence watchdog: bytes that never
    // make a line (noise, a wrong baud rate, a line without end) count as silence on a tick.
    int ParseInput(const char* bytes, int count);

    bool IsOpen() const { return open_; }
    bool ChecksumMode() const { return checksumMode_; }
    void SetChecksumMode(bool on) { checksumMode_ = on; }
    void SetLogSink(CLogSink* sink) { logSink_ = sink; }
    const std::string& PortName() const { return portName_; }
    // The operating system's reason for the last failed open, for the Messages log.
    const std::string& LastOpenError() const { return lastOpenError_; }
    // The line behind the port name "Remote" (the remote link to a relay PC). Not owned: it must
    // outlive the link, or be detached (nullptr) while the link is closed. Without one, "Remote"
    // fails to open.
    void SetRemoteTransport(Transport* remote) { remoteTransport_ = remote; }
    bool RemoteMode() const { return remoteMode_; }

    // Framing, exposed for the terminal page and for tests.
    static char ChecksumCharacter(const std::string& command);
    static std::string WithChecksum(const std::string& command);

    // Internal state, read by tests and diagnostics.
    bool WaitingForAcknowledge() const { return waitingForAcknowledge_; }
    int AcknowledgeCountdown() const { return acknowledgeCountdown_; }
    int SilenceCountdown() const { return silenceCountdown_; }
    int ErrorCountdown() const { return errorCountdown_; }
    // Received lines dropped for room since the owner last emptied the receive queue.
    int DroppedLines() const { return droppedLines_; }
    const std::string& LastSent() const { return lastSent_; }
    const CCommandQueue& SendQueue() const { return sendQueue_; }
    const CCommandQueue& ReceiveQueue() const { return receiveQueue_; }
    const ReceivedLineCounts& LineCounts() const { return lineCounts_; }

private:
    void ReadStep();
    void SendStep();
    // Splits the bytes into lines; true when at least one line was completed.
    bool SplitLines(const char* bytes, int count);
    // One tick without a complete line.
    void SilenceTick();
    void CompleteLine();
    void EnqueueReceived(CCommandEntry entry);
    void EnqueueConnectionError();
    void ReportDroppedLines();
    void ClearReceiveQueue();
    void ApplyLineSettings();
    long WriteText(const std::string& text);
    void Log(const std::string& text);

    CSerialPort port_;
    Transport* line_ = &port_;  // the serial port, or the remote transport in remote mode
    unsigned baudRate_ = 9600;
    unsigned dataBits_ = 8;
    unsigned stopBits_ = 1;
    unsigned parity_ = 0;
    bool handshake_ = false;
    bool dtr_ = false;
    std::string portName_ = "COM1";
    bool open_ = false;
    std::string pendingOutput_;
    std::string lastSent_;
    std::string currentAcknowledgeKey_;
    std::string receiveBuffer_;
    long bytesWritten_ = 0;
    bool checksumMode_ = false;
    CCommandQueue receiveQueue_;
    CCommandQueue sendQueue_;
    bool waitingForAcknowledge_ = false;
    bool currentExpectsAcknowledge_ = false;
    int acknowledgeCountdown_ = kWatchdogTicks;
    int silenceCountdown_ = kWatchdogTicks;
    int errorCountdown_ = kWatchdogTicks;
    bool discardingOverlongLine_ = false;
    int droppedLines_ = 0;
    bool remoteMode_ = false;
    Transport* remoteTransport_ = nullptr;
    std::string lastOpenError_;
    CLogSink* logSink_ = nullptr;
    ReceivedLineCounts lineCounts_;
};

}  // namespace korva
