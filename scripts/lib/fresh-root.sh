# A fresh Debian 12 root to run commands in as on a machine with nothing installed: the minimal
# base bootstrapped once and kept as a tarball, unpacked afresh for each use, with this machine's
# apt sources, name server and network certificate authorities, the kernel's file systems mounted
# in it, and commands run there under chroot. Works nested too (run as root inside such a root:
# /proc/mounts there lists only what is mounted inside it). Source it after apt-sources.sh:
#   . scripts/lib/apt-sources.sh; . scripts/lib/fresh-root.sh
# Needs root. NAME in messages is fresh_root_caller (set it to the script's name).

fresh_root_caller="${fresh_root_caller:-fresh-root}"

# Everything mounted at or below a folder, deepest first.
fresh_root_mounts_below() {
  awk -v dir="$1" '$2 == dir || index($2, dir "/") == 1 { print $2 }' /proc/mounts | sort -r
}

# Removes a root folder, never while anything is mounted in it, never crossing into another
# file system.
fresh_root_remove() {
  local dir="$1"
  if [ ! -e "$dir" ]; then return 0; fi
  if [ -n "$(fresh_root_mounts_below "$dir")" ]; then
    echo "$fresh_root_caller: not removing $dir: still mounted there:" >&2
    fresh_root_mounts_below "$dir" >&2
    exit 1
  fi
  rm -rf --one-file-system "$dir"
}

# Ends what the commands left running inside the root (wineserver, say), by process id.
fresh_root_end_processes_in() {
  local dir="$1" pid signal
  for signal in TERM KILL; do
    for pid in $(ls /proc | grep -E '^[0-9]+$'); do
      if [ "$(readlink "/proc/$pid/root" 2>/dev/null)" = "$dir" ]; then
        kill "-$signal" "$pid" 2>/dev/null || true
      fi
    done
    sleep 2
  done
}

# Ends the processes in the root and unmounts everything mounted in it.
fresh_root_unmount_all() {
  local dir="$1" mount_point
  if [ ! -d "$dir" ]; then return 0; fi
  fresh_root_end_processes_in "$dir"
  for mount_point in $(fresh_root_mounts_below "$dir"); do
    umount "$mount_point" 2>/dev/null || umount --lazy "$mount_point"
  done
}

# Makes the base tarball BASE where it is missing: debootstrap (installed where missing) makes a
# minimal Debian 12 root from the archive apt on this machine uses, in a folder beside BASE.
fresh_root_bootstrap_base() {
  local base="$1" work mirror
  work="$(dirname "$base")"
  if [ -f "$base" ]; then return 0; fi
  mkdir -p "$work"
  if ! command -v debootstrap > /dev/null; then
    apt-get update
    DEBIAN_FRONTEND=noninteractive apt-get install -y --no-install-recommends debootstrap
  fi
  mirror="$(apt_release_mirror)"
  if [ -z "$mirror" ]; then
    echo "$fresh_root_caller: apt's sources on this machine name no release archive to bootstrap from" >&2
    exit 1
  fi
  fresh_root_remove "$work/bootstrap"
  echo "== bootstrapping a minimal Debian 12 root (takes a few minutes)"
  debootstrap --variant=minbase bookworm "$work/bootstrap" "$mirror"
  if [ -n "$(fresh_root_mounts_below "$work/bootstrap")" ]; then
    echo "$fresh_root_caller: debootstrap left mounts in $work/bootstrap" >&2
    exit 1
  fi
  tar --numeric-owner -C "$work/bootstrap" -cf "$base.partial" .
  mv "$base.partial" "$base"
  fresh_root_remove "$work/bootstrap"
}

# The extra environment the commands in a root unpacked by fresh_root_unpack get (node's
# certificate authorities); set by fresh_root_unpack.
fresh_root_env=()

# A fresh root ROOT from the base tarball BASE, with apt's sources, the keys they are signed by,
# the name server and this network's own certificate authorities.
fresh_root_unpack() {
  local base="$1" root="$2" file key
  fresh_root_remove "$root"
  mkdir -p "$root"
  tar --numeric-owner -C "$root" -xpf "$base"
  rm -f "$root/etc/apt/sources.list" "$root"/etc/apt/sources.list.d/*
  for file in $(apt_source_files); do
    install -D -m 644 "$file" "$root$file"
    # A key an entry is signed by, where the base lacks it.
    for key in $(grep -ohiE '(signed-by[=:][[:space:]]*)/[^] ,]+' "$file" | sed -E 's/^[^/]*//'); do
      if [ -f "$key" ] && [ ! -e "$root$key" ]; then install -D -m 644 "$key" "$root$key"; fi
    done
  done
  cp -L /etc/resolv.conf "$root/etc/resolv.conf"
  # This network's own certificate authorities, as the machine trusts them (a TLS-inspecting
  # proxy's, say), for node and npm in the root: it reaches the same registries through the same
  # network.
  fresh_root_env=()
  if compgen -G "/usr/local/share/ca-certificates/*.crt" > /dev/null; then
    install -d "$root/usr/local/share/network-ca"
    cat /usr/local/share/ca-certificates/*.crt > "$root/usr/local/share/network-ca/extra.crt"
    fresh_root_env=(NODE_EXTRA_CA_CERTS=/usr/local/share/network-ca/extra.crt)
  fi
}

# Mounts the kernel's file systems in ROOT: proc, sys, the devices with their terminals and
# shared memory.
fresh_root_mount() {
  local root="$1"
  mount -t proc proc "$root/proc"
  mount -t sysfs sysfs "$root/sys"
  mount --bind /dev "$root/dev"
  mount --make-private "$root/dev"
  mount --bind /dev/pts "$root/dev/pts"
  mount -t tmpfs -o mode=1777 shm "$root/dev/shm"
}

# Runs COMMAND (a bash command line) in ROOT as root with a plain environment and no input.
fresh_root_run() {
  local root="$1" command="$2"
  chroot "$root" /usr/bin/env -i HOME=/root LANG=C.UTF-8 TERM=dumb "${fresh_root_env[@]}" \
    PATH=/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin \
    /bin/bash -c "$command" < /dev/null
}
