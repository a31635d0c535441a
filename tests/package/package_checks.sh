# What check_deb.sh and check_zip.sh share, sourced by both: counting failures, the project's
# version as a build's CPack configuration has it, and the demo run and compared byte for byte.

failures=0
fail() {
  echo "FAILED: $*" >&2
  failures=$((failures + 1))
}

# version_of BUILD_DIR: the version that the build's packages carry.
version_of() {
  sed -n 's/^set(CPACK_PACKAGE_VERSION "\(.*\)")$/\1/p' "$1/CPackConfig.cmake"
}

# run_demo EXAMPLES FOLDER COMMAND...: the demo in FOLDER, on copies of the packaged examples;
# its transcript and messages go to FOLDER/transcript and FOLDER/errors.
run_demo() {
  local examples=$1 folder=$2
  shift 2
  mkdir -p "$folder/examples" "$folder/out"
  cp "$examples/demo.tvr" "$examples/road_plan.dxf" "$folder/examples/"
  (cd "$folder" && "$@" --script examples/demo.tvr examples/road_plan.dxf >transcript 2>errors)
}

# same_demo EXPECTED GOT WHO: the transcript, messages and drawing of the demo in folder GOT are
# those in folder EXPECTED, byte for byte.
same_demo() {
  local file
  for file in transcript errors out/road_plan_result.dxf; do
    if cmp -s "$1/$file" "$2/$file"; then
      echo "   same: $file ($(stat -c %s "$1/$file") bytes)"
    else
      fail "$3's $file differs"
    fi
  done
}
