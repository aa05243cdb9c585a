/*
 * Tests the modal soundboard with a tiny board whose shapes are mostly zero, so that a push on one
 * port reduces to a single damped sine with a known formula. Forces at the ports and knocks drive
 * the modes, the modes radiate to close and far microphones, and they move the ports that are
 * listening. A board must be prepared first and given a perspective before it is heard. Further
 * tests cover switching models, the coupling offered to the strings, a board without modes, and
 * agreement between the kernel paths.
 */
#include "nq/piano/body/Soundboard.h"

#include "nq/piano/engine/ChorusKernels.h"
#include "nq/piano/engine/PianoChorus.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <numbers>
#include <vector>

using namespace nq::piano;

namespace
{
constexpr double rate = 48000.0;
constexpr std::size_t modes = 8;

/** A small board: mode 0 alone touches port 0 and the close-left microphone, the rest stay out of the way. */
BoardData testBoard()
{
    // Eight modes from 200 to 900 Hz, 100 Hz apart, with a Q of 40.
    BoardData b;
    b.modeCount = modes;
    for (std::size_t m = 0; m < modes; ++m)
    {
        b.frequencyHz.push_back (200.0 + 100.0 * (double)m);
        b.q.push_back (40.0);
    }
    for (auto& port : b.portShape)
        port.assign (modes, 0.0f);
    // Port 0 meets mode 0 alone. Port 1 shares that mode at half strength, so it moves when port 0
    // is pushed; its share in mode 3 stays still because port 0 does not drive that mode.
    b.portShape[0][0] = 1.0f;
    b.portShape[1][0] = 0.5f;
    b.portShape[1][3] = 0.25f;
    // One row of modes after another per key: key k and mode m are at k x modes + m.
    b.keyShape.assign (Soundboard::keyCount * modes, 0.0f);
    for (auto& perspective : b.radiation)
        for (auto& side : perspective)
        {
            side.re.assign (modes, 0.0f);
            side.im.assign (modes, 0.0f);
        }
    // First index close or far, second left or right. The right is half the left when close, and
    // the far left is twice the close left.
    b.radiation[0][0].re[0] = 1.0f;
    b.radiation[0][1].re[0] = 0.5f;
    b.radiation[1][0].re[0] = 2.0f;
    for (auto& knock : b.knockShape)
        knock.assign (modes, 0.0f);
    // Sets the far microphones' distance, which brings the factor of 3 that the distance test
    // expects on the far signal.
    for (auto& zone : b.zones)
        zone.paths[1][0].distance = zone.paths[1][1].distance = 3.0f;
    return b;
}

struct Fixture
{
    // One board per model, all alike. They stay in the fixture so that a test can alter them and
    // prepare again; changing them without that is not enough.
    std::array<BoardData, 3> boards { testBoard(), testBoard(), testBoard() };
    Soundboard board;
    Soundboard::PortBuffers forces {};
    Soundboard::PortBuffers motion {};
    Soundboard::Listening listening {};

    Fixture() { board.prepare (rate, boards); }

    /** Pushes port 0 with one impulse and returns n samples of the left and right outputs. */
    std::pair<std::vector<float>, std::vector<float>> impulse (float force, std::size_t n = 256,
                                                               Soundboard::PortBuffers* portMotion = nullptr)
    {
        // Clears the force of an earlier call, but the modes keep ringing from it. Tests that
        // compare responses therefore take a fresh fixture for each.
        forces = {};
        forces[0][0] = force;
        std::vector<float> left (n), right (n);
        board.process (Soundboard::Bank::keys, forces, n, left, right, portMotion, listening, nullptr);
        return { left, right };
    }
};
} // namespace

TEST (Soundboard, WarmthTiltsAboutOneKilohertzAndBumpsAt250Hz)
{
    // At warmth 1 the tilt is 1.5 dB per octave about 1 kHz with a bump of 2 dB at 250 Hz: two
    // octaves below give 3 + 2 = 5 dB. Warmth 0 mirrors this and 0.5 is flat. Warmths of 3 and -2
    // are held to 1 and 0, and a frequency of 0 is taken as 1 Hz to keep the logarithm finite.
    const struct
    {
        double frequency, warmth, db;
    } cases[] { { 1000.0, 0.5, 0.0 },
                { 250.0, 1.0, 5.0 },
                { 250.0, 0.0, -5.0 },
                { 250.0, 3.0, 5.0 },
                { 250.0, -2.0, -5.0 },
                { 2000.0, 1.0, -1.5 + 2.0 * std::exp (-0.5 * 9.0) },
                { 0.0, 1.0,
                  2.0 * std::exp (-0.5 * std::pow (std::log2 (1.0 / 250.0), 2.0)) - 1.5 * std::log2 (0.001) } };
    for (const auto& c : cases)
        EXPECT_NEAR (warmthDb (c.frequency, c.warmth), c.db, 1e-9) << c.frequency << " Hz, warmth " << c.warmth;
}

TEST (Soundboard, AnImpulseRingsAsADampedSineOneSampleLater)
{
    auto f = std::make_unique<Fixture>();
    f->board.setPerspective (0.0f, 0.5f);
    const float force = 1000.0f;
    const auto [left, right] = f->impulse (force);

    // Decay is omega / (2 Q), here omega / 80. A force lasting one sample leaves a velocity of
    // force x T, so the sine starts with amplitude force x T / omegaD, about 1.66e-5. Tolerances
    // are taken relative to that because the values are so small.
    const double T = 1.0 / rate, omega = 2.0 * std::numbers::pi * 200.0, sigma = omega / 80.0;
    const double omegaD = std::sqrt (omega * omega - sigma * sigma);
    const double amplitude = force * T / omegaD;
    // The push changes the velocity first; the displacement that radiates follows one sample
    // later.
    EXPECT_EQ (left[0], 0.0f);
    for (std::size_t k = 1; k < left.size(); ++k)
    {
        const double expected = amplitude * std::exp (-sigma * (double)k * T) * std::sin (omegaD * (double)k * T);
        ASSERT_NEAR (left[k], expected, 1e-3 * amplitude) << k;
        ASSERT_NEAR (right[k], 0.5 * left[k], 1e-6 * amplitude) << k;
    }
}

TEST (Soundboard, DistanceBlendsTheCloseAndFarMicrophones)
{
    // Halfway, the two microphones mix linearly: 0.5 x 1 + 0.5 x 6 = 3.5 times the close signal.
    const struct
    {
        float distance;
        double scale; // on the close-left signal; far-left radiates twice as much, times the far/close ratio 3
    } cases[] { { 0.0f, 1.0 }, { 1.0f, 2.0 * 3.0 }, { 0.5f, 0.5 + 0.5 * 2.0 * 3.0 } };

    auto reference = std::make_unique<Fixture>();
    reference->board.setPerspective (0.0f, 0.5f);
    const auto close = reference->impulse (1000.0f).first;
    for (const auto& c : cases)
    {
        auto f = std::make_unique<Fixture>();
        f->board.setPerspective (c.distance, 0.5f);
        const auto left = f->impulse (1000.0f).first;
        for (std::size_t k = 0; k < left.size(); ++k)
            ASSERT_NEAR (left[k], c.scale * close[k], 1e-5 * std::abs (close[k]) + 1e-12) << c.distance << " at " << k;
    }
}

TEST (Soundboard, SilentUntilAPerspectiveIsSetAndSmallChangesAreIgnored)
{
    auto f = std::make_unique<Fixture>();
    f->listening[0] = true;
    const auto [left, right] = f->impulse (1000.0f, 64, &f->motion);
    for (std::size_t k = 0; k < left.size(); ++k)
        ASSERT_TRUE (left[k] == 0.0f && right[k] == 0.0f) << k;
    // The modes were driven although the outputs stayed at zero, so a perspective set later would
    // find them ringing.
    EXPECT_GT (f->board.modeLevel (0), 0.0f);
    EXPECT_NE (f->motion[0][10], 0.0f) << "the ports move although nothing is heard";

    auto once = std::make_unique<Fixture>();
    auto twice = std::make_unique<Fixture>();
    auto moved = std::make_unique<Fixture>();
    once->board.setPerspective (0.3f, 0.5f);
    twice->board.setPerspective (0.3f, 0.5f);
    // A step of 0.001 must change nothing at all, compared bit for bit, while the step of 0.003
    // below must be taken up. The threshold lies between the two.
    twice->board.setPerspective (0.301f, 0.5f);
    moved->board.setPerspective (0.3f, 0.5f);
    moved->board.setPerspective (0.303f, 0.5f);
    const auto a = once->impulse (1000.0f).first;
    EXPECT_EQ (twice->impulse (1000.0f).first, a);
    EXPECT_NE (moved->impulse (1000.0f).first, a);
}

TEST (Soundboard, PortsMoveWithTheModesAndTheDirectCoupling)
{
    auto f = std::make_unique<Fixture>();
    // Port 2 is left out, so its motion is expected to be zero.
    f->listening[0] = f->listening[1] = true;
    const float force = 1000.0f;
    f->impulse (force, 8, &f->motion);

    // At the impulse only the direct port-to-port term moves the ports: sum of shape products.
    EXPECT_FLOAT_EQ (f->motion[0][0], 1.0f * force);
    // Port 0 and port 1 meet in mode 0 alone: 1 x 0.5. Mode 3 adds 0 x 0.25.
    EXPECT_FLOAT_EQ (f->motion[1][0], 0.5f * force);
    EXPECT_FLOAT_EQ (f->motion[2][0], 0.0f);

    const double T = 1.0 / rate, omega = 2.0 * std::numbers::pi * 200.0, sigma = omega / 80.0;
    const double omegaD = std::sqrt (omega * omega - sigma * sigma);
    for (std::size_t k = 1; k < 8; ++k)
    {
        // After the push the motion is an acceleration, -omega squared times the displacement. The
        // damping part, at most about 2 x sigma x force x T = 0.65, is left out of the formula and
        // fits within the tolerance of 1.
        const double displacement =
            force * T / omegaD * std::exp (-sigma * (double)k * T) * std::sin (omegaD * (double)k * T);
        EXPECT_NEAR (f->motion[0][k], -omega * omega * displacement, 1e-3 * force) << k;
        EXPECT_NEAR (f->motion[1][k], -0.5 * omega * omega * displacement, 1e-3 * force) << k;
    }
}

TEST (Soundboard, PortsThatDoNotListenAreClearedAndNothingBeyondTheBlock)
{
    auto f = std::make_unique<Fixture>();
    // A marker value: it must be gone from the 100 samples processed and still stand at sample
    // 100.
    for (auto& port : f->motion)
        port.fill (7.0f);
    f->board.setPerspective (0.0f, 0.5f);
    f->impulse (1000.0f, 100, &f->motion);
    for (const auto& port : f->motion)
    {
        for (std::size_t k = 0; k < 100; ++k)
            ASSERT_EQ (port[k], 0.0f) << k;
        EXPECT_EQ (port[100], 7.0f);
    }
}

TEST (Soundboard, SelectingAModelSilencesBothBanks)
{
    auto f = std::make_unique<Fixture>();
    f->board.setPerspective (0.0f, 0.5f);
    f->impulse (1000.0f, 16);
    std::vector<float> left (16), right (16);
    // Uses the same impulse, still held in the fixture's forces, so the second bank is ringing too
    // before the switch.
    f->board.process (Soundboard::Bank::sympathetic, f->forces, 16, left, right, nullptr, f->listening, nullptr);
    ASSERT_GT (f->board.modeLevel (0), 0.0f);

    // This model's board has the same modes and shapes, so any ringing carried over would be heard
    // in the next block, which is given no force.
    f->board.select (ModelKind::Upright);
    EXPECT_EQ (f->board.modeLevel (0), 0.0f);
    Soundboard::PortBuffers none {};
    std::fill (left.begin(), left.end(), 0.0f);
    f->board.process (Soundboard::Bank::keys, none, 16, left, right, nullptr, f->listening, nullptr);
    EXPECT_EQ (left, std::vector<float> (16, 0.0f));
}

TEST (Soundboard, KnocksEnterThroughTheirOwnShapes)
{
    auto f = std::make_unique<Fixture>();
    f->boards[0].knockShape[2][0] = 1.0f;
    // The fixture has already prepared the board with empty knock shapes, so the altered one must
    // be prepared again to take effect.
    f->board.prepare (rate, f->boards);
    f->board.setPerspective (0.0f, 0.5f);
    Soundboard::KnockBuffers knocks {};
    knocks[2][0] = 1.0f;
    Soundboard::PortBuffers none {};
    std::vector<float> left (64), right (64);
    f->board.process (Soundboard::Bank::keys, none, 64, left, right, nullptr, f->listening, &knocks);

    const double omega = 2.0 * std::numbers::pi * 200.0, sigma = omega / 80.0;
    const double omegaD = std::sqrt (omega * omega - sigma * sigma);
    EXPECT_EQ (left[0], 0.0f);
    // No factor T here, unlike a port force: a knock sample is already an impulse. This matches
    // the pulse rings, where a knock sums to its amount and port pulses are scaled up by the rate.
    EXPECT_NEAR (left[20], std::exp (-sigma * 20.0 / rate) * std::sin (omegaD * 20.0 / rate) / omegaD, 1e-3 / omegaD);
}

TEST (Soundboard, PortMobilityIsTheWeightedMeanOfItsKeys)
{
    auto f = std::make_unique<Fixture>();
    auto& b = f->boards[0];
    // Park every key on port 5 first, so that the two keys set below are the sole contributors to
    // ports 0, 1 and 2.
    for (auto& port : b.keyPorts)
        port = { 5, 5, 0.0f };
    b.keyMobilityHigh.fill (1.0);
    // Lower port, upper port and the share of the upper one: this key gives 0.75 to port 0 and
    // 0.25 to port 1.
    b.keyPorts[0] = { 0, 1, 0.25f };
    b.keyMobilityHigh[0] = 4.0;
    b.keyPorts[1] = { 1, 2, 0.5f };
    b.keyMobilityHigh[1] = 8.0;
    f->board.prepare (rate, f->boards);

    // Port 1 averages both keys: (0.25 x 4 + 0.5 x 8) / 0.75, about 6.67. Port 3 carries no key
    // and must give 0 instead of dividing by a zero weight.
    const struct
    {
        std::size_t port;
        float mobility;
    } cases[] { { 0, 4.0f }, { 1, (0.25f * 4.0f + 0.5f * 8.0f) / 0.75f }, { 2, 8.0f }, { 3, 0.0f }, { 5, 1.0f } };
    for (const auto& c : cases)
        EXPECT_NEAR (f->board.portMobilityHigh (c.port), c.mobility, 1e-5f) << c.port;
}

TEST (Soundboard, BridgeAdmittanceIsFlooredLimitedAndEndsAtNyquist)
{
    auto boards = std::make_unique<std::array<BoardData, 3>>();
    for (auto& b : *boards)
    {
        b = testBoard();
        // Very sharp modes, so a partial close to one meets a large imaginary part and the limit
        // comes into play.
        b.q.assign (modes, 20000.0);
        b.crossoverHz = 1000.0;
        // Key 1 rests on every mode, key 0 on none.
        for (std::size_t m = 0; m < modes; ++m)
            b.keyShape[1 * modes + m] = 0.5f;
        // Key 2 rests on no mode but has a high mobility, which separates the blend above the
        // crossover from the modal part.
        b.keyMobilityHigh[2] = 0.05;
    }
    auto board = std::make_unique<Soundboard>();
    // A low rate puts Nyquist at 4 kHz, inside the range of the partials.
    board->prepare (8000.0, *boards);
    board->select (ModelKind::SmallGrand);

    const auto treble = board->bridgeCoupling (87); // note 108 lies above 4 kHz
    ASSERT_EQ (treble.size(), Soundboard::partialCount);
    for (const auto& c : treble)
        ASSERT_EQ (c, std::complex<float> {});

    // Keys count from 0 and notes from 21, so key 0 is note 21. It touches no mode, which leaves
    // just the floor: a thousandth of the default coupling and no imaginary part.
    const auto note = computeNote (scaleDesign (ModelKind::SmallGrand), 21, 440.0);
    const auto bare = board->bridgeCoupling (0);
    for (std::size_t n = 1; n <= 20; ++n)
    {
        const double nn = (double)n;
        // Stretched partial frequencies, normalised so that the first partial is the note's own
        // frequency.
        const double fn =
            nn * note.frequency * std::sqrt ((1.0 + note.inharmonicity * nn * nn) / (1.0 + note.inharmonicity));
        EXPECT_NEAR (bare[n - 1].real(), 0.001 * PianoChorus::bridgeCoupling (fn), 1e-7) << n;
        EXPECT_EQ (bare[n - 1].imag(), 0.0f) << n;
    }

    bool limited = false;
    for (const auto& c : board->bridgeCoupling (1))
    {
        // Zero marks the partials from Nyquist up, where the checks no longer apply.
        if (c == std::complex<float> {})
            break;
        ASSERT_GT (c.real(), 0.0f);
        ASSERT_LE (std::abs (c.imag()), 2.0f * c.real());
        // Equality is exact on purpose: it shows that the limit was applied and not merely
        // approached.
        limited = limited || std::abs (c.imag()) == 2.0f * c.real();
    }
    EXPECT_TRUE (limited) << "a sharp mode must drive some partial's imaginary part to its limit";

    // Above the crossover the high mobility takes over from the floor.
    const auto blended = board->bridgeCoupling (2);
    const auto note23 = computeNote (scaleDesign (ModelKind::SmallGrand), 23, 440.0);
    for (std::size_t n = 1; n <= 128 && blended[n - 1] != std::complex<float> {}; ++n)
    {
        const double nn = (double)n, B = note23.inharmonicity;
        const double fn = nn * note23.frequency * std::sqrt ((1.0 + B * nn * nn) / (1.0 + B));
        const double floor = 0.001 * PianoChorus::bridgeCoupling (fn);
        // Between 650 and 1100 Hz the blend is under way, and neither bound is asserted there.
        if (fn < 650.0)
        {
            EXPECT_NEAR (blended[n - 1].real(), floor, 0.05 * floor) << n;
        }
        else if (fn > 1100.0)
        {
            EXPECT_GT (blended[n - 1].real(), 10.0 * floor) << n;
        }
    }
}

TEST (Soundboard, ABoardWithoutModesIsSilentAndLeavesTheKeysTheirDefaultCoupling)
{
    auto boards = std::make_unique<std::array<BoardData, 3>>();
    auto board = std::make_unique<Soundboard>();
    board->prepare (rate, *boards);
    board->select (ModelKind::ConcertGrand);
    board->setPerspective (0.2f, 0.7f);
    EXPECT_EQ (board->modeCount(), 0u);
    // An empty span, not a span of zeros as for a key above Nyquist, is how the board says that it
    // has no coupling of its own.
    EXPECT_TRUE (board->bridgeCoupling (40).empty());

    Soundboard::PortBuffers forces {}, motion {};
    forces[3].fill (1.0f);
    Soundboard::Listening listening {};
    listening.fill (true);
    // Stale motion that must be cleared even though there are no modes to compute it from.
    motion[3].fill (5.0f);
    std::vector<float> left (256), right (256);
    board->process (Soundboard::Bank::keys, forces, 256, left, right, &motion, listening, nullptr);
    EXPECT_EQ (left, std::vector<float> (256, 0.0f));
    EXPECT_EQ (motion[3][255], 0.0f);
}

TEST (Soundboard, BothCodePathsAgree)
{
    if (useKernelPath (KernelPath::avx2) != KernelPath::avx2)
        GTEST_SKIP() << "this processor has no AVX2 with FMA";

    // Every mode ringing, every port pushed and listening, so all loops run.
    auto run = [] (KernelPath path)
    {
        // Chosen before the fixture is built, so preparing runs under the same path as processing.
        useKernelPath (path);
        auto f = std::make_unique<Fixture>();
        for (auto& b : f->boards)
            for (std::size_t p = 0; p < Soundboard::portCount; ++p)
                for (std::size_t m = 0; m < modes; ++m)
                {
                    b.portShape[p][m] = std::sin (0.7f * (float)(p * modes + m));
                    // Real parts on the left and imaginary parts on the right, so both halves of
                    // the radiation take part.
                    b.radiation[0][0].re[m] = b.radiation[0][1].im[m] = std::cos (0.3f * (float)m);
                }
        f->board.prepare (rate, f->boards);
        f->board.setPerspective (0.2f, 0.8f);
        f->listening.fill (true);
        std::vector<float> out;
        for (int block = 0; block < 8; ++block)
        {
            for (std::size_t p = 0; p < Soundboard::portCount; ++p)
                for (std::size_t j = 0; j < 256; ++j)
                    f->forces[p][j] = block < 2 ? std::sin (0.01f * (float)((p + 1) * j)) : 0.0f;
            std::vector<float> left (256), right (256);
            f->board.process (Soundboard::Bank::keys, f->forces, 256, left, right, &f->motion, f->listening, nullptr);
            out.insert (out.end(), left.begin(), left.end());
            out.insert (out.end(), right.begin(), right.end());
            out.insert (out.end(), f->motion[5].begin(), f->motion[5].end());
        }
        return out;
    };
    const auto baseline = run (KernelPath::baseline);
    const auto avx2 = run (KernelPath::avx2);
    // Restored before the assertions, because a failing ASSERT leaves the test at once and would
    // keep the wrong path for the tests after it.
    useKernelPath (detectedKernelPath());
    float peak = 0.0f;
    for (const float x : baseline)
        peak = std::max (peak, std::abs (x));
    ASSERT_GT (peak, 0.0f);
    // Close but not identical: a fused multiply-add rounds once where separate operations round
    // twice. The bound scales with the loudest sample, so it does not depend on the level.
    for (std::size_t i = 0; i < baseline.size(); ++i)
        ASSERT_NEAR (avx2[i], baseline[i], 1e-4f * peak) << i;
}
