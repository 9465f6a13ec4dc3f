#include "ops/RomDescription.h"

#include "ops/IntroOperations.h"
#include "rom/intro/IntroLayout.h"
#include "rom/intro/LineExtension.h"
#include "rom/intro/MoreColoursPart.h"
#include "util/ByteAccess.h"

namespace kestrane {

std::optional<int> IntroDescription::Speed() const {
    if (speedByte % 16 != 0) return std::nullopt;
    return int{speedByte};
}

std::optional<bool> IntroDescription::AutoRewind() const {
    if (rewindByte == RewindOn) return true;
    if (rewindByte == RewindOff) return false;
    return std::nullopt;
}

RomDescription DescribeRom(std::span<const uint8_t> image, std::optional<int64_t> introAt) {
    RomDescription facts;
    facts.size = static_cast<int64_t>(image.size());
    facts.header = ReadRomHeader(image);
    const std::optional<int64_t> at = introAt ? LocateIntro(image, introAt) : FindInstalledIntro(image);
    if (at) {
        IntroDescription intro;
        intro.start = *at;
        intro.marked = HasIntroMark(image, *at);
        intro.version = IntroVersionAt(image, *at);
        intro.cut = CutShortIntro(image, *at);
        intro.palette = PaletteOfIntro(image, *at);
        if (const auto lines = ReadPictureLines(image, *at)) {
            for (int line = 1; line < LinesInUse(*lines); ++line)
                intro.pictureLines.push_back(lines->extra[line - 1]);
        }
        if (const auto picture = ReadMoreColoursPicture(image, *at)) {
            intro.moreColours = IntroDescription::MoreColoursMode{
                .shadowedTiles = picture->UsesShadow(),
                .rowPalettes = picture->UsesRows(),
                .coloursOnScreen = ColoursOnScreen(DrawMoreColoursScreen(*picture))};
        }
        intro.speedByte = ReadU8(image, *at + SpeedOffset);
        intro.rewindByte = ReadU8(image, *at + RewindOffset);
        facts.intro = intro;
    }
    facts.gameSize = at ? *at : facts.size;
    facts.checksum = CheckHeaderChecksum(image, facts.gameSize);
    // A ROM image padded past its intro is measured by the intro, not by the padding.
    const IntroExtent extent = at ? IntroExtentAt(*at, InstalledIntroLength(image, *at))
                                  : IntroExtentAt(facts.size + facts.size % 2, NewestIntroBlockLength);
    facts.findings = CheckRom(image, extent, at ? IntroWrite::Edit : IntroWrite::Install);
    return facts;
}

}  // namespace kestrane
