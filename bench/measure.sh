# Sourced by the benchmark scripts: times one command with /usr/bin/time.
# measure NAME command...: appends "NAME wall cpu peak_kib" to $work/times,
# cpu being user and system time together.
measure() {
  local name=$1
  shift
  /usr/bin/time -o "$work/one" -f "%e %U %S %M" "$@" >/dev/null
  read -r wall user sys peak <"$work/one"
  echo "$name $wall $(echo "$user $sys" | mawk '{ print $1 + $2 }') $peak" >>"$work/times"
}
