# Sourced by the instruction counters (pedal-instructions.sh, rig-instructions.sh): runs the caller's
# "count INDEX" for every index given, at most four at once, and fails when any run failed.
run_counts() {
    local failed=0 pids=() i p
    for i in "$@"; do
        count "$i" &
        pids+=($!)
        if [ ${#pids[@]} -ge 4 ]; then
            wait "${pids[0]}" || failed=1
            pids=("${pids[@]:1}")
        fi
    done
    for p in "${pids[@]}"; do wait "$p" || failed=1; done
    return $failed
}
