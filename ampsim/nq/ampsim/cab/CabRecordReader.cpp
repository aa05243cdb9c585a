// Reading cabinet, speaker and microphone records from their JSON text.
#include "nq/ampsim/BundledContent.h"
#include "nq/ampsim/cab/CabRecords.h"

#include "nq/files/GuardedParse.h"

#include <algorithm>
#include <cmath>

namespace nq::ampsim
{
namespace
{
// Records are small; anything larger or deeper must not reach the recursive parser.
constexpr std::int64_t maximumRecordBytes = 1 << 20;
// A cabinet needs three levels: the record object, its speakers array and the pairs inside it. A
// new field that nests deeper has to stay within this limit.
constexpr int maximumNesting = 8;

// Records and index files both go through here, so the same size and nesting limits hold for both.
core::Result<juce::var> parseBounded (const juce::String& text, std::string_view what)
{
    return files::parseGuardedJson (text.toStdString(), { maximumRecordBytes, what, maximumNesting });
}

// Booleans and quoted numbers do not count: 0.5 passes, "0.5" and true do not.
bool isNumber (const juce::var& value) { return value.isInt() || value.isInt64() || value.isDouble(); }

// Writes the field only for a finite number, so a missing or unusable key leaves the struct's
// default. A cabinet without "width" keeps 0.6 m.
void readNumber (const juce::var& object, const char* key, double& field)
{
    const auto& value = object[key];
    if (isNumber (value) && std::isfinite ((double)value))
        field = (double)value;
}

// Meant for an object that parseRecord has accepted, where both texts are known to be non-empty. A
// numeric id such as 12 becomes "12".
std::pair<juce::String, juce::String> identity (const juce::var& object)
{
    return { object["id"].toString(), object["name"].toString() };
}
} // namespace

// The gate for the three fromJson functions. Unreadable text, a root that is not an object and a
// missing id or name all end in the same error; the parser's own message is not passed on.
core::Result<juce::var> parseRecord (const juce::String& text)
{
    const auto rejected = []
    {
        return std::unexpected (core::Error { core::ErrorCode::invalidRequest,
                                              juce::translate ("Record needs an id and a name").toStdString() });
    };
    const auto read = parseBounded (text, "Record");
    // The framework's isObject also holds for arrays.
    if (!read || read->getDynamicObject() == nullptr)
        return rejected();
    const auto& root = *read;
    const auto& id = root["id"];
    const auto& name = root["name"];
    // A list, an object or a boolean is refused as id or name, although the framework could turn
    // some of them into text. The number 0 is accepted, as "0".
    const auto convertible = [] (const juce::var& v) { return v.isString() || isNumber (v); };
    if (!convertible (id) || !convertible (name) || id.toString().isEmpty() || name.toString().isEmpty())
        return rejected();
    // Copying the var shares the parsed object by reference count; the tree is not cloned.
    return root;
}

// A missing key or a value that is not an array gives an empty list, not an error. Callers that
// need at least one point must add it themselves.
std::vector<ResponsePoint> responseFromJson (const juce::var& value)
{
    std::vector<ResponsePoint> points;
    if (const auto* entries = value.getArray())
        for (const auto& entry : *entries)
            if (const auto* pair = entry.getArray(); pair != nullptr && pair->size() == 2)
            {
                // The conversion is looser than readNumber: a quoted "80" is taken as 80 here.
                const double f = (*pair)[0], v = (*pair)[1];
                if (std::isfinite (f) && std::isfinite (v))
                    points.push_back ({ f, v });
            }
    // The finite check above matters for this step, since a NaN would break the ordering. Points
    // [1000, 2], [100, 1] come out as 100, 1000; equal frequencies keep their order in the file.
    std::stable_sort (points.begin(), points.end(),
                      [] (const ResponsePoint& a, const ResponsePoint& b) { return a.frequency < b.frequency; });
    return points;
}

// Fails only when parseRecord does. Other unusable fields fall back to their defaults, so a
// cabinet can load with part of its data ignored.
core::Result<CabModel> CabModel::fromJson (const juce::String& text)
{
    const auto root = parseRecord (text);
    if (!root)
        return std::unexpected (root.error());
    const auto& o = *root;
    CabModel cab;
    std::tie (cab.id, cab.name) = identity (o);
    cab.description = o["description"].toString();
    // Only a JSON true or false counts; 1 or "true" leaves the back closed.
    if (o["openBack"].isBool())
        cab.openBack = (bool)o["openBack"];
    readNumber (o, "width", cab.width);
    readNumber (o, "height", cab.height);
    readNumber (o, "depth", cab.depth);
    readNumber (o, "openFraction", cab.openFraction);
    readNumber (o, "damping", cab.damping);
    // The struct starts with one speaker in the centre. Without this it would stay in front of the
    // ones listed in the record.
    cab.speakers.clear();
    if (const auto* entries = o["speakers"].getArray())
        for (const auto& entry : *entries)
            if (const auto* pair = entry.getArray(); pair != nullptr && pair->size() == 2)
            {
                const double x = (*pair)[0], y = (*pair)[1];
                if (std::isfinite (x) && std::isfinite (y))
                    cab.speakers.push_back ({ x, y });
            }
    // Keeps at least one speaker in the list, because the renderer places the microphones at
    // driver 0.
    if (cab.speakers.empty())
        cab.speakers.push_back ({ 0.0, 0.0 });
    cab.defaultSpeaker = o["defaultSpeaker"].toString();
    return cab;
}

// The response curve may stay empty: unlike the microphone's pattern it gets no replacement point.
core::Result<SpeakerModel> SpeakerModel::fromJson (const juce::String& text)
{
    const auto root = parseRecord (text);
    if (!root)
        return std::unexpected (root.error());
    const auto& o = *root;
    SpeakerModel speaker;
    std::tie (speaker.id, speaker.name) = identity (o);
    speaker.description = o["description"].toString();
    readNumber (o, "coneRadius", speaker.coneRadius);
    readNumber (o, "dustCapRadius", speaker.dustCapRadius);
    readNumber (o, "coneDepth", speaker.coneDepth);
    readNumber (o, "decouplingHz", speaker.decouplingHz);
    readNumber (o, "resonanceHz", speaker.resonanceHz);
    readNumber (o, "totalQ", speaker.totalQ);
    readNumber (o, "vasLitres", speaker.vasLitres);
    readNumber (o, "reOhms", speaker.reOhms);
    readNumber (o, "leHenry", speaker.leHenry);
    readNumber (o, "mechanicalQ", speaker.mechanicalQ);
    speaker.response = responseFromJson (o["response"]);
    return speaker;
}

core::Result<MicModel> MicModel::fromJson (const juce::String& text)
{
    const auto root = parseRecord (text);
    if (!root)
        return std::unexpected (root.error());
    const auto& o = *root;
    MicModel mic;
    std::tie (mic.id, mic.name) = identity (o);
    mic.description = o["description"].toString();
    mic.pattern = responseFromJson (o["pattern"]);
    // The assignment above has replaced the struct's default pattern, so an empty result is filled
    // with the same single point again.
    if (mic.pattern.empty())
        mic.pattern = { { 1000.0, 0.5 } };
    readNumber (o, "proximity", mic.proximity);
    readNumber (o, "diaphragmRadius", mic.diaphragmRadius);
    mic.response = responseFromJson (o["response"]);
    return mic;
}

// Builds resource names from the kind and the id: "cabs" with id "open-2x12" looks for
// cabs_open_2x12_json.
template <typename Record>
std::vector<Record> loadBundledContent (const juce::String& kind)
{
    std::vector<Record> records;
    const auto index = bundledText (kind + "_index_json");
    // Without an index the result holds an empty var, so the array test below covers a missing
    // index as well as a malformed one. The entries pointer refers into ids, which has to live
    // until the loop ends.
    const auto ids = index ? parseBounded (*index, "Record index") : core::Result<juce::var>();
    const auto* entries = ids ? ids->getArray() : nullptr;
    if (entries == nullptr)
        return records;
    // A skipped record moves the later ones up one place in the list, which matters because
    // requests choose cabinets, speakers and microphones by position.
    for (const auto& id : *entries)
        if (const auto text = bundledText (kind + "_" + id.toString().replaceCharacter ('-', '_') + "_json"))
            if (auto record = Record::fromJson (*text))
                records.push_back (std::move (*record));
    return records;
}

// The template's body is in this source file, so a further record type needs its own instantiation
// line here to link.
template std::vector<CabModel> loadBundledContent<CabModel> (const juce::String&);
template std::vector<SpeakerModel> loadBundledContent<SpeakerModel> (const juce::String&);
template std::vector<MicModel> loadBundledContent<MicModel> (const juce::String&);

std::vector<CabModel> CabModel::loadBundled() { return loadBundledContent<CabModel> ("cabs"); }

std::vector<SpeakerModel> SpeakerModel::loadBundled() { return loadBundledContent<SpeakerModel> ("speakers"); }

std::vector<MicModel> MicModel::loadBundled() { return loadBundledContent<MicModel> ("mics"); }
} // namespace nq::ampsim
