#pragma once

#include "nq/te/playback/WorkerTrace.h"

#include <cstdio>

/** Prints what a playback's trace shows of its blocks: how long the callbacks took and how far
    apart they came, and for the slowest blocks and the widest gaps where the time went (each
    helper's wake-up after the hand-out, its jobs, the device's thread's wait for the last job). */
void printWorkerTraceReport (const nq::te::WorkerTrace&, double periodSeconds, std::FILE* out);
