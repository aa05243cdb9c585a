/*
 * Checks the catalogue of circuit node types: their order and categories, default parameter
 * values, how often a type may occur, which parameters are for experts, and the rank of a type
 * within the chain. Some tests read the catalogue directly, others add nodes to a document built
 * on it and look at what the document stores or refuses. The expected lists are in catalogue
 * order, so reordering types or parameters makes them fail.
 */
#include "BuilderTestSupport.h"

#include <gtest/gtest.h>

namespace ampcircuitcatalogtest
{
using namespace nq::ampsim;
using test::BuilderDocument;

// Goes through the parameters of the node's type in catalogue order and asks the document for each
// value, so the result can be compared with one row of numbers. The id must belong to an existing
// node of a known type, because both lookups are dereferenced unchecked.
std::vector<double> valuesOf (const nq::plugins::graph::GraphDocument& document, const juce::String& id)
{
    std::vector<double> values;
    const auto type = document.findNode (id)->type;
    for (const auto& spec : circuit::catalog().find (type)->parameters)
        values.push_back (document.getParameter (id, spec.id));
    return values;
}

TEST (AmpCircuitCatalog, ListsTwelveTypesInPaletteOrderUnderFourCategories)
{
    juce::StringArray ids;
    for (const auto& type : circuit::catalog().getTypes())
        ids.add (type.id);
    // Joining the ids into one text checks order, spelling and completeness at once.
    EXPECT_EQ (ids.joinIntoString (" "),
               "input triode cold-clipper cathode-follower gain-pot tone-stack divider master "
               "phase-inverter power-amp output-transformer output");
    EXPECT_EQ (circuit::catalog().getCategories().joinIntoString ("|"), "Input and output|Preamp|Networks|Power amp");
    // The two ends of the chain are open: nothing can be wired into the input or out of the
    // output.
    EXPECT_TRUE (circuit::catalog().find ("input")->findPort ("in") == nullptr);
    EXPECT_TRUE (circuit::catalog().find ("output")->findPort ("out") == nullptr);
    EXPECT_EQ (circuit::catalog().find ("divider")->findParameter ("seriesOhms")->unit,
               juce::String::charToString (0x03a9));
}

TEST (AmpCircuitCatalog, NewNodesCarryTheTableDefaults)
{
    BuilderDocument amp;
    auto& d = amp.document;
    const auto triode = d.addNode ("triode", {});
    const auto clipper = d.addNode ("cold-clipper", {});
    const auto power = d.addNode ("power-amp", {});
    EXPECT_EQ (valuesOf (d, triode),
               (std::vector<double> { 0, 300, 100000, 1500, 1, 100, 20, 0, 0, 0, 0.2, 1, 1000000 }));
    // The clipper shares the triode's row except for two values: the cathode resistor is 39000
    // instead of 1500, and its bypass is 0 instead of 1.
    EXPECT_EQ (valuesOf (d, clipper),
               (std::vector<double> { 0, 300, 100000, 39000, 0, 100, 20, 0, 0, 0, 0.2, 1, 1000000 }));
    // Choice parameters store an index, not the value shown. The third number, 2, is the tube
    // count and selects choices[2], which reads "4"; the fourth, 1, selects class "AB".
    EXPECT_EQ (valuesOf (d, power), (std::vector<double> { 0, 0, 2, 1, 0, 450, 6, 6, 0, 0, 0.25, 2, 1, 0, 0 }));
    const auto& spec = *circuit::catalog().find ("power-amp");
    EXPECT_EQ (spec.findParameter ("tube")->choices[0], "6L6GC");
    EXPECT_EQ (spec.findParameter ("count")->choices[2], "4");
    EXPECT_EQ (spec.findParameter ("operatingClass")->choices.joinIntoString (","), "A,AB,B (experimental)");
    EXPECT_EQ (circuit::catalog().find ("triode")->findParameter ("tube")->choices.joinIntoString (","),
               "12AX7,12AT7,12AU7,12AY7,EF86");
}

TEST (AmpCircuitCatalog, SingleTypesRefuseASecondNodeAndStagesRepeat)
{
    BuilderDocument amp;
    // All these types go into one document, so the test also shows that they do not block each
    // other. A refused node is reported by an empty id.
    for (const char* type :
         { "input", "gain-pot", "tone-stack", "master", "phase-inverter", "power-amp", "output-transformer", "output" })
    {
        EXPECT_TRUE (amp.document.addNode (type, {}).isNotEmpty()) << type;
        EXPECT_TRUE (amp.document.addNode (type, {}).isEmpty()) << type;
    }
    // Five of each is just a sample that goes well past one.
    for (const char* type : { "triode", "cold-clipper", "cathode-follower", "divider" })
        for (int i = 0; i < 5; ++i)
            EXPECT_TRUE (amp.document.addNode (type, {}).isNotEmpty()) << type;
}

TEST (AmpCircuitCatalog, ExpertModeHidesTheFineParameters)
{
    // Collects the ids of parameters not marked as expert, in catalogue order, so a parameter that
    // is moved or changes its mark shows up as a different text.
    const auto visible = [] (const char* type)
    {
        juce::StringArray ids;
        for (const auto& spec : circuit::catalog().find (type)->parameters)
            if (!spec.expert)
                ids.add (spec.id);
        return ids.joinIntoString (" ");
    };
    EXPECT_EQ (visible ("triode"), "tube supplyVolts plateResistorOhms cathodeResistorOhms cathodeBypass");
    // The two tube stages must keep offering the same basic controls, even though their defaults
    // differ.
    EXPECT_EQ (visible ("cold-clipper"), visible ("triode"));
    EXPECT_EQ (visible ("tone-stack"), "preset");
    EXPECT_EQ (visible ("divider"), "seriesOhms seriesBypassFarads shuntOhms");
    EXPECT_EQ (visible ("power-amp"), "topology tube count operatingClass bias supplyVolts feedbackDb presenceMaxDb "
                                      "resonanceMaxDb rectifier sagAmount matching");
}

TEST (AmpCircuitCatalog, RanksAndTubeStages)
{
    // Preamp types share rank 1, so rank alone does not order them among themselves. From the
    // master onwards each type has a rank of its own. An unknown type also gets 1 rather than an
    // error.
    const std::pair<const char*, int> ranks[] = { { "input", 0 },     { "triode", 1 },
                                                  { "divider", 1 },   { "gain-pot", 1 },
                                                  { "master", 2 },    { "phase-inverter", 3 },
                                                  { "power-amp", 4 }, { "output-transformer", 5 },
                                                  { "output", 6 },    { "flux-capacitor", 1 } };
    for (const auto& [type, rank] : ranks)
        EXPECT_EQ (circuit::rankOf (type), rank) << type;
    EXPECT_TRUE (circuit::isTriode ("triode"));
    EXPECT_TRUE (circuit::isTriode ("cold-clipper"));
    EXPECT_FALSE (circuit::isTriode ("cathode-follower"));
}
} // namespace ampcircuitcatalogtest
