/*
 * Checks the reader that turns a board's JSON text into BoardData, and the three embedded boards
 * it ships with. The shipped boards are compared with fixed numbers and with the scale design
 * their tables derive from. Fault tests edit the small grand's JSON tree through faultAfter, write
 * it back to text and compare the exact message; faults that a tree cannot hold, such as cut text
 * or NaN, are made on the text itself. Messages depend on the installed language, so a GermanTexts
 * object has to be alive wherever German wording is expected.
 */
#include "nq/piano/board/BoardFile.h"
#include "nq/plugins/i18n/Translator.h"

#include <SostavoTranslations.h>
#include <gtest/gtest.h>
#include <juce_core/juce_core.h>

#include <cmath>
#include <functional>

using namespace nq::piano;

namespace
{
constexpr ModelKind models[] { ModelKind::SmallGrand, ModelKind::Upright, ModelKind::ConcertGrand };

// The length is passed along because a string_view need not end in a zero byte.
juce::var parsedJson (std::string_view text)
{
    return juce::JSON::parse (juce::String::fromUTF8 (text.data(), (int)text.size()));
}

// Both overloads dereference without a check, so the name must exist and hold an object. The
// object is reference counted and stays owned by the tree, so a change made through the returned
// reference shows up when the tree is written out.
juce::DynamicObject& objectAt (const juce::var& v, const char* name)
{
    return *v.getProperty (name, {}).getDynamicObject();
}
juce::DynamicObject& objectAt (juce::DynamicObject& o, const char* name)
{
    return *o.getProperty (name).getDynamicObject();
}

/** The small grand's board with one change applied, parsed again; returns the error message or "" on success. */
std::string faultAfter (const std::function<void (juce::var&)>& change, BoardData* parsed = nullptr)
{
    // A fresh tree for each call keeps one case's change from reaching the next.
    auto root = parsedJson (embeddedBoardText (ModelKind::SmallGrand));
    change (root);
    // Going back through text makes the change pass the whole reader, including its JSON stage,
    // just as a file's content would.
    const auto text = juce::JSON::toString (root, true).toStdString();
    const auto result = parseBoard (text);
    if (result && parsed != nullptr)
        *parsed = *result;
    return result ? std::string() : result.error().message;
}

/** Sostavo's German table, installed while it lives: the faults read as a German user sees them. */
struct GermanTexts
{
    GermanTexts()
    {
        using nq::plugins::i18n::Language;
        const nq::plugins::i18n::TranslationTable sostavo[] {
            { Language::German, (std::int32_t)SostavoTranslations::de_txtSize, SostavoTranslations::de_txt }
        };
        nq::plugins::i18n::Translator::apply (Language::German, sostavo);
    }
    // This sets English whatever was installed before, so two overlapping instances do not nest:
    // the end of the inner one also ends the German of the outer one.
    ~GermanTexts() { nq::plugins::i18n::Translator::apply (nq::plugins::i18n::Language::English, {}); }
};

// Gives a list of equal numbers, used in the fault cases mainly for its length: 71 entries where
// 72 modes need 72, for example.
juce::var numberList (int count, double value)
{
    juce::Array<juce::var> a;
    for (int i = 0; i < count; ++i)
        a.add (value);
    return a;
}
} // namespace

TEST (BoardFile, TheShippedBoardsParseWithTheirGivenNumbers)
{
    // The rows are picked by the numeric value of ModelKind, so their order must follow the enum
    // and not the order of the models array.
    const struct
    {
        std::size_t modes, frameModes;
        double crossover, lowest, highest;
        bool lid;
        double compensation;
    } expected[] { { 72, 14, 1115.54, 58.0, 1109.45, true, 3.314 },
                   { 56, 12, 1073.36, 78.0, 1059.114, false, 3.632 },
                   { 112, 16, 1171.08, 42.0, 1166.592, true, 3.198 } };
    for (const auto model : models)
    {
        const auto& e = expected[(std::size_t)model];
        const auto parsed = parseBoard (embeddedBoardText (model));
        // Stops the test before parsed is dereferenced below; an error result holds no board.
        ASSERT_TRUE (parsed) << parsed.error().message;
        const auto& b = boardData (model);
        EXPECT_EQ (b.modeCount, e.modes);
        EXPECT_EQ (parsed->modeCount, e.modes);
        EXPECT_EQ (b.frameFrequencyHz.size(), e.frameModes);
        EXPECT_EQ (b.crossoverHz, e.crossover);
        // Front and back stand for the lowest and highest mode because the frequencies are stored
        // in rising order, which TheComputedTablesFollowTheirModels checks.
        EXPECT_NEAR (b.frequencyHz.front(), e.lowest, 1e-9);
        EXPECT_NEAR (b.frequencyHz.back(), e.highest, 1e-9);
        EXPECT_NEAR (b.farLevelCompensation(), e.compensation, 0.0005);
        EXPECT_EQ (b.upright, model == ModelKind::Upright);
        EXPECT_EQ (b.frameQ, 130.0);
        // These centres are note numbers, while zoneWeights takes keys counted from 0: centre 32
        // is key 11, since 32 - 21 = 11.
        const int centres[] { 32, 54, 76, 98 };
        for (std::size_t z = 0; z < 4; ++z)
        {
            EXPECT_EQ (b.zones[z].centreKey, centres[z]);
            for (const auto& perspective : b.zones[z].paths)
                for (const auto& path : perspective)
                {
                    // A lid is a property of the whole instrument here: both grands have a lid
                    // path in each zone, perspective and side, and the upright has none, with
                    // distance and reflection both zero.
                    EXPECT_EQ (path.lidDistance > 0.0f, e.lid);
                    EXPECT_EQ (path.lidReflection, e.lid ? 0.85f : 0.0f);
                }
        }
        EXPECT_FLOAT_EQ (b.zones[1].paths[0][0].distance,
                         model == ModelKind::Upright ? 0.5903f : (model == ModelKind::SmallGrand ? 0.5342f : 0.5541f));
        EXPECT_EQ (b.couplingNotes, (std::vector<double> { 21, 33, 45, 57, 69, 81, 93, 108 }));
        EXPECT_EQ (b.couplingFundamental, (std::vector<double> { 1.0, 1.0, 1.0, 1.5, 2.2, 1.4, 1.0, 1.0 }));
        // From here on the expected numbers do not depend on the model, so a retuned value has to
        // go into all three board files together.
        EXPECT_EQ (b.partialLimit, 8.0);
        EXPECT_EQ (b.individuality, 0.35);
        EXPECT_EQ (b.sympathetic, 0.15);
        EXPECT_EQ (b.shimmer, 0.2);
        EXPECT_EQ (b.longitudinalCoupling, 0.0025);
        EXPECT_EQ (b.surfaceDizo, 3.5);
        EXPECT_EQ (b.outputDb, 27.7);
        EXPECT_EQ (b.radiationDb[4], 8.1);
        EXPECT_EQ (b.radiationDb[27], -6.5);
        EXPECT_EQ (b.knockWood, (std::vector<double> { 0.02, 0.02, 0.08, 0.08 }));
        // Guards the index below; a shorter table would otherwise be read past its end.
        ASSERT_EQ (b.dynamicsDb.size(), 7u);
        EXPECT_EQ (b.dynamicsDb[1], (std::vector<double> { -10.4, -1.7, 1.3, 0, -0.4 }));
        EXPECT_EQ (b.partialNotes.size(), 88u);
        EXPECT_EQ (b.levelNotes.size(), 88u);
        for (int n : { 21, 60, 108 })
        {
            // Partials from 49 up share one level, the mean of the last eight table entries, so 49
            // and 128 must agree exactly and not just closely.
            EXPECT_EQ (b.partialLevel (n, 49), b.partialLevel (n, 128));
            EXPECT_NEAR (b.dynamicsSpeedFactor (n, 90.0 / 127.0), 1.0, 1e-12);
        }
    }
}

// Checks the tables against the rules they were computed by instead of against fixed numbers. A
// change to a scale design that leaves the stored string lengths or bridge limits behind fails
// here.
TEST (BoardFile, TheComputedTablesFollowTheirModels)
{
    for (const auto model : models)
    {
        SCOPED_TRACE ((int)model);
        const auto& b = boardData (model);
        const auto& design = scaleDesign (model);
        const std::size_t M = b.modeCount;

        // Key k is note k + 21, and the stored lengths belong to a tuning of 440 Hz.
        for (int k = 0; k < 88; ++k)
            EXPECT_DOUBLE_EQ (b.keyStringLength[(std::size_t)k], computeNote (design, k + 21, 440.0).length) << k;

        for (std::size_t m = 0; m < M; ++m)
        {
            EXPECT_LT (b.frequencyHz[m], b.crossoverHz);
            if (m > 0)
            {
                // Equal neighbours are allowed, since two modes may share a frequency; only a
                // falling step is an error.
                EXPECT_GE (b.frequencyHz[m], b.frequencyHz[m - 1]) << m;
            }
            EXPECT_GT (b.q[m], 1.0);
            // Each mode radiates into every microphone.
            for (const auto& perspective : b.radiation)
                for (const auto& mic : perspective)
                    EXPECT_GT (std::abs (mic.re[m]) + std::abs (mic.im[m]), 0.0f) << m;
        }

        // Shapes are bounded and no key sits on a line where every mode is still.
        for (int k = 0; k < 88; ++k)
        {
            float largest = 0.0f;
            for (std::size_t m = 0; m < M; ++m)
            {
                // The shapes lie in one flat array, key after key with M values each. With 72
                // modes, mode 5 of key 2 is at 2 * 72 + 5 = 149.
                const float v = b.keyShape[(std::size_t)k * M + m];
                // This has to come before the maximum: std::max (largest, NaN) returns largest, so
                // a NaN would slip through the limits below unnoticed.
                ASSERT_TRUE (std::isfinite (v));
                largest = std::max (largest, std::abs (v));
            }
            EXPECT_GT (largest, 0.01f) << k;
            EXPECT_LT (largest, 2.0f) << k;
            EXPECT_GT (b.keyMobilityHigh[(std::size_t)k], 0.0);
        }
        // Each knock shape must have at least one entry, because the result of max_element is
        // dereferenced directly.
        for (const auto& knock : b.knockShape)
            EXPECT_GT (*std::max_element (knock.begin(), knock.end()), 0.0f);

        // Ports: neighbours, or one port twice at its own key; fractions rise in equal steps between port keys.
        for (int k = 0; k < 88; ++k)
        {
            // A key lies between two ports, with fraction as its distance from the lower one. The
            // fraction stays below 1, so a key exactly on a port is written with fraction 0 from
            // that port and not with 1 from the one before.
            const auto& p = b.keyPorts[(std::size_t)k];
            EXPECT_TRUE (p.upperPort == p.lowerPort + 1 || (p.upperPort == p.lowerPort && p.fraction == 0.0f)) << k;
            EXPECT_GE (p.fraction, 0.0f);
            EXPECT_LT (p.fraction, 1.0f);
            // Equal steps can be judged only over three keys in a row with the same lower port,
            // for example fractions 0.2, 0.4 and 0.6. Testing k >= 2 first also keeps k - 2 from
            // going negative before it becomes an unsigned index.
            if (k >= 2 && b.keyPorts[(std::size_t)k - 2].lowerPort == p.lowerPort &&
                b.keyPorts[(std::size_t)k - 1].lowerPort == p.lowerPort && p.upperPort != p.lowerPort)
            {
                EXPECT_NEAR (p.fraction - b.keyPorts[(std::size_t)k - 1].fraction,
                             b.keyPorts[(std::size_t)k - 1].fraction - b.keyPorts[(std::size_t)k - 2].fraction, 1e-6)
                    << k;
            }
        }
        // The lowest key sits at port 0 and the highest at port 11, so the ports run from 0 to 11.
        // The range faults in EveryFaultHasItsMessage use -1 and 12, the first values outside.
        EXPECT_EQ (b.keyPorts[0].lowerPort, 0);
        EXPECT_EQ (b.keyPorts[87].lowerPort, 11);

        // The bass bridge ends at the last wound note.
        int lastWound = 0;
        // The loop keeps the highest wound note. The bridge limits are compared with it directly,
        // so they hold note numbers from 21 to 108 and not keys from 0 to 87.
        for (int n = 21; n <= 108; ++n)
            if (computeNote (design, n, 440.0).wound)
                lastWound = n;
        ASSERT_EQ (b.bridgeLastKey.size(), 2u);
        EXPECT_EQ (b.bridgeLastKey[0], lastWound);
        EXPECT_EQ (b.bridgeFirstKey[1], lastWound + 1);
        EXPECT_FALSE (b.outline.empty());
        EXPECT_FALSE (b.frameBarMeters.empty());
    }
}

TEST (BoardFile, EveryFaultHasItsMessage)
{
    const std::string p = "sostavo-board: ";
    // In English the same faults read in the source texts.
    EXPECT_EQ (parseBoard ("").error().message, p + "field missing: format");
    // This check must stand before the German table is installed, because the language is looked
    // up when the message is made.
    EXPECT_EQ (faultAfter ([] (juce::var& r) { r["portShape"].getArray()->set (3, 1.0); }),
               p + "portShape has the wrong length");

    // Needs a name: an unnamed temporary would be destroyed at the end of this statement and put
    // English back before the cases run.
    const GermanTexts german;
    // Each case changes one thing in a valid board, so the message tells which check caught it.
    // The sostavo-board prefix and the field names stay untranslated.
    const struct
    {
        const char* what;
        std::function<void (juce::var&)> change;
        std::string message;
    } cases[] {
        { "60 modes, no q",
          [] (juce::var& r)
          {
              // 60 is not a multiple of 8, and q is missing as well. The expected message names
              // the mode count, so that check must come before q is looked up. An empty list, the
              // next case, is refused with the same message although 0 divides by 8.
              r.getDynamicObject()->setProperty ("frequencyHz", numberList (60, 100.0));
              r.getDynamicObject()->removeProperty ("q");
          },
          p + "Modenzahl muss ein Vielfaches von 8 sein" },
        { "no modes",
          [] (juce::var& r) { r.getDynamicObject()->setProperty ("frequencyHz", juce::Array<juce::var>()); },
          p + "Modenzahl muss ein Vielfaches von 8 sein" },
        { "version 2", [] (juce::var& r) { r.getDynamicObject()->setProperty ("version", 2); },
          p + "unbekanntes Format oder Version" },
        { "other format", [] (juce::var& r) { r.getDynamicObject()->setProperty ("format", "sostavo-drums"); },
          p + "unbekanntes Format oder Version" },
        { "q too short", [] (juce::var& r) { r.getDynamicObject()->setProperty ("q", numberList (71, 50.0)); },
          p + "Feld hat die falsche Länge: q" },
        { "port shape short", [] (juce::var& r) { r["portShape"].getArray()->set (3, numberList (8, 0.0)); },
          p + "portShape hat die falsche Länge" },
        { "port shape not an array", [] (juce::var& r) { r["portShape"].getArray()->set (3, 1.0); },
          p + "portShape hat die falsche Länge" },
        { "keyPorts -1",
          [] (juce::var& r) {
              r["keyPorts"].getArray()->set (5, juce::Array<juce::var> { -1, 0, 0.5 });
          },
          p + "keyPorts außerhalb der Tore" },
        { "keyPorts 12 upper",
          [] (juce::var& r) {
              // Lower and upper port are checked separately: here only the upper one is out of
              // range, and in the next case only the lower one, with an upper port of 5.
              r["keyPorts"].getArray()->set (5, juce::Array<juce::var> { 10, 12, 0.5 });
          },
          p + "keyPorts außerhalb der Tore" },
        { "keyPorts 12 lower",
          [] (juce::var& r) {
              r["keyPorts"].getArray()->set (5, juce::Array<juce::var> { 12, 5, 0.5 });
          },
          p + "keyPorts außerhalb der Tore" },
        { "keyShape short", [] (juce::var& r) { r["keyShape"].getArray()->set (40, numberList (71, 0.0)); },
          p + "keyShape hat die falsche Länge" },
        { "keyMobilityHigh 87",
          [] (juce::var& r) { r.getDynamicObject()->setProperty ("keyMobilityHigh", numberList (87, 0.001)); },
          p + "Feld hat die falsche Länge: keyMobilityHigh" },
        { "lid without reflection",
          [] (juce::var& r) { objectAt (objectAt (r["zones"][2], "far"), "right").removeProperty ("lidReflection"); },
          p + "Feld fehlt: lidReflection" },
        { "knock shape short", [] (juce::var& r) { r["knockShape"].getArray()->set (1, numberList (64, 0.0)); },
          p + "knockShape hat die falsche Länge" },
        { "three coordinates",
          [] (juce::var& r) {
              objectAt (r, "view")
                  .getProperty ("keyStart")
                  .getArray()
                  ->set (7, juce::Array<juce::var> { 0.1, 0.2, 0.3 });
          },
          p + "Punkt braucht zwei Koordinaten" },
        { "keyPosition inside view",
          [] (juce::var& r)
          {
              // The data is still in the file, but under view. The reader must look for
              // keyPosition at the top level only and report it missing.
              objectAt (r, "view").setProperty ("keyPosition", r["keyPosition"]);
              r.getDynamicObject()->removeProperty ("keyPosition");
          },
          p + "Feld fehlt: keyPosition" },
        { "47 partials",
          [] (juce::var& r) {
              objectAt (objectAt (r, "calibration"), "partials")
                  .getProperty ("db")
                  .getArray()
                  ->set (0, numberList (47, 0.0));
          },
          p + "partials.db braucht 48 Werte je Ton" },
        { "4 of 5 velocities",
          [] (juce::var& r) {
              // Five velocities need five values in each row; a single short row, here the third,
              // is enough for a refusal.
              objectAt (objectAt (r, "calibration"), "dynamics")
                  .getProperty ("db")
                  .getArray()
                  ->set (2, numberList (4, 0.0));
          },
          p + "dynamics.db braucht einen Wert je Velocity" },
        { "radiation bands",
          [] (juce::var& r) { objectAt (r, "calibration").setProperty ("radiationDb", numberList (27, 0.0)); },
          p + "Feld hat die falsche Länge: radiationDb" },
        { "no calibration", [] (juce::var& r) { r.getDynamicObject()->removeProperty ("calibration"); },
          p + "Feld fehlt: calibration" },
        { "a number as text", [] (juce::var& r) { r.getDynamicObject()->setProperty ("crossoverHz", "1115"); },
          p + "keine Zahl: crossoverHz" },
    };
    // An accepted change returns an empty string, so a check that no longer fires shows up here as
    // a mismatch too.
    for (const auto& c : cases)
        EXPECT_EQ (faultAfter (c.change), c.message) << c.what;

    EXPECT_EQ (parseBoard ("this is not JSON").error().message, p + "Datei ist beschädigt");
    // Empty text is not reported as damaged: it reads as a board without fields, and the first
    // field asked for is format.
    EXPECT_EQ (parseBoard ("").error().message, p + "Feld fehlt: format");
}

// Fixes what the reader tolerates on purpose of its rules: gaps it fills with zeros instead of
// refusing the file.
TEST (BoardFile, AcceptedOddities)
{
    // A port named twice, a short port entry, and a zone without lid paths.
    BoardData b;
    EXPECT_EQ (faultAfter (
                   [] (juce::var& r)
                   {
                       r["keyPorts"].getArray()->set (5, juce::Array<juce::var> { 11, 11, 0.0 });
                       // Only the lower port is given; the upper port and the fraction then read
                       // as 0, as the checks below expect.
                       r["keyPorts"].getArray()->set (6, juce::Array<juce::var> { 3 });
                       // Both lid fields have to go together. A distance without a reflection is a
                       // fault, as the case "lid without reflection" shows.
                       auto& path = objectAt (objectAt (r["zones"][1], "close"), "left");
                       path.removeProperty ("lidDistance");
                       path.removeProperty ("lidReflection");
                   },
                   &b),
               "");
    EXPECT_EQ (b.keyPorts[5].lowerPort, 11);
    EXPECT_EQ (b.keyPorts[5].upperPort, 11);
    EXPECT_EQ (b.keyPorts[6].lowerPort, 3);
    EXPECT_EQ (b.keyPorts[6].upperPort, 0);
    EXPECT_EQ (b.keyPorts[6].fraction, 0.0f);
    EXPECT_EQ (b.zones[1].paths[0][0].lidDistance, 0.0f);
    EXPECT_EQ (b.zones[1].paths[0][0].lidReflection, 0.0f);
    // The right-hand path of the same zone keeps its lid, so a missing lid counts for one path
    // alone.
    EXPECT_GT (b.zones[1].paths[0][1].lidDistance, 0.0f);
}

TEST (BoardFile, OversizedDeepOrInfiniteInputIsRefusedBeforeItCanHarm)
{
    // The reader's reason travels with the refusal.
    std::string deep (64, '[');
    // The brackets balance, so the text is well-formed JSON and only its depth of 64 can be the
    // reason for the refusal.
    deep += std::string (64, ']');
    const auto tooDeep = parseBoard (deep);
    ASSERT_FALSE (tooDeep);
    EXPECT_EQ (tooDeep.error().refusal, nq::core::ReadRefusal::damaged);

    // One byte over the limit and nothing but spaces: the refusal must give the size as its
    // reason, not the lack of content.
    std::string huge (maxBoardFileBytes + 1, ' ');
    const auto tooLarge = parseBoard (huge);
    ASSERT_FALSE (tooLarge);
    EXPECT_EQ (tooLarge.error().refusal, nq::core::ReadRefusal::tooLarge);

    std::string text (embeddedBoardText (ModelKind::Upright));
    const auto at = text.find ("\"crossoverHz\": ");
    ASSERT_NE (at, std::string::npos);
    // The key with its quotes, colon and space is 15 characters long, so the new number goes right
    // behind it. 1e999 takes 5 more, so the old number starts at at + 20 and is erased up to the
    // next comma. The number is too large for a double and reads as infinity.
    text.insert (at + 15, "1e999");
    text.erase (at + 20, text.find (',', at) - (at + 20));
    const auto result = parseBoard (text);
    ASSERT_FALSE (result);
    EXPECT_NE (result.error().message.find ("crossoverHz"), std::string::npos) << result.error().message;
}

TEST (BoardFile, HostileFilesGiveAClearErrorWithoutHarm)
{
    const std::string p = "sostavo-board: ";
    const GermanTexts german;
    const std::string shipped (embeddedBoardText (ModelKind::SmallGrand));
    // Works on a copy, so the shipped text stays whole for the other cases. If the search text is
    // absent, the expectation fails and the copy returns unchanged, because replace would throw at
    // npos.
    const auto replaced = [&shipped] (const std::string& from, const std::string& to)
    {
        auto text = shipped;
        const auto at = text.find (from);
        EXPECT_NE (at, std::string::npos) << from;
        return at == std::string::npos ? text : text.replace (at, from.size(), to);
    };
    const auto millionModes = [&shipped]
    {
        // The first "frequencyHz" (the modes) gets a million entries; its old list moves to a key nobody reads.
        std::string modes = "\"frequencyHz\": [1";
        // One entry is already in the text, so 999999 more make a million. That is a multiple of 8
        // and passes the mode count check; the fault is then found at q, which still has 72
        // entries.
        for (int i = 1; i < 1000000; ++i)
            modes += ",1";
        auto text = shipped;
        // The 14 characters are the quoted name and its colon. The old list stays behind them and
        // becomes the value of "unused", which keeps the JSON well formed.
        return text.replace (text.find ("\"frequencyHz\":"), 14, modes + "], \"unused\":");
    };

    // Text that harms before any field is read: cut short, too large, numbers JSON has no word for.
    const struct
    {
        const char* what;
        std::string text;
        std::string message;
    } texts[] {
        { "cut after one byte", shipped.substr (0, 1), p + "Datei ist beschädigt" },
        { "cut after a thousand bytes", shipped.substr (0, 1000), p + "Datei ist beschädigt" },
        { "cut in the middle", shipped.substr (0, shipped.size() / 2), p + "Datei ist beschädigt" },
        { "cut before the last brace", shipped.substr (0, shipped.rfind ('}')), p + "Datei ist beschädigt" },
        { "one byte over the size limit", shipped + std::string (maxBoardFileBytes + 1 - shipped.size(), ' '),
          p + "Datei ist zu groß" },
        { "a crossover that is not a number", replaced ("\"crossoverHz\": 1115.54", "\"crossoverHz\": NaN"),
          p + "Datei ist beschädigt" },
        { "an infinite crossover", replaced ("\"crossoverHz\": 1115.54", "\"crossoverHz\": -1e999"),
          p + "Zahl ist nicht endlich: crossoverHz" },
        { "a million modes", millionModes(), p + "Feld hat die falsche Länge: q" },
    };
    // NaN is no JSON word, so the whole text counts as damaged, while -1e999 is valid JSON and is
    // refused only at its field. The padded board is valid apart from its size.
    for (const auto& t : texts)
    {
        const auto result = parseBoard (t.text);
        ASSERT_FALSE (result) << t.what;
        EXPECT_EQ (result.error().message, t.message) << t.what;
    }

    // Numbers that are finite in the file but not in the field they fill.
    const auto setNumber = [] (const juce::var& array, int index, double value)
    { array.getArray()->set (index, value); };
    // Single precision ends near 3.4e38 and a 32-bit int at 2147483647, so 1e39 and a bridge key
    // of 1e12 do not fit their fields. The range has to be checked before the conversion, because
    // converting an out-of-range double to int is undefined.
    const struct
    {
        const char* what;
        std::function<void (juce::var&)> change;
        std::string message;
    } numbers[] {
        { "a key shape beyond single precision", [&] (juce::var& r) { setNumber (r["keyShape"][3], 5, 1e39); },
          p + "Zahl ist nicht endlich: keyShape" },
        { "a port shape far beyond single precision", [&] (juce::var& r) { setNumber (r["portShape"][0], 0, -1e300); },
          p + "Zahl ist nicht endlich: portShape" },
        { "a key port fraction of 1e300", [&] (juce::var& r) { setNumber (r["keyPorts"][4], 2, 1e300); },
          p + "Zahl ist nicht endlich: keyPorts" },
        { "a radiation beyond single precision",
          [] (juce::var& r)
          {
              // The path is radiation, close, left, re, yet the message names only the innermost
              // field, re. The partial levels are likewise reported as db.
              objectAt (objectAt (r, "radiation"), "close")
                  .getProperty ("left")
                  .getDynamicObject()
                  ->getProperty ("re")
                  .getArray()
                  ->set (0, -1e39);
          },
          p + "Zahl ist nicht endlich: re" },
        { "a zone distance of 1e300",
          [] (juce::var& r) { objectAt (objectAt (r["zones"][1], "far"), "left").setProperty ("distance", 1e300); },
          p + "Zahl ist nicht endlich: distance" },
        { "a zone centre of 1e300",
          [] (juce::var& r) { r["zones"][2].getDynamicObject()->setProperty ("centreKey", 1e300); },
          p + "Zahl ist nicht endlich: centreKey" },
        { "a zone centre of -1e300",
          [] (juce::var& r) { r["zones"][0].getDynamicObject()->setProperty ("centreKey", -1e300); },
          p + "Zahl ist nicht endlich: centreKey" },
        { "an outline point of 1e300",
          [] (juce::var& r) { objectAt (r, "view").getProperty ("outline")[0].getArray()->set (1, 1e300); },
          p + "Zahl ist nicht endlich: outline" },
        { "a bridge key of 1e12",
          [] (juce::var& r) { objectAt (r, "view").getProperty ("bridgeFirstKey").getArray()->set (0, 1e12); },
          p + "Zahl ist nicht endlich: bridgeFirstKey" },
        { "a partial level beyond single precision",
          [] (juce::var& r)
          { objectAt (objectAt (r, "calibration"), "partials").getProperty ("db")[3].getArray()->set (7, 1e40); },
          p + "Zahl ist nicht endlich: db" },
    };
    for (const auto& n : numbers)
        EXPECT_EQ (faultAfter (n.change), n.message) << n.what;
}
