// Content-package ZIPs: unpacked into a folder as the program installs a package (links, escaping
// paths and size lies refused), and read in place as Kettavo reads its content archive (every entry's
// text, then the bodies and measured pieces it may hold).
#include "FuzzSupport.h"

#include "nq/drums/content/BodyLibrary.h"
#include "nq/drums/content/ContentArchive.h"
#include "nq/drums/content/MeasurementLibrary.h"
#include "nq/drums/kit/KitPieces.h"
#include "nq/services/content/ArchiveExtraction.h"

NQ_FUZZ_TARGET
{
    nq::fuzz::setUp();
    const auto folder = nq::fuzz::scratchFolder();
    {
        juce::MemoryInputStream stream (data, size, false);
        juce::ZipFile archive (stream);
        const auto target = folder.getChildFile ("package");
        target.createDirectory();
        nq::services::extractArchive (
            archive, target, 8 << 20, [] { return false; }, [] (int) {});
    }

    const nq::drums::ContentArchive archive (data, size);
    for (const auto& path : archive.paths())
        if (archive.contains (path))
            archive.loadText (path);
    const auto piece = nq::drums::Piece::snare;
    nq::drums::BodyLibrary::read (juce::File(), juce::String ("body_") + nq::drums::pieceInfo (piece).id + ".json",
                                  archive);
    nq::drums::MeasurementLibrary::read (juce::File(), piece, archive);
    return 0;
}
