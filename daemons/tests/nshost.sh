#!/bin/sh
# One host of the forwarding test, run inside its own network, mount and UTS namespaces:
# a private /run for its portmapper, its own node name, rpcbind and eventd. TERM stops both.
# usage: nshost.sh NODENAME EVENTD
set -e
mount -t tmpfs tmpfs /run
hostname "$1"
ip link set lo up
rpcbind -f &
rb=$!
i=0
until rpcinfo -p 127.0.0.1 >/dev/null 2>&1; do
    i=$((i + 1))
    if [ "$i" -gt 100 ]; then kill "$rb"; exit 1; fi
    sleep 0.1
done
"$2" &
ev=$!
trap 'kill "$ev" "$rb" 2>/dev/null; wait; exit 0' TERM INT
wait "$ev"
