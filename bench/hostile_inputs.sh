#!/usr/bin/env bash
# Time and peak memory of reading hostile pictures, side by side for two
# builds (say, before and after a change):
#   bench/hostile_inputs.sh OLD_BUILD_DIR NEW_BUILD_DIR
# Each build dir must hold tessaro and tessaro-rds. The pictures: a PNG of
# 100000 x 100000 zeros (9.7 MB), 4 GB and 12 GB sparse Targa files, and a
# 44-byte PNG whose text chunk claims 2 GiB. tessaro-rds reads each one;
# the program loads the sparse Targa with LOAD IMAGE 1:1 and into a box
# (script runner). Times are wall seconds, memory the peak resident size
# (/usr/bin/time -v); every run is cut off after 300 s.
set -euo pipefail
old=$(cd "$1" && pwd)
new=$(cd "$2" && pwd)
work=${WORK:-$(pwd)/build/bench-hostile}
mkdir -p "$work"
cd "$work"

if [ ! -f huge.png ]; then
  python3 - <<'PY'
import struct, zlib
def chunk(t, d):
    return struct.pack('>I', len(d)) + t + d + struct.pack('>I', zlib.crc32(t + d) & 0xffffffff)
w = h = 100000
z = zlib.compressobj(9)
row = bytes(w + 1)
idat = bytearray()
for _ in range(h):
    idat += z.compress(row)
idat += z.flush()
with open('huge.png', 'wb') as f:
    f.write(b'\x89PNG\r\n\x1a\n' + chunk(b'IHDR', struct.pack('>IIBBBBB', w, h, 8, 0, 0, 0, 0)))
    for i in range(0, len(idat), 1 << 20):
        f.write(chunk(b'IDAT', bytes(idat[i:i + (1 << 20)])))
    f.write(chunk(b'IEND', b''))
PY
fi
python3 - <<'PY'
import struct, zlib, os
def tga(t, depth, desc):
    return bytes([0, 0, t]) + bytes(9) + struct.pack('<HH', 65535, 65535) + bytes([depth, desc])
for name, t, depth, bpp in (('sparse.tga', 3, 8, 1), ('sparse24.tga', 2, 24, 3)):
    with open(name, 'wb') as f:
        f.write(tga(t, depth, 0))  # bottom-up: the rows used are the last ones
        f.truncate(18 + 65535 * 65535 * bpp)
def chunk(t, d):
    return struct.pack('>I', len(d)) + t + d + struct.pack('>I', zlib.crc32(t + d) & 0xffffffff)
sig = b'\x89PNG\r\n\x1a\n'
if not os.path.exists('wide16.png'):  # 65535 x 465 RGBA, 16 bits: the widest rows
    z = zlib.compressobj(9)
    idat = bytearray()
    for _ in range(465):
        idat += z.compress(bytes(1 + 65535 * 8))
    idat += z.flush()
    with open('wide16.png', 'wb') as f:
        f.write(sig + chunk(b'IHDR', struct.pack('>IIBBBBB', 65535, 465, 16, 6, 0, 0, 0)) +
                chunk(b'IDAT', bytes(idat)) + chunk(b'IEND', b''))
with open('chunks.png', 'wb') as f:  # 2000 compressed text chunks of 60 kB each
    text = b''.join(chunk(b'zTXt', b'k\0\0' + zlib.compress(bytes(60000))) for _ in range(2000))
    f.write(sig + chunk(b'IHDR', struct.pack('>IIBBBBB', 4, 4, 8, 0, 0, 0, 0)) + text +
            chunk(b'IDAT', zlib.compress(bytes(20))) + chunk(b'IEND', b''))
with open('bomb.png', 'wb') as f:
    f.write(b'\x89PNG\r\n\x1a\n' + chunk(b'IHDR', struct.pack('>IIBBBBB', 1, 1, 8, 0, 0, 0, 0)) +
            struct.pack('>I', 0x7FFFFFF0) + b'tEXtabc')
PY
ls -l DEPTH.TGA >/dev/null 2>&1 || ln -sf sparse.tga DEPTH.TGA

measure() {  # prints "SECONDS PEAK_KB STATUS"
  local log
  log=$(mktemp)
  local status=0
  /usr/bin/time -v timeout 300 "$@" >/dev/null 2>"$log" || status=$?
  local secs kb
  secs=$(awk -F': ' '/Elapsed \(wall clock\)/ {n=split($2,p,":"); s=0; for(i=1;i<=n;i++) s=s*60+p[i]; print s}' "$log")
  kb=$(awk -F': ' '/Maximum resident set size/ {print $2}' "$log")
  rm -f "$log"
  echo "$secs $kb $status"
}

load_script() {  # LOAD IMAGE of DEPTH.TGA, 1:1 (N) or into a box (Y), then quit
  printf 'key RETURN\nmove 15 207\npress left\nwait 200\nrelease left\n'
  for _ in $(seq 80); do printf 'key BACKSPACE\n'; done  # the whole start name
  printf 'type DEPTH\nkey RETURN\nkey %s\nkey RETURN\n' "$1"
  if [ "$1" = Y ]; then printf 'move 100 100\npress left\nmove 500 400\nwait 20\nrelease left\n'; fi
  printf 'wait 20\nkey ESC\nkey Y\n'
}
load_script N >load1.txt
load_script Y >loadbox.txt

printf '%-34s %22s %22s %8s\n' "case" "old: s / peak MB / rc" "new: s / peak MB / rc" "old/new"
row() {
  local label=$1
  shift
  local o n
  read -r os ok orc < <(measure "$old/$@")
  read -r ns nk nrc < <(measure "$new/$@")
  # /usr/bin/time counts in hundredths: a time under that counts as 0.01.
  local ratio
  ratio=$(echo "r = $ns; if (r < 0.01) r = 0.01; $os / r" | bc -l)
  printf '%-34s %9.2f %6.1f %4s  %9.2f %6.1f %4s  %7.0fx\n' "$label" "$os" "$((ok / 1024)).$((ok % 1024 * 10 / 1024))" \
    "$orc" "$ns" "$((nk / 1024)).$((nk % 1024 * 10 / 1024))" "$nrc" "$ratio"
}
row "rds: 100000x100000 PNG (9.7 MB)" tessaro-rds huge.png out.tga
row "rds: 65535x65535 grey sparse Targa" tessaro-rds sparse.tga out.tga
row "rds: 65535x65535 colour sparse" tessaro-rds sparse24.tga out.tga
row "rds: 44-byte PNG, 2 GiB chunk" tessaro-rds bomb.png out.tga
row "rds: 65535x465 RGBA16 PNG" tessaro-rds wide16.png out.tga
row "rds: PNG, 2000 zTXt chunks" tessaro-rds chunks.png out.tga
export TESSARO_SCRIPT
TESSARO_SCRIPT=load1.txt row "LOAD IMAGE 1:1, 4 GB sparse" tessaro
TESSARO_SCRIPT=loadbox.txt row "LOAD IMAGE in a box, 4 GB sparse" tessaro
