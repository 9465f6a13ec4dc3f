#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "palette/PaletteLine.h"
#include "rom/intro/InstalledIntro.h"
#include "rom/RomChecks.h"
#include "rom/RomHeader.h"

namespace kestrane {

// The intro found in a ROM image, as its bytes hold it.
struct IntroDescription {
    int64_t start = 0;
    bool marked = true;  // false: a place asked for that holds no intro mark
    std::optional<IntroVersion> version;
    std::optional<CutIntro> cut;  // one of Kestrane's own intros that the file ends inside of
    PaletteLine palette{};                  // palette line 0
    std::vector<PaletteLine> pictureLines;  // the lines 1 and up that the picture's tiles use
    uint8_t speedByte = 0;
    uint8_t rewindByte = 0;
    // The picture's mode when the intro shows a picture of more colours (its part on).
    struct MoreColoursMode {
        bool shadowedTiles = false;  // some tile shows its line shadowed
        bool rowPalettes = false;    // lines 1 to 3 change between tile rows
        int coloursOnScreen = 0;     // the distinct colours of the screen it shows
        friend bool operator==(const MoreColoursMode&, const MoreColoursMode&) = default;
    };
    std::optional<MoreColoursMode> moreColours;
    // The speed the byte stands for, when it is one of the steps of 16.
    std::optional<int> Speed() const;
    // On or off, when the byte is one of the two the intro knows.
    std::optional<bool> AutoRewind() const;
};

// What a ROM image is: its header, whether the game's own checksum test passes, the intro
// installed in it, and what the checks before a write find (for the installed intro, or for
// one that install would append).
struct RomDescription {
    int64_t size = 0;
    RomHeader header;
    std::optional<HeaderChecksum> checksum;  // over the game's bytes, those before the intro
    int64_t gameSize = 0;
    std::optional<IntroDescription> intro;
    std::vector<RomFinding> findings;
};

// Describes a ROM image; with introAt, the intro is read there even without its mark
// (throws as LocateIntro when no block fits there).
RomDescription DescribeRom(std::span<const uint8_t> image, std::optional<int64_t> introAt = {});

}  // namespace kestrane
