#!/usr/bin/env bash
# Runs every command of velmora-cli on the demo library and on bad inputs and writes, for
# each call: the command line, standard output, standard error, the exit status and the
# sha256 of every file written into its output folder. Two transcripts of two builds,
# diffed, show what a change to the tool did to what it prints and writes.
#   tests/cli/transcript.sh path/to/velmora-cli > transcript.txt
set -uo pipefail

cli=$(realpath "${1:?usage: transcript.sh VELMORA-CLI}")
work=$(mktemp -d "${TMPDIR:-/tmp}/velmora-transcript-XXXXXX")
trap 'rm -rf "$work"' EXIT
cd "$work" || exit 1

# One call: the lines it printed and the files it left in out/, which starts empty.
run() {
    rm -rf out
    mkdir out
    "$cli" "$@" >stdout 2>stderr </dev/null
    local code=$?
    printf '=== velmora-cli'
    printf ' %q' "$@"
    printf '\n--- stdout\n'
    # The scratch folder's name changes from run to run; its place in a message does not.
    sed "s|$work|WORK|g" stdout
    printf -- '--- stderr\n'
    sed "s|$work|WORK|g" stderr
    printf -- '--- exit %d\n--- files\n' "$code"
    (cd out && find . -type f | LC_ALL=C sort | while read -r f; do
        printf '%s  %s\n' "$(sha256sum <"$f" | cut -d' ' -f1)" "$f"
    done)
}

# The inputs, made by the tool itself.
"$cli" demo lib >/dev/null
"$cli" demo uoplib --uop >/dev/null
bin=lib/000100/04.bin
mkdir -p in/overlay/000100
head -c 60 "$bin" >in/damaged.bin
printf 'not a bin' >in/text.bin
"$cli" sheet "$bin" -o in/sheet.png >/dev/null
"$cli" frames "$bin" -o in/frames >/dev/null
"$cli" build in/sheet.json -o in/overlay/000100/04.bin >/dev/null

# Help.
run
run --help
run -h
run --help extra
for command in info render palette scan demo export export-all sheet animate frames build unpack pack patch; do
    run "$command" --help
done
run render x.bin 0 -h
run render --nosuch --help
run render "$bin" 0 --blend multiply --help

# The work of every command.
run demo out/demo
run demo out/demo --uop
run scan lib
run scan uoplib
run scan uoplib/AnimationFrame1.uop
run info "$bin"
run info "$bin" --frame 2
run info lib --body 100 --action 4 --frame 0
run info uoplib --body 250 --action 0
run render "$bin" 0 -o out/f.bmp
run render "$bin" 3 -o out/f.png --canvas
run render "$bin" 1 --output out/f.png --blend alpha --normal-color -300 --scrollbar-color 112233
run render lib 0 -o out/f.png --body 420 --action 2 --blend combine
run palette "$bin" --format uofiddler -o out/p.txt
run palette lib --body 250 --action 0 --format mulpatcher -o out/p.txt
run export lib 100 --mulpatcher -o out
run export lib 0250 --mulpatcher --type animal -o out
run export uoplib 420 --bmp --blend normal-black -o out
run export-all lib --bmp -o out -j 1
run export-all lib --mulpatcher -o out --jobs 2 --body 250
run sheet "$bin" -o out/s.png
run sheet "$bin" -o out/s.png --json out/j/d.json --direction 1 --spacing 3
run sheet lib -o out/s.png --body 250 --action 0 --direction all
run animate "$bin" -o out/a.gif --fps 7 --zoom 2
run animate "$bin" -o out/a.webp --direction 4 --normal-color 90
run frames "$bin" -o out/fr
run frames "$bin" -o out/fr --direction 2 --blend alpha
run build in/sheet.json -o out/b.bin
run build in/frames -o out/b.bin --edges --dither --key-color 00FF00
run build in/frames -o out/b.bin --anchor 5,-3 --cropped-frames --allow-partial-directions
run unpack uoplib -o out/un
run unpack uoplib/AnimationFrame1.uop uoplib -o out/un
run pack lib -o out/p.uop
run pack lib -o out/p.uop --zlib
run patch uoplib --with in/overlay -o out/pt
run info -- "$bin"

# Calls the tool refuses, and inputs it cannot read.
run show "$bin"
run -x
run info
run info "$bin" more
run info "$bin" --frame
run info "$bin" --frame x1
run info "$bin" --frame -1
run info "$bin" --frame 99
run info "$bin" --frame 99999999999
run info "$bin" --all
run info "$bin" --body 100
run info "$bin" --action 4
run info -- -5
run info nosuch.bin
run info lib
run info in/damaged.bin
run info in/text.bin
run info lib --body 100 --action 77
run info nosuch --body 100 --action 4
run render "$bin" 0
run render "$bin" -o out/f.bmp
run render "$bin" zero -o out/f.bmp
run render "$bin" -5 -o out/f.bmp
run render "$bin" 0 -o out/f.gif
run render "$bin" 0 -o out/f.bmp -o out/g.bmp
run render "$bin" 0 -o out/f.bmp --offset -5
run render "$bin" 0 -o out/f.bmp --normal-color=-3
run render "$bin" 0 -o out/f.bmp --blend
run render "$bin" 0 -o out/f.bmp --blend multiply
run render "$bin" 0 -o out/f.bmp --blend multiply --blend alpha
run render "$bin" 0 -o out/f.bmp --normal-color 2147483648
run render "$bin" 0 -o out/f.bmp --normal-color ''
run render "$bin" 0 -o out/f.bmp --scrollbar-color GG0000
run render "$bin" 0 -o out/f.bmp --body x --action 4
run render "$bin" x -o out/f.gif
run render nosuch.bin 0 -o out/f.bmp
run render in/damaged.bin 0 -o out/f.png
run render "$bin" 2 -o out/f.png --canvas
run render "$bin" 0 -o "$bin.png" --canvas
run palette "$bin" -o out/p.txt
run palette "$bin" --format gimp -o out/p.txt
run palette "$bin" --format uofiddler
run palette "$bin" --format uofiddler -o "$bin"
run scan
run scan a b
run scan nosuch
run scan "$bin"
run demo
run demo --force out/d
run demo lib/000100
run export lib 100 -o out
run export lib 100 --mulpatcher --bmp -o out
run export lib 100 --bmp --type sea -o out
run export lib 100 --mulpatcher --type fish -o out
run export lib 100 --bmp -o ''
run export lib 100 --bmp --blend multiply
run export lib 100 --blend multiply
run export lib 7 --bmp -o out
run export lib x --bmp -o out
run export nosuch 100 --bmp -o out
run export lib 100 --bmp -o lib/x
run export-all lib --bmp -o out -j -1
run export-all lib --bmp -o out --jobs 257
run export-all lib --bmp --output out -o x
run export-all lib --bmp -o out --body 7
run export-all nosuch --bmp -o out
run sheet "$bin" -o out/s.gif
run sheet "$bin" -o out/s.png --json out/s.txt
run sheet "$bin" -o out/s.png --spacing -1
run sheet "$bin" -o out/s.png --spacing 1025
run sheet "$bin" -o out/s.png --direction 5
run sheet "$bin" -o out/s.png --body 1 --blend multiply
run sheet in/damaged.bin -o out/s.png
run animate "$bin" -o out/a.png
run animate "$bin" -o out/a.gif --fps 0
run animate "$bin" -o out/a.gif --fps x
run animate "$bin" -o out/a.gif --zoom 17
run animate "$bin" -o out/a.gif --direction all
run animate "$bin" -o out/a.gif --direction -1
run frames "$bin" -o out/fr --action 4
run frames "$bin"
run frames lib/000100 -o out/fr
run build "$bin"
run build in/sheet.json -o out/b.bin --anchor 12
run build in/sheet.json -o out/b.bin --key-color '#00FF00'
run build in/text.bin -o out/b.bin
run build nosuch.json -o out/b.bin
run unpack -o out/un
run unpack nosuch.uop -o out/un
run unpack lib -o out/un
run unpack uoplib -o uoplib
run pack nosuch -o out/p.uop
run pack lib -o lib/p.uop
run patch uoplib -o out/pt
run patch uoplib --with in/overlay
run patch uoplib --with nosuch -o out/pt
run patch lib --with in/overlay -o out/pt
