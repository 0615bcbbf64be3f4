#!/usr/bin/env python3
"""A client of both daemons that shares no code with them: ONC RPC calls, record-marked over
TCP, encoded and decoded here with the standard library alone.

  rpc_client.py null HOST
  rpc_client.py event-roundtrip HOST
  rpc_client.py dump HOST
  rpc_client.py wait-event HOST APPNAME DOMAINID SECONDS
  rpc_client.py send-event HOST TOHOST TOPID TODOMAINID TEXT
  rpc_client.py pipe-send-event HOST TOHOST TOPID TODOMAINID TEXT   (through the request FIFO)
  rpc_client.py domain-connect HOST PID DOMAINID
  rpc_client.py info HOST TOHOST APPNAME DOMAINNAME KIND
"""
import os
import select
import socket
import struct
import sys
import time

PMAP_PROG, PMAP_VERS, PMAP_GETPORT = 100000, 2, 3
VELKVIEW, QELPORTMAP = 0x20000080, 0x27051970


class Encoder:
    def __init__(self):
        self.parts = []

    def int(self, v):
        self.parts.append(struct.pack(">i", v))
        return self

    def uint(self, v):
        self.parts.append(struct.pack(">I", v))
        return self

    def string(self, s):
        b = s.encode()
        self.parts.append(struct.pack(">I", len(b)) + b + b"\0" * (-len(b) % 4))
        return self

    def address(self, host, pid, app, domain, domain_id):
        return self.string(host).int(pid).string(app).string(domain).uint(domain_id)

    def bytes(self):
        return b"".join(self.parts)


class Decoder:
    def __init__(self, data):
        self.data, self.pos = data, 0

    def uint(self):
        (v,) = struct.unpack_from(">I", self.data, self.pos)
        self.pos += 4
        return v

    def int(self):
        (v,) = struct.unpack_from(">i", self.data, self.pos)
        self.pos += 4
        return v

    def string(self):
        n = self.uint()
        s = self.data[self.pos:self.pos + n].decode()
        self.pos += n + (-n % 4)
        return s

    def address(self):
        return (self.string(), self.int(), self.string(), self.string(), self.uint())


class Client:
    def __init__(self, host, port):
        self.sock = socket.create_connection((host, port), timeout=30)
        self.xid = os.getpid() << 8

    @staticmethod
    def for_program(host, prog, vers):
        pm = Client(host, 111)
        port = Decoder(pm.call(PMAP_PROG, PMAP_VERS, PMAP_GETPORT,
                               Encoder().uint(prog).uint(vers).uint(6).uint(0).bytes())).uint()
        pm.sock.close()
        if port == 0:
            raise SystemExit("program %#x is not registered on %s" % (prog, host))
        client = Client(host, port)
        client.prog, client.vers = prog, vers
        return client

    def _recv(self, n):
        data = b""
        while len(data) < n:
            chunk = self.sock.recv(n - len(data))
            if not chunk:
                raise SystemExit("connection closed")
            data += chunk
        return data

    def call(self, prog, vers, proc, args=b""):
        self.xid += 1
        msg = Encoder().uint(self.xid).uint(0).uint(2).uint(prog).uint(vers).uint(proc) \
            .uint(0).uint(0).uint(0).uint(0).bytes() + args
        self.sock.sendall(struct.pack(">I", 0x80000000 | len(msg)) + msg)
        reply, last = b"", False
        while not last:
            (mark,) = struct.unpack(">I", self._recv(4))
            last = bool(mark & 0x80000000)
            reply += self._recv(mark & 0x7FFFFFFF)
        d = Decoder(reply)
        if d.uint() != self.xid or d.uint() != 1:
            raise SystemExit("not the reply to this call")
        if d.uint() != 0:
            raise SystemExit("call denied")
        d.uint()
        verifier_length = d.uint()
        d.pos += verifier_length
        status = d.uint()
        if status != 0:
            raise SystemExit("call not accepted: status %d" % status)
        return reply[d.pos:]

    def proc(self, proc, args=b""):
        return self.call(self.prog, self.vers, proc, args)


def read_frame(fd, seconds):
    """One frame from a FIFO: type, length and sequence in host order, then the payload."""
    deadline = time.time() + seconds
    data = b""
    need = 12
    while len(data) < need:
        left = deadline - time.time()
        if left <= 0 or not select.select([fd], [], [], left)[0]:
            return None
        data += os.read(fd, need - len(data))
        if len(data) == 12 and need == 12:
            need = 12 + struct.unpack("=I", data[4:8])[0]
    kind, length, seq = struct.unpack("=IIi", data[:12])
    return kind, seq, data[12:]


def connect(client, app):
    pid = os.getpid()
    d = Decoder(client.proc(1, Encoder().int(pid).string(app).bytes()))
    return pid, [d.string() for _ in range(4)]


def describe_event(payload):
    d = Decoder(payload)
    to, frm = d.address(), d.address()
    return "to=%s/%d data=%s,%s,%s" % (to[3] or "-", to[4], d.string(), d.string(), d.string())


def event_roundtrip(host):
    c = Client.for_program(host, VELKVIEW, 1)
    pid, paths = connect(c, "pyapp")
    print("pid", pid)
    print("paths", " ".join(paths))
    c.proc(3, Encoder().address("", pid, "pyapp", "pydomain", 5).int(1).bytes())
    fd = os.open(paths[2], os.O_RDONLY | os.O_NONBLOCK)
    event = Encoder().address("", pid, "pyapp", "pydomain", 0).address("", 0, "", "", 0) \
        .string("alpha").string("beta").string("gamma").bytes()
    print("sent", Decoder(c.proc(11, event)).uint())
    frame = read_frame(fd, 5)
    print("delivered", "none" if frame is None else "type=%d %s" % (frame[0], describe_event(frame[2])))
    info = Decoder(c.proc(10, Encoder().address("", 0, "pyapp", "pydomain", 0).int(1).bytes()))
    addr, kind = info.address(), info.int()
    print("info pid=%s app=%s domain=%s id=%d kind=%d" % (addr[1] == pid, addr[2], addr[3], addr[4], kind))
    os.close(fd)
    c.proc(2, Encoder().int(pid).bytes())
    print("gone", all(not os.path.exists(p) for p in paths))


def dump(host):
    c = Client.for_program(host, QELPORTMAP, 1)
    pid = os.getpid()
    print("pid", pid)
    service = Encoder().string("py").string("host").string("svc").string("").int(9).int(pid).bytes()
    print("registered", Decoder(c.proc(1, service)).uint())
    sys.stdout.write(Decoder(c.proc(5)).string())
    print("revoked", Decoder(c.proc(2, service)).uint())


def wait_event(host, app, domain_id, seconds):
    c = Client.for_program(host, VELKVIEW, 1)
    pid, paths = connect(c, app)
    c.proc(3, Encoder().address("", pid, app, "inbox", domain_id).int(1).bytes())
    fd = os.open(paths[2], os.O_RDONLY | os.O_NONBLOCK)
    print("READY", pid, flush=True)
    frame = read_frame(fd, seconds)
    print("received", "none" if frame is None else describe_event(frame[2]), flush=True)
    c.proc(2, Encoder().int(pid).bytes())


def send_event(host, to_host, to_pid, to_domain, text):
    c = Client.for_program(host, VELKVIEW, 1)
    event = Encoder().address(to_host, to_pid, "", "", to_domain).address("", os.getpid(), "", "", 0) \
        .string(text).string("").string("").bytes()
    print("sent", Decoder(c.proc(11, event)).uint(), flush=True)


def pipe_send_event(host, to_host, to_pid, to_domain, text):
    c = Client.for_program(host, VELKVIEW, 1)
    pid, paths = connect(c, "pipeapp")
    requests = os.open(paths[0], os.O_WRONLY)
    replies = os.open(paths[3], os.O_RDONLY | os.O_NONBLOCK)
    event = Encoder().address(to_host, to_pid, "", "", to_domain).address("", pid, "", "", 0) \
        .string(text).string("").string("").bytes()
    os.write(requests, struct.pack("=IIi", 11, len(event), 41) + event)
    frame = read_frame(replies, 40)
    print("replied", "none" if frame is None else "seq=%d result=%d" % (frame[1], Decoder(frame[2]).uint()),
          flush=True)
    os.close(requests)
    os.close(replies)
    c.proc(2, Encoder().int(pid).bytes())


def domain_connect(host, pid, domain_id):
    c = Client.for_program(host, VELKVIEW, 1)
    c.proc(3, Encoder().address("", pid, "", "intruder", domain_id).int(1).bytes())
    print("answered", flush=True)


def info(host, to_host, app, domain, kind):
    c = Client.for_program(host, VELKVIEW, 1)
    d = Decoder(c.proc(10, Encoder().address(to_host, 0, app, domain, 0).int(kind).bytes()))
    addr, found_kind = d.address(), d.int()
    print("info host=%s pid=%d app=%s domain=%s id=%d kind=%d" % (addr + (found_kind,)), flush=True)


def main(argv):
    cmd = argv[1]
    if cmd == "null":
        Client.for_program(argv[2], VELKVIEW, 1).proc(0)
        print("ok")
    elif cmd == "event-roundtrip":
        event_roundtrip(argv[2])
    elif cmd == "dump":
        dump(argv[2])
    elif cmd == "wait-event":
        wait_event(argv[2], argv[3], int(argv[4]), float(argv[5]))
    elif cmd == "send-event":
        send_event(argv[2], argv[3], int(argv[4]), int(argv[5]), argv[6])
    elif cmd == "pipe-send-event":
        pipe_send_event(argv[2], argv[3], int(argv[4]), int(argv[5]), argv[6])
    elif cmd == "info":
        info(argv[2], argv[3], argv[4], argv[5], int(argv[6]))
    elif cmd == "domain-connect":
        domain_connect(argv[2], int(argv[3]), int(argv[4]))
    else:
        raise SystemExit("unknown command " + cmd)


if __name__ == "__main__":
    main(sys.argv)
