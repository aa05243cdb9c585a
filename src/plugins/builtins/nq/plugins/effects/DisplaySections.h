#pragma once

#include "nq/plugins/InternalPlugin.h"
#include "nq/plugins/ui/LevelHistoryScene.h"
#include "nq/plugins/ui/LevelProbe.h"

#include <functional>

/** The "Display" sections that open the time and modulation effects' panels, each holding one animated scene. */
namespace nq::plugins
{

/** Echo taps: the time or note dragged sideways, the feedback up or down. Without stereo there is no ping-pong or right
    time. */
ui::Section echo (InternalPlugin& plugin, std::function<float()> delaySeconds, bool stereo);

/** The reverb's decay slope over its pre-delay, decay, damping, early and mix parameters. */
ui::Section decay (InternalPlugin& plugin);

/** The moving LFO curve over "rate" and "depth"; shapeId may be empty (a sine); the caption is translated here. */
ui::Section lfo (InternalPlugin& plugin, std::function<float()> rateHz, const char* caption, const char* shapeId,
                 const char* widthId);

/** The auto filter's response with the band its cutoff sweeps. */
ui::Section filter (InternalPlugin& plugin);

/** The stereo enhancer's fan over "width" and its output correlation. */
ui::Section stereo (InternalPlugin& plugin, std::function<float()> correlation);

/** The bitcrusher's held sine over "bits" and "rate". */
ui::Section crush (InternalPlugin& plugin);

/** The transient shaper's hit envelope over "attack" and "sustain". */
ui::Section transient (InternalPlugin& plugin);

/** The pitch shifter's semitone scale over "semitones" and "cents". */
ui::Section pitch (InternalPlugin& plugin);

/** The test generator's signal over "type", "frequency", "level" and "on". */
ui::Section signal (InternalPlugin& plugin);

/** The rotary's turning horn and drum at the horn rate the function reports. */
ui::Section rotor (std::function<float()> hornRateHz);

/** Ten seconds of the input level the probe hands over and of the options' gain change, with their threshold or
    amount; the options' own level source is replaced by the probe. */
ui::Section levelHistory (InternalPlugin& plugin, ui::LevelProbe& inputProbe, ui::LevelHistoryOptions options);

/** "Curve": a compressor's transfer curve, -60 to 0 dB in and -60 to +12 dB out, with the level its
    detector reads as a dot (none below -59 dB). */
ui::Section compressorCurve (std::function<float (float)> transferDb, std::function<float()> levelDb);

} // namespace nq::plugins
