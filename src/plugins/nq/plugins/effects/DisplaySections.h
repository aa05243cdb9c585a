#pragma once

#include "nq/plugins/InternalPlugin.h"

#include <functional>

/** The "Display" sections that open the time and modulation effects' panels, each holding one animated scene. */
namespace nq::plugins::display
{

/** Echo taps: the time or note dragged sideways, the feedback up or down. Without stereo there is no ping-pong or right time. */
ui::Section echo (InternalPlugin& plugin, std::function<float()> delaySeconds, bool stereo);

/** The reverb's decay slope over its pre-delay, decay, damping, early and mix parameters. */
ui::Section decay (InternalPlugin& plugin);

/** The moving LFO curve over "rate" and "depth"; shapeId may be empty (a sine); the caption is translated here. */
ui::Section lfo (InternalPlugin& plugin, std::function<float()> rateHz, const char* caption, const char* shapeId, const char* widthId);

/** The auto filter's response with the band its cutoff sweeps. */
ui::Section filter (InternalPlugin& plugin);

} // namespace nq::plugins::display
