# shellcheck shell=bash
# A company's HTTP proxy inside a test's private network: Debian's squid with Basic authentication
# (basic_ncsa_auth and an htpasswd file made here), listening on one loopback address only, allowing
# CONNECT to the lab's service and tunnel ports and nothing else, its access log in the work folder;
# and nft rules that drop every direct connection to the service and the tunnel server, so that the
# proxy is the only way out. Source viewer_support.sh first.
#
#   px_start ADDRESS PORT USER PASSWORD   squid on ADDRESS:PORT; sets PX_PID, PX_DIR; the test's exit
#                                         ends it before vs_cleanup runs
#   px_stop                               ends it (by its pid)
#   px_connects TARGET [USER]             CONNECTs to TARGET (host:port) the proxy let through, as USER
#   px_denied TARGET                      CONNECTs to TARGET it answered with 407
#   px_block_direct SERVICE TUNNEL        drops connections to SERVICE (ip:port) and TUNNEL (ip:port)
#                                         from every process but the proxy's
#   px_direct_attempts                    packets those rules dropped so far

px_start() {
    local address=$1 port=$2 user=$3 password=$4
    command -v squid >/dev/null || vs_skip "squid is missing (scripts/bootstrap installs it)"
    [ -x /usr/lib/squid/basic_ncsa_auth ] || vs_skip "basic_ncsa_auth is missing"
    PX_DIR=$VS_WORK/proxy
    mkdir -p "$PX_DIR"
    printf '%s:%s\n' "$user" "$(openssl passwd -apr1 -- "$password")" >"$PX_DIR/htpasswd"
    cat >"$PX_DIR/squid.conf" <<CONF
http_port $address:$port
pid_filename $PX_DIR/squid.pid
cache_effective_user proxy
cache deny all
access_log stdio:$PX_DIR/access.log squid
cache_log $PX_DIR/cache.log
cache_store_log none
coredump_dir $PX_DIR
pinger_enable off
netdb_filename none
shutdown_lifetime 0 seconds
auth_param basic program /usr/lib/squid/basic_ncsa_auth $PX_DIR/htpasswd
auth_param basic realm pellucor-lab
acl authenticated proxy_auth REQUIRED
acl lab_ports port 8092 1194
acl CONNECT method CONNECT
http_access deny !CONNECT
http_access deny !lab_ports
http_access allow authenticated
http_access deny all
CONF
    chmod 0755 "$VS_WORK"
    chown -R proxy "$PX_DIR"
    squid -N -f "$PX_DIR/squid.conf" >"$PX_DIR/squid.out" 2>&1 &
    PX_PID=$!
    trap px_cleanup EXIT
    local hex
    hex=$(printf '%02X%02X%02X%02X:%04X' $(echo "$address" | awk -F. '{ print $4, $3, $2, $1 }') "$port")
    vs_wait_for 20 "squid to listen on $address:$port" grep -q " $hex 00000000:0000 0A " /proc/net/tcp
}

# vs_cleanup waits for every child: squid goes first, and the test's status stays.
px_cleanup() {
    local status=$?
    px_stop
    (exit $status)
    vs_cleanup
}

px_stop() {
    [ -n "${PX_PID:-}" ] || return 0
    kill -TERM "$PX_PID" 2>/dev/null || true
    wait "$PX_PID" 2>/dev/null || true
    PX_PID=
}

px_connects() {
    local target=$1 user=${2:-}
    awk -v t="$target" -v u="$user" '$6 == "CONNECT" && $7 == t && $4 ~ /TCP_TUNNEL\/200/ && (u == "" || $8 == u)' \
        "$PX_DIR/access.log" 2>/dev/null | wc -l
}

px_denied() {
    awk -v t="$1" '$6 == "CONNECT" && $7 == t && $4 ~ /\/407$/' "$PX_DIR/access.log" 2>/dev/null | wc -l
}

px_block_direct() {
    local service=$1 tunnel=$2
    command -v nft >/dev/null || vs_skip "nft is missing (scripts/bootstrap installs it)"
    nft -f - <<NFT
table inet px_company {
    chain out {
        type filter hook output priority 0; policy accept;
        meta skuid != proxy ip daddr ${service%:*} tcp dport ${service#*:} counter drop
        meta skuid != proxy ip daddr ${tunnel%:*} tcp dport ${tunnel#*:} counter drop
        meta skuid != proxy ip daddr ${tunnel%:*} udp dport ${tunnel#*:} counter drop
    }
}
NFT
}

px_direct_attempts() {
    nft list chain inet px_company out | awk '/counter packets/ { for (i = 1; i < NF; i++) if ($i == "packets") n += $(i + 1) } END { print n + 0 }'
}
