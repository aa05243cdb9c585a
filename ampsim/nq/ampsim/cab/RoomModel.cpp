#include "nq/ampsim/cab/CabRecords.h"

namespace nq::ampsim
{
const std::vector<RoomModel>& RoomModel::all()
{
    static const std::vector<RoomModel> rooms = []
    {
        const auto room = [] (const char* name, bool present, double w, double h, double l, double wl, double wm,
                              double wh, double fl, double fm, double fh, double x, double rear) {
            return RoomModel { name, { present, w, h, l, wl, wm, wh, fl, fm, fh, x, rear } };
        };
        return std::vector<RoomModel> {
            room ("No room", false, 6, 3, 5, 0.2, 0.3, 0.4, 0.02, 0.03, 0.05, 3.0, 1.0),
            room ("Vocal booth", true, 2, 2.4, 1.8, 0.4, 0.7, 0.8, 0.05, 0.25, 0.5, 1.0, 0.5),
            room ("Studio, dry", true, 5, 3, 4, 0.3, 0.5, 0.6, 0.15, 0.1, 0.1, 2.5, 1.0),
            room ("Live room", true, 8, 4, 7, 0.1, 0.15, 0.2, 0.02, 0.03, 0.04, 4.0, 1.5),
            room ("Hall", true, 20, 10, 30, 0.15, 0.2, 0.25, 0.02, 0.03, 0.05, 10.0, 3.0),
        };
    }();
    return rooms;
}

dsp::acoustics::SpeakerSpec toSpec (const SpeakerModel& s)
{
    return { s.coneRadius, s.dustCapRadius, s.coneDepth, s.decouplingHz, s.resonanceHz, s.totalQ,
             s.vasLitres,  s.reOhms,        s.leHenry,   s.mechanicalQ,  s.response };
}

dsp::acoustics::CabinetSpec toSpec (const CabModel& c)
{
    return { c.openBack, c.width, c.height, c.depth, c.openFraction, c.damping, c.speakers };
}

dsp::acoustics::MicSpec toSpec (const MicModel& m) { return { m.pattern, m.proximity, m.diaphragmRadius, m.response }; }
} // namespace nq::ampsim
