/*
 * Keeps the transport kinds in order of precedence and forwards each question about a link text to
 * the first kind that claims it, with a fallback when none does. Kinds added later are asked
 * first, so the serial kind, which claims any non-empty text, is added before the relay kind and
 * only gets what the relay kind passes over. Also builds and parses relay link texts, checking
 * that their addresses are well formed.
 */
#include "session/TransportRegistry.h"

#include <algorithm>
#include <cctype>

#include "session/RelayTransportKind.h"
#include "session/SerialTransportKind.h"

namespace korva {

TransportRegistry::TransportRegistry() = default;
TransportRegistry::~TransportRegistry() = default;
TransportRegistry::TransportRegistry(TransportRegistry&&) noexcept = default;
TransportRegistry& TransportRegistry::operator=(TransportRegistry&&) noexcept = default;

void TransportRegistry::Add(std::unique_ptr<TransportKind> kind) {
    // Inserting at the front is what gives later kinds precedence in KindOf.
    kinds_.insert(kinds_.begin(), std::move(kind));
}

const TransportKind* TransportRegistry::KindOf(const std::string& spec) const {
    for (const auto& kind : kinds_)
        if (kind->Claims(spec)) return kind.get();
    return nullptr;
}

std::string TransportRegistry::Problem(const std::string& spec) const {
    // Caught before the kinds are asked, so an empty link gets this reason rather than the
    // unknown-kind one.
    if (spec.empty()) return "no port chosen";
    const TransportKind* kind = KindOf(spec);
    return kind ? kind->Problem(spec) : "'" + spec + "' names no known kind of link";
}

std::vector<std::string> TransportRegistry::PortBoxEntries() const {
    // The kinds added first (the serial ports) come first in the list.
    std::vector<std::string> entries;
    // Walking backwards undoes the front insertion: with the standard registry the serial entries
    // come before the relay's.
    for (auto it = kinds_.rbegin(); it != kinds_.rend(); ++it) {
        for (std::string& entry : (*it)->PortBoxEntries()) entries.push_back(std::move(entry));
    }
    return entries;
}

bool TransportRegistry::DevicePresent(const std::string& spec) const {
    const TransportKind* kind = KindOf(spec);
    return kind && kind->DevicePresent(spec);
}

bool TransportRegistry::HasDevice(const std::string& spec) const {
    const TransportKind* kind = KindOf(spec);
    return kind && kind->HasDevice();
}

std::string TransportRegistry::DeviceKey(const std::string& spec) const {
    const TransportKind* kind = KindOf(spec);
    // A link no kind claims is used as its own key, as PortBoxName uses it as its own name.
    return kind ? kind->DeviceKey(spec) : spec;
}

std::string TransportRegistry::PortBoxName(const std::string& spec) const {
    const TransportKind* kind = KindOf(spec);
    return kind ? kind->PortBoxName(spec) : spec;
}

std::unique_ptr<Transport> TransportRegistry::Make(const std::string& spec, CLogSink* log,
                                                   std::string* problem) const {
    // An empty reason means the text is non-empty and some kind claimed it, which is why KindOf
    // can be dereferenced below without a check.
    std::string why = Problem(spec);
    if (why.empty()) {
        if (auto line = KindOf(spec)->Make(spec, log)) return line;
        why = "no line could be made for '" + spec + "'";
    }
    // `problem` may be null; the reason is then dropped.
    if (problem) *problem = why;
    return nullptr;
}

TransportRegistry MakeStandardRegistry() {
    TransportRegistry registry;
    // Order matters: the serial kind claims every non-empty text, so it must be added first to be
    // asked last.
    registry.Add(std::make_unique<SerialTransportKind>());
    registry.Add(std::make_unique<RelayTransportKind>());
    return registry;
}

namespace {
// Non-empty, with no whitespace, control character or '/'; the cast to unsigned char keeps the
// ctype calls defined for bytes above 127.
bool IsAddressText(const std::string& text) {
    return !text.empty() && std::none_of(text.begin(), text.end(), [](unsigned char c) {
        return std::isspace(c) || std::iscntrl(c) || c == '/';
    });
}
}  // namespace

// {A, empty} gives "relay:A"; {A, B} gives "relay:A/B".
std::string MakeRelaySpec(const RelaySpec& relay) {
    std::string spec = kRelaySpecPrefix + relay.remoteAddress;
    if (!relay.clientAddress.empty()) spec += "/" + relay.clientAddress;
    return spec;
}

bool ParseRelaySpec(const std::string& spec, RelaySpec& relay, std::string* problem) {
    auto fail = [problem](std::string why) {
        if (problem) *problem = std::move(why);
        return false;
    };
    // The bare port-box entry gets its own reason, since it stands for a relay whose addresses
    // were never given.
    if (spec == kRelayPortName)
        return fail("no relay address chosen (the Remote dialog was cancelled)");
    const std::string prefix = kRelaySpecPrefix;
    if (spec.compare(0, prefix.size(), prefix) != 0) return fail("'" + spec + "' is no relay link");
    const std::string rest = spec.substr(prefix.size());
    // Only the first slash splits: "relay:A/B/C" leaves "B/C" as the client, which IsAddressText
    // then rejects.
    const size_t slash = rest.find('/');
    RelaySpec parsed;
    parsed.remoteAddress = rest.substr(0, slash);
    if (slash != std::string::npos) {
        parsed.clientAddress = rest.substr(slash + 1);
        // A slash with nothing after it fails here, so "relay:A/" is refused rather than read as
        // having no client.
        if (!IsAddressText(parsed.clientAddress))
            return fail("'" + spec + "': the client address after '/' is missing or malformed");
    }
    // The client is checked first, so when both addresses are bad the client's reason is the one
    // reported.
    if (!IsAddressText(parsed.remoteAddress))
        return fail("'" + spec + "': the relay's address is missing or malformed");
    // `relay` is written only on success and is left untouched on any failure.
    relay = parsed;
    return true;
}

}  // namespace korva
