#!/usr/bin/env bash
# When a program's build fails, scripts/run shows what the compiler said and names the failed
# step, whichever program was asked for. The script runs from a copy of scripts/ whose
# install-deps does nothing, with a cmake in front of the real one that configures fine and
# fails every build with a compiler-like error.
#   run_build_failure_test.sh SOURCE-DIR WORK-DIR
set -euo pipefail
source_dir=$1
work=$2
rm -rf "$work"
mkdir -p "$work/tree/scripts" "$work/bin"
cp "$source_dir/scripts/run" "$work/tree/scripts/run"
printf '#!/usr/bin/env bash\nexit 0\n' >"$work/tree/scripts/install-deps"
cat >"$work/bin/cmake" <<'STUB'
#!/usr/bin/env bash
if [[ "$1" == --build ]]; then
  echo "stub.cxx:3:5: error: 'nothing' was not declared in this scope"
  exit 1
fi
exit 0
STUB
chmod +x "$work/bin/cmake"

status=0
for program in vimage3 game eventd servicemapd spellcheck grfimport testbrowser docmgr; do
  rc=0
  PATH="$work/bin:$PATH" bash "$work/tree/scripts/run" "$program" >"$work/out" 2>"$work/err" || rc=$?
  if [[ $rc -ne 1 ]]; then
    echo "FAIL: $program: exit $rc, not 1"
    status=1
  fi
  if ! grep -q "error: 'nothing' was not declared" "$work/err"; then
    echo "FAIL: $program: the compiler's error is not shown"
    status=1
  fi
  if ! grep -q "^run: failed: cmake --build" "$work/err"; then
    echo "FAIL: $program: no line names the failed build"
    status=1
  fi
  if [[ -s "$work/out" ]]; then
    echo "FAIL: $program: the build's output went to stdout"
    status=1
  fi
done
[[ $status -eq 0 ]] && echo "every program's build failure is shown"
exit $status
