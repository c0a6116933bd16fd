#!/usr/bin/env bash
# What each command that builds installs: tools/package only what the release needs, run-demo
# DOSBox besides, run-web Node.js and the page's npm packages without the test ones, run-tests
# everything. Each says which packages it installs and why before it installs them; with
# --no-install it installs nothing and names what is missing. Fakes of dpkg-query, apt-get,
# sudo, npm and cmake on the PATH answer and record instead of the real ones; the fake cmake
# stops each command at its first build.
#
#   installs_test.sh WORK_DIR
set -euo pipefail

work=${1:?usage: installs_test.sh WORK_DIR}
repo=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
rm -rf "$work"
mkdir -p "$work/bin"
calls=$work/calls.txt
# The exit status of the fake cmake's build: the command got as far as building.
built=42

release="cmake make g++ python3 zip mtools"
declare -A wanted=(
    [package]="$release"
    [run-demo]="$release dosbox"
    [run-web]="$release nodejs"
    [run-tests]="$release dosbox nodejs libunicorn-dev libgtest-dev unzip chromium shellcheck qemu-system-x86"
)
# What only the emulators recommend (for QEMU a desktop's worth) stays out.
bare="dosbox qemu-system-x86"
# What npm is asked to install, folder by folder (the page's player and engine alone for the web
# page; the browser driver and DOSBox-X besides for the tests).
declare -A wanted_npm=(
    [package]=""
    [run-demo]=""
    [run-web]="npm ci --omit=dev in web"
    [run-tests]="npm ci in tests/scenarios;npm ci in web"
)
# What none of the release's commands may install.
test_only="libunicorn-dev libgtest-dev chromium shellcheck"

cat >"$work/bin/dpkg-query" <<'EOF'
#!/usr/bin/env bash
# dpkg-query -W -f='${Status}' PACKAGE: installed when FAKE_INSTALLED names it.
[[ " $FAKE_INSTALLED " == *" ${*: -1} "* ]] || exit 1
echo "install ok installed"
EOF
cat >"$work/bin/apt-get" <<'EOF'
#!/usr/bin/env bash
echo "apt-get $*" >>"$FAKE_CALLS"
echo "FAKE apt-get $*"
EOF
# Run as another user than root, the commands call apt-get through sudo, which would reset the
# PATH to the real apt-get.
cat >"$work/bin/sudo" <<'EOF'
#!/usr/bin/env bash
exec "$@"
EOF
cat >"$work/bin/npm" <<'EOF'
#!/usr/bin/env bash
echo "npm $* in ${PWD#"$FAKE_REPO"/}" >>"$FAKE_CALLS"
EOF
cat >"$work/bin/cmake" <<EOF
#!/usr/bin/env bash
echo "cmake \$*" >>"\$FAKE_CALLS"
[[ \$1 != --build ]] || exit $built
EOF
chmod +x "$work/bin/"*

failures=0
fail() {
    echo "FAIL $*"
    failures=$((failures + 1))
}

# Runs COMMAND ARGS... with FAKE_INSTALLED=INSTALLED; sets status, output (stdout and stderr)
# and the recorded calls.
run() {
    local installed=$1 command=$2
    shift 2
    : >"$calls"
    status=0
    output=$(env PATH="$work/bin:$PATH" FAKE_INSTALLED="$installed" FAKE_CALLS="$calls" \
        FAKE_REPO="$repo" BUILD_DIR="$work/build" JOBS=1 CLEAN=1 \
        "$repo/tools/$command" "$@" 2>&1) || status=$?
    recorded=$(cat "$calls")
}

words_sorted() { tr ' ' '\n' <<<"$1" | grep -v '^$' | sort | tr '\n' ' '; }

for command in package run-demo run-web run-tests; do
    packages=${wanted[$command]}

    # Nothing installed, --no-install: a refusal naming each missing package, and nothing run.
    run "" "$command" --no-install
    if [[ $status -ne 1 ]]; then
        fail "$command --no-install, nothing installed: exit status $status, not 1"
    fi
    for package in $packages; do
        grep -qw -- "$package" <<<"$output" ||
            fail "$command --no-install does not name the missing $package: $output"
    done
    [[ -z $recorded ]] || fail "$command --no-install ran: $recorded"

    # Nothing installed: it says which and why, then installs exactly those.
    run "" "$command"
    if [[ $status -ne $built ]]; then
        fail "$command, nothing installed: exit status $status, not $built from its build:" \
            "$output"
    fi
    asked=$(grep '^apt-get install' <<<"$recorded" |
        sed -e 's/^apt-get install -y //' -e 's/--no-install-recommends //' || true)
    asked_bare=$(grep '^apt-get install -y --no-install-recommends ' <<<"$recorded" |
        sed 's/^apt-get install -y --no-install-recommends //' || true)
    for package in $bare; do
        if [[ " $packages " == *" $package "* && " $asked_bare " != *" $package "* ]]; then
            fail "$command installs $package with what it only recommends: $recorded"
        fi
    done
    if [[ $(words_sorted "$asked") != "$(words_sorted "$packages")" ]]; then
        fail "$command installs '$asked', expected '$packages'"
    fi
    for package in $test_only; do
        if [[ $command != run-tests && " $asked " == *" $package "* ]]; then
            fail "$command installs $package, which only the tests need"
        fi
    done
    said=$(sed -n '/^installing with apt-get:/,/^FAKE apt-get/p' <<<"$output")
    for package in $packages; do
        grep -qE "^  .*\\b$package\\b.*: to " <<<"$said" ||
            fail "$command does not say, before apt-get, that it installs $package and why:" \
                "$output"
    done
    # Sorted: the tests' npm packages install in the background, beside the build.
    npm_calls=$(grep '^npm ' <<<"$recorded" | sed -E 's/ --prefer-offline --no-audit --no-fund//' |
        sort | paste -sd ';' - || true)
    if [[ $npm_calls != "${wanted_npm[$command]}" ]]; then
        fail "$command ran '$npm_calls', expected '${wanted_npm[$command]}'"
    fi
    tests=OFF
    [[ $command == run-tests ]] && tests=ON
    grep -q -- "-DBATTOOLS_TESTS=$tests\$" <<<"$recorded" ||
        fail "$command did not configure with BATTOOLS_TESTS=$tests: $recorded"

    # All installed, --no-install: the release's commands go on to build; those that need npm
    # packages refuse, naming them, as the clean build asks for them again.
    run "$packages" "$command" --no-install
    if [[ -z ${wanted_npm[$command]} ]]; then
        [[ $status -eq $built ]] ||
            fail "$command --no-install, all installed: exit status $status, not $built: $output"
    elif [[ $status -ne 1 ]] || ! grep -qE "npm ci.* in (web|tests/scenarios) installs them" <<<"$output" ||
        grep -q '^npm' <<<"$recorded"; then
        fail "$command --no-install, npm packages not as pinned: exit status $status," \
            "not 1 naming npm ci, ran '$recorded': $output"
    fi
done

if [[ $failures -ne 0 ]]; then
    exit 1
fi
echo "each command installs what it needs and says why first; --no-install names what is missing"
