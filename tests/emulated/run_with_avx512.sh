#!/bin/bash
# Runs a static x86-64 Linux program on an emulated processor with
# AVX-512BW (Bochs, Skylake-X model), for code this machine's processor
# cannot run. The program boots as the only process of a small Linux guest;
# its standard output and error come back here, byte for byte, and this
# script exits with its status.
#
#   tests/emulated/run_with_avx512.sh [OPTIONS] BINARY [ARGUMENT...]
#
#   --file PATH     copy PATH into the guest at the same absolute path
#                   (repeatable; the program starts in /)
#   --timeout SEC   give up after SEC seconds on this machine (default 1800)
#   --memory MB     the guest's memory (default 1024)
#   --cpu MODEL     a Bochs processor model (default corei7_skylake_x:
#                   AVX-512 F, CD, BW, DQ, VL; corei3_cnl adds VBMI, IFMA)
#   --ips N         the guest's instructions per emulated second, which
#                   paces its clock and timer (default 100000000; 10^9
#                   makes the timer's share of rdtsc counts 0.2%, not 1.5%,
#                   and the boot 10 s longer)
#   --keep          keep the run's folder (Bochs log, console, image)
#
# Environment: BOCHS_AVX512_CACHE, where the kernel and the runs' folders
# live (default build/bochs in the repository). Installs what it lacks with
# apt-get (Debian packages only); the kernel is unpacked in the cache, the
# host's /boot is not touched.
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
repository=$(cd "$here/../.." && pwd)
cache=${BOCHS_AVX512_CACHE:-$repository/build/bochs}
kernel_package=linux-image-cloud-amd64

die() {
    echo "run_with_avx512: $*" >&2
    exit 125
}

usage() {
    sed -n '/^#   tests\/emulated/,/^#   --keep/s/^# \{0,1\}//p' "$0" >&2
    exit 125
}

files=()
timeout_seconds=1800
memory_megabytes=1024
cpu_model=corei7_skylake_x
instructions_per_second=100000000
keep_run=false
while [[ $# -gt 0 ]]; do
    case $1 in
        --file) [[ $# -ge 2 ]] || usage; files+=("$2"); shift 2 ;;
        --timeout) [[ $# -ge 2 ]] || usage; timeout_seconds=$2; shift 2 ;;
        --memory) [[ $# -ge 2 ]] || usage; memory_megabytes=$2; shift 2 ;;
        --cpu) [[ $# -ge 2 ]] || usage; cpu_model=$2; shift 2 ;;
        --ips) [[ $# -ge 2 ]] || usage; instructions_per_second=$2; shift 2 ;;
        --keep) keep_run=true; shift ;;
        --) shift; break ;;
        -*) usage ;;
        *) break ;;
    esac
done
[[ $# -ge 1 ]] || usage
binary=$1
shift
[[ -f $binary && -x $binary ]] || die "not an executable file: $binary"
if command -v file >/dev/null && ! file -b "$binary" | grep -q 'statically linked\|static-pie'; then
    die "not a static executable: $binary (link it with -static)"
fi

# Each needed file, and the Debian package that brings it.
required_packages() {
    local -A package_of=(
        [/usr/bin/bochs]=bochs
        [/usr/share/bochs/BIOS-bochs-latest]=bochsbios
        [/usr/share/vgabios/vgabios.bin]=vgabios
        [/usr/lib/ISOLINUX/isolinux.bin]=isolinux
        [/usr/lib/syslinux/modules/bios/ldlinux.c32]=syslinux-common
        [/usr/bin/xorriso]=xorriso
        [/usr/bin/cpio]=cpio
        [/usr/bin/gcc]=gcc
        [/usr/lib/x86_64-linux-gnu/libc.a]=libc6-dev
    )
    local path
    for path in "${!package_of[@]}"; do
        [[ -e $path ]] || echo "${package_of[$path]}"
    done
}

install_packages() {
    local missing
    mapfile -t missing < <(required_packages | sort -u)
    ((${#missing[@]} == 0)) && return
    echo "run_with_avx512: installing ${missing[*]}" >&2
    apt-get install -y -qq --no-install-recommends "${missing[@]}" >&2 ||
        { apt-get update -qq >&2 && apt-get install -y -qq --no-install-recommends "${missing[@]}" >&2; } ||
        die "cannot install ${missing[*]}"
}

# The kernel of Debian's cloud flavour: small, with the serial ports and
# initramfs support built in.
fetch_kernel() {
    local folder=$cache/kernel
    if [[ ! -f $folder/vmlinuz ]]; then
        local name
        name=$(apt-cache depends "$kernel_package" 2>/dev/null |
            sed -n 's/^ *Depends: \(linux-image-[0-9].*\)/\1/p' | head -n 1)
        if [[ -z $name ]]; then
            apt-get update -qq >&2
            name=$(apt-cache depends "$kernel_package" |
                sed -n 's/^ *Depends: \(linux-image-[0-9].*\)/\1/p' | head -n 1)
        fi
        [[ -n $name ]] || die "no package behind $kernel_package"
        rm -rf "$folder"
        mkdir -p "$folder/deb"
        (cd "$folder/deb" && apt-get download -qq "$name" 2>/dev/null) ||
            die "cannot download $name"
        dpkg-deb -x "$folder"/deb/*.deb "$folder/unpacked"
        cp "$folder"/unpacked/boot/vmlinuz-* "$folder/vmlinuz"
        rm -rf "$folder/deb" "$folder/unpacked"
    fi
    echo "$folder/vmlinuz"
}

build_init() {
    local init=$cache/guest_init
    if [[ ! -x $init || $here/guest_init.c -nt $init ]]; then
        mkdir -p "$cache"
        gcc -O2 -static -Wall -Wextra -o "$init" "$here/guest_init.c" ||
            die "cannot build the guest's init"
    fi
    echo "$init"
}

# An uncompressed initramfs: unpacking it costs the emulated processor less
# than decompressing one.
make_initramfs() {
    local root=$run/root
    mkdir -p "$root/run" "$root/dev"
    cp "$init" "$root/init"
    cp "$binary" "$root/run/program"
    : >"$root/run/arguments"
    local argument file
    for argument in "$@"; do
        printf '%s\0' "$argument" >>"$root/run/arguments"
    done
    for file in "${files[@]}"; do
        [[ -e $file ]] || die "no such file: $file"
        local absolute
        absolute=$(realpath -s "$file")
        mkdir -p "$root$(dirname "$absolute")"
        cp -a "$file" "$root$absolute"
    done
    (cd "$root" && find . | cpio -o -H newc -R 0:0 --quiet) >"$run/iso/initrd"
    rm -rf "$root"
}

# Bochs 2.7 gives the size of the standard XSAVE layout where the compacted
# one is asked for, and a PKRU state of 0 bytes; Linux then turns XSAVE off,
# and with it AVX. Without XSAVES, XSAVEC and protection keys, Linux uses the
# standard layout, whose sizes Bochs gives right. Bochs paces the local
# APIC's timer by instructions, not by the --ips clock, so the kernel's tick
# would come every 20,000 instructions or so; the PIT's follows the clock,
# and a faster clock (--ips) spaces it out.
make_image() {
    mkdir -p "$run/iso"
    cp /usr/lib/ISOLINUX/isolinux.bin /usr/lib/syslinux/modules/bios/ldlinux.c32 "$run/iso/"
    cp "$kernel" "$run/iso/vmlinuz"
    cat >"$run/iso/isolinux.cfg" <<'END'
DEFAULT guest
PROMPT 0
TIMEOUT 0
LABEL guest
  KERNEL /vmlinuz
  APPEND initrd=/initrd rdinit=/init console=ttyS0,115200 quiet panic=0 mitigations=off nokaslr clearcpuid=xsaves,xsavec,pku nolapic_timer
END
    make_initramfs "$@"
    xorriso -as mkisofs -quiet -o "$run/boot.iso" -b isolinux.bin -c boot.cat \
        -no-emul-boot -boot-load-size 4 -boot-info-table "$run/iso" 2>/dev/null ||
        die "cannot make the boot image"
    rm -rf "$run/iso"
}

# clock sync=none: the emulated clock follows the instructions run, not the
# host's time, so a run is repeatable and a slow host only makes it longer.
write_bochs_config() {
    cat >"$run/bochsrc" <<END
megs: $memory_megabytes
cpu: model=$cpu_model, count=1, ips=$instructions_per_second, reset_on_triple_fault=0
clock: sync=none, time0=946684800
display_library: term
romimage: file=/usr/share/bochs/BIOS-bochs-latest
vgaromimage: file=/usr/share/vgabios/vgabios.bin
ata0-master: type=cdrom, path=$run/boot.iso, status=inserted
boot: cdrom
com1: enabled=1, mode=file, dev=$run/console.txt
com2: enabled=1, mode=file, dev=$run/output.bin
log: $run/bochs.log
panic: action=fatal
error: action=report
info: action=ignore
debug: action=ignore
speaker: enabled=0
END
}

# Waits for Bochs to quit, or the guest to stop, or the time to run out.
# Prints the program's exit status, or nothing if it never reported one.
run_bochs() {
    : >"$run/console.txt"
    : >"$run/output.bin"
    : >"$run/bochs.log"
    # Debian's Bochs has its debugger built in, which stops before the
    # first instruction.
    echo continue >"$run/debugger_commands"
    # Debian builds Bochs without its nogui display; the terminal display
    # writes the guest's text screen to a file nobody reads.
    TERM=vt100 setsid bochs -q -f "$run/bochsrc" -rc "$run/debugger_commands" \
        </dev/null >"$run/screen.txt" 2>&1 &
    bochs_pid=$!
    local started=$SECONDS
    while kill -0 "$bochs_pid" 2>/dev/null; do
        if grep -q 'Kernel panic\|guest init: exit status' "$run/console.txt"; then
            # The guest ends the emulator itself; a panicked one does not.
            local grace_end=$((SECONDS + 10))
            while ((SECONDS < grace_end)) && kill -0 "$bochs_pid" 2>/dev/null; do
                sleep 1
            done
            break
        fi
        if ((SECONDS - started >= timeout_seconds)); then
            echo "run_with_avx512: timed out after $timeout_seconds s" >&2
            kill -KILL "$bochs_pid" 2>/dev/null || true
            wait "$bochs_pid" 2>/dev/null || true
            bochs_pid=
            return
        fi
        sleep 1
    done
    kill -KILL "$bochs_pid" 2>/dev/null || true
    wait "$bochs_pid" 2>/dev/null || true
    bochs_pid=
    sed -n 's/^guest init: exit status \([0-9]*\).*/\1/p' "$run/console.txt" | tail -n 1
}

# Bochs' debugger takes SIGTERM and SIGINT for itself: an interrupted run
# must end it with SIGKILL, or it goes on emulating.
# shellcheck disable=SC2317 # called by the trap
clean_up() {
    [[ -n $bochs_pid ]] && kill -KILL "$bochs_pid" 2>/dev/null
    $keep_run || rm -rf "$run"
}

install_packages
kernel=$(fetch_kernel)
init=$(build_init)
mkdir -p "$cache/runs"
run=$(mktemp -d "$cache/runs/run.XXXXXX")
bochs_pid=
trap clean_up EXIT
trap 'exit 130' INT TERM
make_image "$@"
write_bochs_config
run_bochs >"$run/status"
status=$(cat "$run/status")
cat "$run/output.bin"
if [[ -z $status ]]; then
    echo "run_with_avx512: the guest did not report the program's exit status; its console:" >&2
    tail -n 30 "$run/console.txt" >&2 || true
    echo "run_with_avx512: Bochs' last messages:" >&2
    tail -n 10 "$run/bochs.log" >&2 || true
    $keep_run && echo "run_with_avx512: run folder kept: $run" >&2
    exit 125
fi
exit "$status"
