#pragma once

#include "nq/ampsim/power/PowerStageBackend.h"

#include <functional>
#include <memory>
#include <string>
#include <deque>

namespace nq::ampsim
{
/** One registered power-stage model. */
struct PowerStageBackendInfo
{
    std::string id;
    int version = 1;
    std::string displayName; // English; translated where shown
    std::function<std::unique_ptr<PowerStageBackend>()> factory;
};

/** The process-wide list of power-stage models, built on first use (a deque, so entries found stay
    valid when more are added); the amp's "powerEngine"
    parameter indexes it. */
struct PowerStageBackends
{
    static const std::deque<PowerStageBackendInfo>& all();

    /** The first entry with exactly this id, or null. */
    static const PowerStageBackendInfo* find (const std::string& id);

    /** Appends the entry unless its id is registered already. Not safe while other threads read. */
    static void add (PowerStageBackendInfo info);
};
} // namespace nq::ampsim
