# The functions of one object that ran, from a callgrind profile, in the order the profile first names
# them:   awk -v program=<path of the object> -f scripts/lib/callgrind_functions.awk <callgrind.out>
# Callgrind names an object or function in full the first time ("ob=(3) /path", "fn=(12) name") and
# by its number after that; "fn=" lines under the object are the functions that ran.
function named(line, table,    id, rest) {
  id = line; sub(/^[a-z]+=\(/, "", id); sub(/\).*$/, "", id)
  rest = line; if (sub(/^[a-z]+=\([0-9]+\) /, "", rest)) table[id] = rest
  return table[id]
}
/^ob=/ { object = named($0, objects); next }
/^cob=/ { named($0, objects); next }
/^cfn=/ { named($0, functions); next }
/^fn=/ { name = named($0, functions); if (object == program && !(name in listed)) { listed[name] = 1; print name } }
