#!/bin/sh
# Runs a test in a network namespace of its own, where only the loopback
# interface exists (brought up here), so that the test may bind the
# announcement port and fixed 127.0.x.y addresses while another velanto,
# scripts/run or another test holds the same ones outside.
#
# As root the namespace is made directly. Otherwise it is made inside a user
# namespace, and the command then runs under the caller's own uid and gid
# again (a nested user namespace), so that file permissions mean what they
# mean outside. Everything the command starts (Xvfb, D-Bus, the simulator)
# lives in the same namespace: abstract unix sockets, which X and D-Bus use,
# are per network namespace.
#
#   netns_run.sh --probe          exit 0 when a namespace can be made here
#   netns_run.sh COMMAND [ARG...] run COMMAND in one; where none can be made,
#                                 run it as it is, with a warning
set -eu

self=$0
ip_tool=$(command -v ip || true)
for candidate in /usr/sbin/ip /sbin/ip; do
  [ -n "$ip_tool" ] && break
  [ -x "$candidate" ] && ip_tool=$candidate
done

if [ "${1-}" = "--inside" ]; then
  shift
  "$ip_tool" link set lo up
  if [ -n "${NETNS_RUN_UID-}" ]; then
    uid=$NETNS_RUN_UID
    gid=$NETNS_RUN_GID
    unset NETNS_RUN_UID NETNS_RUN_GID
    exec unshare --user --map-user="$uid" --map-group="$gid" -- "$@"
  fi
  exec "$@"
fi

# How a namespace is made here: root, user (back to the caller's uid), or
# user-root (stays the namespace's root: util-linux without --map-user).
# `launch` is empty for a probe and exec for the command itself, so that
# CTest's time-out reaches the test and not a shell waiting for it.
launch=
run_as() {
  method=$1
  shift
  case $method in
    root) $launch unshare --net -- "$self" --inside "$@" ;;
    user) NETNS_RUN_UID=$(id -u) NETNS_RUN_GID=$(id -g) \
            $launch unshare --user --map-root-user --net -- "$self" --inside "$@" ;;
    user-root) $launch unshare --user --map-root-user --net -- "$self" --inside "$@" ;;
  esac
}

choose() {
  [ -n "$ip_tool" ] && command -v unshare >/dev/null 2>&1 || return 1
  if [ "$(id -u)" -eq 0 ]; then
    methods="root user-root"
  else
    methods="user user-root"
  fi
  for method in $methods; do
    if run_as "$method" true >/dev/null 2>&1; then
      echo "$method"
      return 0
    fi
  done
  return 1
}

if [ "${1-}" = "--probe" ]; then
  choose >/dev/null
  exit $?
fi

if method=$(choose); then
  launch=exec
  run_as "$method" "$@"
fi
echo "netns_run: no network namespace can be made here (unshare, ip); running without one" >&2
exec "$@"
