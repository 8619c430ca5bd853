# Sourced by the scripts that build: how many compile jobs the memory holds.
#   memory_jobs MB_PER_JOB
# Prints the memory available now (less HALVEX_MEMORY_RESERVE_MB, what a caller keeps for steps it
# runs beside) divided by MB_PER_JOB, at most the number of cores and at least 1: a build bounded by
# memory gets no more jobs than the memory holds, whatever the number of cores.
memory_jobs() {
  local per_job="$1" available_mb jobs
  available_mb=$(awk '/^MemAvailable:/ { print int($2 / 1024) }' /proc/meminfo)
  jobs=$(( (available_mb - ${HALVEX_MEMORY_RESERVE_MB:-0}) / per_job ))
  (( jobs > $(nproc) )) && jobs=$(nproc)
  (( jobs < 1 )) && jobs=1
  echo "$jobs"
}
