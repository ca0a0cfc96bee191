#include "tools/relay/RelayService.h"

#include <arpa/inet.h>
#include <poll.h>

#include <algorithm>
#include <chrono>

#include "remote/RpcClient.h"

namespace korva::relay {

namespace {

// The call reached us but could not be carried out (the head's port refused the text).
constexpr std::uint32_t kCallFailed = 0x000006BE;

std::string Printable(const std::string& text) {
    std::string out;
    for (const char c : text) {
        const auto b = static_cast<unsigned char>(c);
        if (b >= 32 && b < 127) {
            out += c;
        } else {
            static const char* const digits = "0123456789abcdef";
            out += "\\x";
            out += digits[b >> 4];
            out += digits[b & 15];
        }
    }
    return out;
}

// The address callbacks are made from: the one we serve on, or any (empty) for all of them.
std::string CallbackSource(const std::string& listenAddress) {
    in_addr address{};
    if (::inet_pton(AF_INET, listenAddress.c_str(), &address) != 1 ||
        address.s_addr == htonl(INADDR_ANY))
        return {};
    return listenAddress;
}

std::string Dotted(const std::array<std::int32_t, 4>& parts) {
    return std::to_string(parts[0]) + "." + std::to_string(parts[1]) + "." +
           std::to_string(parts[2]) + "." + std::to_string(parts[3]);
}

}  // namespace

CRelayService::CRelayService(RelayOptions options, Report report, rpc::RpcServer::Limits limits)
    : options_(std::move(options)),
      // A panel that drives several relays on one machine (each serving on an address of its
      // own) has one callback server for them all and tells them apart by where a call comes
      // from; so a relay bound to one address calls from that address too. Serving on all
      // addresses leaves the choice to the routing table.
      callbackFrom_(CallbackSource(options_.listenAddress)),
      report_(std::move(report)),
      log_(std::make_shared<rpc::LogLimiter>(report_)),
      server_(
          rpc::kRelayInterface,
          [this](const std::string& peer, std::uint16_t opnum, const rpc::Bytes& stub) {
              return OnCall(peer, opnum, stub);
          },
          limits) {
    server_.SetAllowedHosts(options_.allow);
    server_.SetLog(log_);
}

CRelayService::~CRelayService() {
    Stop();
}

bool CRelayService::Start(std::string& error) {
    if (!port_.Open(options_.device)) {
        // The port's own reason already names the device and what failed.
        error = port_.LastError();
        return false;
    }
    // 9600 baud, 8 data bits, no parity, 1 stop bit, no handshake. A pseudo-terminal has no
    // modem lines; that refusal does not matter.
    port_.SetBaudRate(9600);
    port_.SetDataFormat(8, 1);
    port_.SetParity(false, false);
    port_.SetHandshake(false);
    if (!server_.Start(options_.listenAddress, options_.port, error)) {
        port_.Close();
        return false;
    }
    reader_ = std::thread(&CRelayService::ReadLoop, this);
    caller_ = std::thread(&CRelayService::CallbackLoop, this);
    return true;
}

void CRelayService::Stop() {
    server_.Stop();
    {
        std::lock_guard<std::mutex> lock(mutex_);
        stopping_ = true;
    }
    changed_.notify_all();
    if (reader_.joinable()) reader_.join();
    if (caller_.joinable()) caller_.join();
    port_.Close();
}

void CRelayService::Note(const std::string& kind, const std::string& line,
                         const std::string& counted, bool notice) {
    log_->Event(kind, line, counted, notice);
}

bool CRelayService::Allowed(const std::string& host) const {
    return std::find(options_.allow.begin(), options_.allow.end(), host) != options_.allow.end();
}

std::uint32_t CRelayService::OnCall(const std::string& peer, std::uint16_t opnum,
                                    const rpc::Bytes& stub) {
    // The server turns other hosts away as they connect; this holds should that ever change.
    if (!Allowed(peer)) {
        Note("refused call " + peer, "refused a call from " + peer + " (not in --allow)",
             "calls refused from " + peer + " (not in --allow)");
        return rpc::status::kAccessDenied;
    }
    rpc::RelayArguments args;
    switch (opnum) {
        case rpc::op::kRelayAttach: {
            if (!rpc::DecodeRelayAttach(stub, args)) return rpc::status::kBadStubData;
            const bool octets = std::all_of(args.address.begin(), args.address.end(),
                                            [](std::int32_t p) { return p >= 0 && p <= 255; });
            const std::string host = Dotted(args.address);
            if (!octets || !Allowed(host)) {
                Note("refused callback " + peer,
                     "refused to call back " + host + " for " + peer + " (not in --allow)",
                     "attaches from " + peer + " refused (callback address not in --allow)");
                return rpc::status::kAccessDenied;
            }
            std::lock_guard<std::mutex> lock(mutex_);
            if (attached_ && panel_.peer != peer)
                Note("replaced " + panel_.peer, "panel at " + panel_.peer + " replaced",
                     "times the panel at " + panel_.peer + " was replaced", true);
            attached_ = true;
            panel_ = Panel{peer, args.address, host, args.number, args.name};
            lines_.clear();
            Note("attached " + peer,
                 "attached " + peer + " (" + args.name + ", " + std::to_string(args.number) +
                     "), calling back " + host + ":" + std::to_string(options_.callbackPort) +
                     (callbackFrom_.empty() ? "" : " from " + callbackFrom_),
                 "attaches from " + peer, true);
            return 0;
        }
        case rpc::op::kRelayDetach: {
            if (!rpc::DecodeRelayAttach(stub, args)) return rpc::status::kBadStubData;
            std::lock_guard<std::mutex> lock(mutex_);
            if (attached_ && panel_.peer == peer && panel_.address == args.address) {
                attached_ = false;
                lines_.clear();
                Note("detached " + peer, "detached " + peer, "detaches of " + peer, true);
            }
            return 0;
        }
        case rpc::op::kRelaySend: {
            if (!rpc::DecodeRelaySend(stub, args)) return rpc::status::kBadStubData;
            {
                std::lock_guard<std::mutex> lock(mutex_);
                if (!attached_ || panel_.peer != peer || panel_.address != args.address) {
                    Note("not attached " + peer, "refused a send from " + peer + " (not attached)",
                         "calls refused from " + peer + " (not attached)");
                    return rpc::status::kAccessDenied;
                }
            }
            if (args.text.size() > kMaxSendText) {
                Note("too long " + peer,
                     "refused a text of " + std::to_string(args.text.size()) + " characters from " +
                         peer + " (at most " + std::to_string(kMaxSendText) + ")",
                     "texts from " + peer + " refused as too long");
                return rpc::status::kInvalidBound;
            }
            if (options_.verbose) report_("to head: " + Printable(args.text));
            return WriteToHead(args.text) ? 0 : kCallFailed;
        }
        default:
            return rpc::status::kOperationOutOfRange;
    }
}

bool CRelayService::WriteToHead(const std::string& text) {
    // Only writers wait for each other here: the read loop never takes this lock, so the
    // head's lines are relayed while a text is on its way out.
    std::lock_guard<std::mutex> lock(writeMutex_);
    // The port never blocks; this call (on a connection's own thread) waits for room, as long
    // as a line at any sane speed needs for the text: a second, and a millisecond a byte.
    using Clock = std::chrono::steady_clock;
    const auto deadline =
        Clock::now() + std::chrono::milliseconds(1000 + static_cast<long>(text.size()));
    std::size_t written = 0;
    while (written < text.size()) {
        const long n = port_.Write(text.data() + written, static_cast<long>(text.size() - written));
        if (n > 0) {
            written += static_cast<std::size_t>(n);
            continue;
        }
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
        if (n == 0 && left > 0) {
            pollfd room{port_.Descriptor(), POLLOUT, 0};
            ::poll(&room, 1, static_cast<int>(std::min<long long>(left, 100)));
            continue;
        }
        Note("write failed", "write to " + options_.device + " failed",
             "writes to " + options_.device + " failed");
        return false;
    }
    return true;
}

void CRelayService::ReadLoop() {
    std::string partial;
    bool failing = false;
    for (;;) {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            if (stopping_) return;
        }
        char buffer[256];
        const long n = port_.Read(buffer, sizeof buffer);
        if (n <= 0) {
            if (n < 0 && !failing)
                Note("read failed", "read from " + options_.device + " failed",
                     "spells of failed reads from " + options_.device);
            failing = n < 0;
            std::this_thread::sleep_for(std::chrono::milliseconds(n < 0 ? 200 : 5));
            continue;
        }
        failing = false;
        std::lock_guard<std::mutex> lock(mutex_);
        for (long i = 0; i < n; ++i) {
            partial += buffer[i];
            // A head that never ends its line must not make us grow without bound.
            if (buffer[i] != '\r' && partial.size() < kMaxLineLength) continue;
            if (attached_) {
                if (lines_.size() < kMaxWaitingLines) {
                    lines_.push_back(partial);
                } else {
                    ++dropped_;
                    Note("dropped", "line from the head dropped: panel does not keep up",
                         "lines from the head dropped (panel does not keep up)");
                }
            }
            partial.clear();
        }
        changed_.notify_all();
    }
}

void CRelayService::CallbackLoop() {
    std::unique_lock<std::mutex> lock(mutex_);
    for (;;) {
        changed_.wait(lock, [this] { return stopping_ || (!lines_.empty() && attached_); });
        if (stopping_) return;
        const std::string line = lines_.front();
        lines_.pop_front();
        const Panel panel = panel_;
        lock.unlock();
        if (options_.verbose) report_("to panel: " + Printable(line));
        rpc::CallTarget target{panel.callbackHost, options_.callbackPort, callbackFrom_, 2000,
                               3000};
        const rpc::CallOutcome outcome = rpc::CallProcedure(
            target, rpc::kCallbackInterface, rpc::op::kCallbackText, rpc::EncodeCallbackText(line));
        if (!outcome.ok)
            Note("callback failed", "callback failed: " + outcome.error, "callbacks failed");
        lock.lock();
    }
}

}  // namespace korva::relay
