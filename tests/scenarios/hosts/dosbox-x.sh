# DOSBox-X as built into the npm package emulators (WebAssembly, its JSPI build under the Node
# that this folder's npm project pins), through dosbox-x.js beside this file: its own DOS with the
# scenario's folder as C:. Sourced by run_dos.sh, which says what each fact and function means.
# shellcheck shell=bash disable=SC2034

DOS_HOST_NAME=DOSBox-X
# From npm (tools/prepare-build runs npm ci in tests/scenarios), not Debian.
DOS_HOST_PACKAGES=()
DOS_HOST_MACHINES=(
    # name   machine=
    "vga      vgaonly"
    "svga_s3  svga_s3"
    "mcga     mcga"
    "ega      ega"
    "cga      cga"
    "cga_mono cga_mono"
    "hercules hercules"
    "mda      mda"
    "tandy    tandy"
    "pcjr     pcjr"
)
DOS_HOST_MEMORY_KB=("* 640" "tandy 624")
# It raises the invalid-opcode interrupt (6) for the DOS to handle.
DOS_HOST_INVALID_OPCODE_ENDS=0
DOS_HOST_OWN_DOS=dosbox-x
# The package boots nothing but its own DOS.
DOS_HOST_BOOTS=0

# DOSBox-X's JSPI build needs WebAssembly's promise integration, which Node has from version 24
# on: the npm project beside run_dos.sh pins that Node, and npm links its binary there.
kDosboxXNode=$DOS_SCRIPTS_DIR/node_modules/.bin/node

dos_host_run_folder() {
    if [[ ! -x $kDosboxXNode ]]; then
        echo "run_dos: no $kDosboxXNode for DOSBox-X: run \"npm ci\" in $DOS_SCRIPTS_DIR" \
            "(tools/prepare-build does)" >&2
        return 1
    fi
    # dosbox-x.js stops the emulator itself after DOS_TIMEOUT (status 124); this outer limit is
    # only for a Node that stopped answering altogether, so it kills at once.
    local seconds=$((${DOS_TIMEOUT:-30} + 30)) status=0
    timeout -s KILL $seconds "$kDosboxXNode" "$DOS_SCRIPTS_DIR/hosts/dosbox-x.js" \
        "$(dos_machine_options "$1")" "$2" "$3" || status=$?
    case $status in
        0 | 1 | 124) return $status ;;
        137)
            echo "run_dos: DOSBox-X ($1, $3): Node did not end within $seconds s" >&2
            return 124
            ;;
        *)
            echo "run_dos: DOSBox-X ($1, $3): Node ended with status $status" >&2
            return 1
            ;;
    esac
}
