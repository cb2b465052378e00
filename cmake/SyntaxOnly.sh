# Compiler launcher that only checks the syntax of the source and leaves an empty object for the build to
# find: sh SyntaxOnly.sh <compiler> <arguments...>
set -e
"$@" -fsyntax-only
output=
previous=
for argument in "$@"; do
  if [ "$previous" = -o ]; then output=$argument; fi
  previous=$argument
done
: >"$output"
