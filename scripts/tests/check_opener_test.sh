#!/usr/bin/env bash
# scripts/check-opener passes the project's own tree and, over a small tree of one planted source
# each, fails exactly the opens of a name and the throwing std::filesystem calls that product code
# may not make. Run by CTest with the source folder as its argument.
set -uo pipefail
source_dir=$1
check="$source_dir/scripts/check-opener"
failures=0

if ! output=$("$check" "$source_dir"); then
  echo "the project's tree fails the check:"
  echo "$output"
  failures=$((failures + 1))
fi

tree=$(mktemp -d)
trap 'rm -rf "$tree"' EXIT
# expected outcome (pass/fail) | file planted | its code | scripts/opener-allowed
cases=(
  'fail|engines/x/src/a.cpp|std::ifstream in(path);|'
  'fail|engines/x/src/a.cpp|std::ofstream(name) << text;|'
  'fail|engines/x/a.h|#include <fstream>|'
  'fail|engines/x/a.cpp|FILE* f = std::fopen(name.c_str(), "rb");|'
  'fail|engines/x/a.cpp|int fd = ::open(name.c_str(), O_RDONLY);|'
  'fail|engines/x/a.cpp|int fd = open(name.c_str(),\n    O_RDONLY);|'
  'fail|engines/x/a.cpp|DIR* d = opendir(folder);|'
  'fail|engines/x/a.cpp|stream.open(name);|'
  'fail|engines/x/a.cpp|if (std::filesystem::exists(name)) {}|'
  'fail|engines/x/a.cpp|namespace fs = std::filesystem;\nauto n = fs::file_size(fs::path(name) / "x");|'
  'fail|engines/x/a.cpp|std::error_code e;\nfor (auto& entry : fs::directory_iterator(folder, e)) {}|'
  'fail|engines/x/a.cpp|std::error_code e;\nfs::directory_iterator it(folder, e);\nbool plain = it->is_regular_file();|'
  'pass|engines/x/a.cpp|std::error_code e;\nif (std::filesystem::exists(name, e)) {}|'
  'pass|engines/x/a.cpp|std::error_code e;\nfs::directory_iterator entries(folder, e), end = fs::directory_iterator();|'
  'pass|engines/x/a.cpp|std::error_code e;\nbool plain = fs::is_regular_file(fs::symlink_status(name, e));|'
  'pass|engines/x/a.cpp|auto track = open(path);  // std::ifstream in(path);\nconst char* s = "fopen(x)";|'
  'pass|engines/x/tests/a_test.cpp|std::ifstream in(path);|'
  'pass|tools/gen-x/main.cpp|std::ofstream out(argv[1]);|'
  'pass|engines/x/a.cpp|std::ifstream in(path);|engines/x/a.cpp | std::ifstream | a reason'
  'fail|engines/x/a.cpp|std::ifstream in(path);|engines/x/a.cpp | std::ifstream |'
  'fail|engines/x/a.cpp|int x;|engines/x/a.cpp | nothing here to allow'
)
for case in "${cases[@]}"; do
  IFS='|' read -r expected file code _ <<<"$case"
  allowed=${case#*|*|*|}
  rm -rf "${tree:?}"/* && mkdir -p "$tree/scripts" "$tree/tools/gen-x" "$(dirname "$tree/$file")"
  printf '%b\n' "$code" >"$tree/$file"
  echo 'velmar_generator(gen-x)' >"$tree/tools/gen-x/CMakeLists.txt"
  printf '%s\n' "$allowed" >"$tree/scripts/opener-allowed"
  if "$check" "$tree" >/dev/null; then outcome=pass; else outcome=fail; fi
  if [ "$outcome" != "$expected" ]; then
    echo "expected $expected, got $outcome: $file: $code (allowed: $allowed)"
    failures=$((failures + 1))
  fi
done
exit $((failures > 0))
