#!/usr/bin/python3
"""An independent DCE/RPC peer for the remote link's interoperability tests, built on
impacket's own transport, bind and NDR code (Debian's python3-impacket).

  impacket_peer.py serve-relay
      Serves the relay interface on an ephemeral port of 127.0.0.1 and prints "port N", then
      one line per call: "attach|detach a,b,c,d number name" or "send a,b,c,d number name
      <hex of text>". Ends when standard input closes.
  impacket_peer.py call-callback PORT TEXT...
      Calls CallbackText on 127.0.0.1:PORT once per TEXT ("\\r" stands for a carriage return)
      on one association, printing "ok" or "fault 0x........" for each.
  impacket_peer.py drive-relay RELAY DEVICE
      Starts the relay program RELAY on DEVICE with ephemeral ports, serves the callback
      interface for it, tries a send before attaching, attaches, sends "?STAT\\r", waits for
      the head's lines and detaches. Then binds, each time on a new connection, with protocol
      version 5.2 and with eight contexts. Prints what happened, one line per step.
"""

import socket
import struct
import subprocess
import sys
import threading
import time

try:
    from impacket.dcerpc.v5 import rpcrt, transport
    from impacket.dcerpc.v5.ndr import NDRCALL, NDRLONG, NDRUniConformantArray
    from impacket.uuid import uuidtup_to_bin
except ImportError:
    print("impacket missing")
    sys.exit(77)

RELAY = ("86640837-5de8-4462-8c52-373b44d61d02", "1.0")
CALLBACK = ("38084352-7bf9-493b-b44b-ab82ce454ed1", "1.0")


class WCHARS(NDRUniConformantArray):
    item = "<H"


class RelayAttach(NDRCALL):
    opnum = 0
    structure = (("a0", NDRLONG), ("a1", NDRLONG), ("a2", NDRLONG), ("a3", NDRLONG),
                 ("number", NDRLONG), ("length", NDRLONG), ("text", WCHARS))


class RelayDetach(RelayAttach):
    opnum = 1


class RelaySend(NDRCALL):
    opnum = 2
    structure = (("a0", NDRLONG), ("a1", NDRLONG), ("a2", NDRLONG), ("a3", NDRLONG),
                 ("number", NDRLONG), ("nameLength", NDRLONG), ("name", WCHARS),
                 ("textLength", NDRLONG), ("text", WCHARS))


class CallbackText(NDRCALL):
    opnum = 0
    structure = (("length", NDRLONG), ("text", WCHARS))


def to_elements(text):
    """An 8-bit text of L characters as L 16-bit elements: the characters, then zero bytes."""
    raw = text + b"\0" * len(text)
    return list(struct.unpack("<%dH" % len(text), raw))


def from_elements(elements):
    raw = struct.pack("<%dH" % len(elements), *elements)
    return raw.split(b"\0", 1)[0]


def say(*parts):
    print(*parts, flush=True)


def address_of(call):
    return ",".join(str(call[f]) for f in ("a0", "a1", "a2", "a3"))


def serve_relay():
    server = rpcrt.DCERPCServer()

    def attach(kind, cls):
        def handler(stub):
            call = cls(stub)
            say(kind, address_of(call), call["number"], from_elements(call["text"]).decode("latin-1"))
            return b""
        return handler

    def send(stub):
        call = RelaySend(stub)
        say("send", address_of(call), call["number"], from_elements(call["name"]).decode("latin-1"),
            from_elements(call["text"]).hex())
        return b""

    # The bind acknowledgement names the port the server was handed (it binds when made).
    server.addCallbacks(RELAY, str(server.getListenPort()),
                        {0: attach("attach", RelayAttach), 1: attach("detach", RelayDetach),
                         2: send})
    server.daemon = True
    server.start()
    say("port", server.getListenPort())
    sys.stdin.read()


def connect(port, iface):
    rpc = transport.DCERPCTransportFactory("ncacn_ip_tcp:127.0.0.1[%d]" % port)
    rpc.set_connect_timeout(5)
    dce = rpc.get_dce_rpc()
    dce.connect()
    dce.bind(uuidtup_to_bin(iface))
    return dce


def call(dce, request):
    try:
        dce.call(request.opnum, request)
        dce.recv()
        return "ok"
    except rpcrt.DCERPCException as error:
        code = error.get_error_code()
        if code is None:  # impacket raises some faults with their name only
            names = {name: number for number, name in rpcrt.rpc_status_codes.items()}
            code = names.get(str(error), 0xFFFFFFFF)
        return "fault 0x%08x" % code


def call_callback(port, texts):
    dce = connect(port, CALLBACK)
    for text in texts:
        data = text.replace("\\r", "\r").encode("latin-1")
        request = CallbackText()
        request["length"] = len(data)
        request["text"] = to_elements(data)
        say(call(dce, request))
    dce.disconnect()


def relay_request(cls, address, text, name=b"Zorb"):
    request = cls()
    for i, part in enumerate(address):
        request["a%d" % i] = part
    request["number"] = 1000
    if cls is RelaySend:
        request["nameLength"] = len(name)
        request["name"] = to_elements(name)
        request["textLength"] = len(text)
        request["text"] = to_elements(text)
    else:
        request["length"] = len(name)
        request["text"] = to_elements(name)
    return request


def raw_bind(port, version, contexts):
    """A bind built with impacket's own packet structures and sent as it stands: the header's
    version as given, `contexts` proposals of the relay interface with NDR 2.0. What came back,
    as impacket reads it."""
    bind = rpcrt.MSRPCBind()
    for i in range(contexts):
        item = rpcrt.CtxItem()
        item["ContextID"] = i
        item["TransItems"] = 1
        item["AbstractSyntax"] = uuidtup_to_bin(RELAY)
        item["TransferSyntax"] = rpcrt.DCERPC.NDRSyntax
        bind.addCtxItem(item)
    packet = rpcrt.MSRPCHeader()
    packet["type"] = rpcrt.MSRPC_BIND
    packet["call_id"] = 7
    packet["ver_major"], packet["ver_minor"] = version
    packet["pduData"] = bind.getData()
    reply = b""
    with socket.create_connection(("127.0.0.1", port), timeout=5) as s:
        s.sendall(packet.get_packet())
        while len(reply) < 10 or len(reply) < struct.unpack_from("<H", reply, 8)[0]:
            chunk = s.recv(65536)
            if not chunk:
                break
            reply += chunk
    header = rpcrt.MSRPCHeader(reply)
    if header["type"] == rpcrt.MSRPC_BINDNAK:
        nak = rpcrt.MSRPCBindNak(header["pduData"])
        listed = nak["SupportedVersions"]
        versions = ["%d.%d" % (listed[1 + 2 * i], listed[2 + 2 * i]) for i in range(listed[0])]
        return "bind_nak call %d reason %d versions %s" % (header["call_id"],
                                                         nak["RejectedReason"], " ".join(versions))
    if header["type"] == rpcrt.MSRPC_BINDACK:
        ack = rpcrt.MSRPCBindAck(reply)
        return "bind_ack " + " ".join("%d/%d" % (c["Result"], c["Reason"])
                                      for c in ack.getCtxItems())
    return "type %d" % header["type"]


def drive_relay(relay, device):
    received = []
    arrived = threading.Condition()

    def callback_text(stub):
        text = from_elements(CallbackText(stub)["text"])
        with arrived:
            received.append(text)
            arrived.notify_all()
        return b""

    server = rpcrt.DCERPCServer()
    server.addCallbacks(CALLBACK, str(server.getListenPort()), {0: callback_text})
    server.daemon = True
    server.start()
    # The relay serves on a port the system hands it and names it on its first line:
    # "korva-relay: serving on 127.0.0.1:PORT, head on DEVICE".
    process = subprocess.Popen([relay, "--device", device, "--listen", "127.0.0.1", "--port", "0",
                                "--callback-port", str(server.getListenPort())],
                               stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, text=True)
    try:
        first = process.stdout.readline().strip()
        say("relay", first)
        relay_port = int(first.split(",")[0].rsplit(":", 1)[1])
        me = (127, 0, 0, 1)
        dce = connect(relay_port, RELAY)
        say("send before attach", call(dce, relay_request(RelaySend, me, b"?STAT\r")))
        say("attach elsewhere", call(dce, relay_request(RelayAttach, (10, 9, 8, 7), b"")))
        say("attach", call(dce, relay_request(RelayAttach, me, b"")))
        say("send", call(dce, relay_request(RelaySend, me, b"?STAT\r")))
        with arrived:
            arrived.wait_for(lambda: any(b"STAT" in t for t in received), timeout=10)
            for text in received:
                say("callback", text.hex())
        say("detach", call(dce, relay_request(RelayDetach, me, b"")))
        dce.disconnect()
        say("bind 5.2", raw_bind(relay_port, (5, 2), 1))
        say("bind of 8 contexts", raw_bind(relay_port, (5, 0), 8))
    finally:
        process.terminate()
        process.wait(timeout=10)


def main():
    if len(sys.argv) < 2:
        print(__doc__)
        return 2
    mode = sys.argv[1]
    if mode == "serve-relay":
        serve_relay()
    elif mode == "call-callback":
        call_callback(int(sys.argv[2]), sys.argv[3:])
    elif mode == "drive-relay":
        drive_relay(sys.argv[2], sys.argv[3])
    else:
        print(__doc__)
        return 2
    return 0


if __name__ == "__main__":
    sys.exit(main())
