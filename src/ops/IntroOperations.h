#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "picture/AutoPalette.h"
#include "picture/Bitmap.h"
#include "rom/RomChecks.h"
#include "rom/intro/IntroChanges.h"
#include "util/Bytes.h"
#include "util/Error.h"

namespace kestrane {

// The user's operations on a ROM image, as functions of bytes and choices: no file is read
// or written here. Each validates everything before it changes a byte and returns the new
// bytes with the facts of what it did; the caller reads and writes the files (through a
// write plan) and says what happened in its own words. A ROM check that refuses a write
// comes back as an error carrying the finding (RomCheckRefused, the finding's reason as its
// cause); warnings come back as findings.
//
// Their errors name no file: a front end names the ROM image with ErrorOfFile (util/ErrorOfFile.h).

// Which patch files to make beside a changed ROM image.
struct PatchChoice {
    bool bps = false;
    bool ips = false;
    bool Any() const { return bps || ips; }
};

// The patches asked for, each from the ROM image as it was to the result.
struct Patches {
    std::optional<Bytes> bps;
    std::optional<Bytes> ips;
};

// Makes the patches asked for. Throws Error(TooBig) when an IPS patch cannot hold the change.
Patches MakePatches(std::span<const uint8_t> source, std::span<const uint8_t> target, PatchChoice choice);

// What an operation that writes the intro did.
struct IntroWriteResult {
    Bytes image;                       // the ROM image as changed
    Patches patches;                   // the patches asked for
    std::vector<RomFinding> warnings;  // the ROM checks' findings that let the write go ahead
    int64_t introStart = 0;            // where the intro block starts (the intro pointer)
    PaletteLine palette{};             // palette line 0 as the intro now holds it
};

struct InstallChoices {
    IntroChanges changes{};
    PatchChoice patches{};
    bool force = false;  // install even when the ROM image already carries the intro
    // Where the block is to start, as measured before (the window measures the image when it
    // opens it): an image whose length changed since is refused. Without it, the image's
    // length rounded up to even.
    std::optional<int64_t> introAt{};
    // False leaves the reset vector as it is, for a caller that points it at the intro as a
    // step of its own (PointAtIntro).
    bool pointAtIntro = true;
};

struct InstallResult : IntroWriteResult {
    uint32_t gameResetVector = 0;  // the game's own reset vector, kept at introStart + VectorCopyOffset
};

// What an install would meet, found before anything is written, so that a front end can
// ask its questions and word the findings once, then apply what it studied.
struct InstallStudy {
    int64_t introStart = 0;   // where the block is to start
    int64_t romSize = 0;      // the image and payload the study was made of
    int64_t payloadSize = 0;
    std::vector<RomFinding> findings;        // the ROM checks' findings, errors and warnings
    std::optional<int64_t> installedIntro;   // where an intro the reset vector points at starts
    bool payloadTooShort = false;            // the payload holds less than an intro program
    std::optional<Error> noRoom;             // what stops the block (IntroBlock.h's InsertRefusal)
};

// The study of installing a payload of payloadSize bytes into rom, at introAt as measured
// before (InstallChoices::introAt) or, without it, at the image's length rounded up to even.
InstallStudy StudyInstall(std::span<const uint8_t> rom, int64_t payloadSize, std::optional<int64_t> introAt);

// Install what was studied: the payload appended at the study's start, the game's reset
// vector kept in it and pointed at it, then the changes; an intro that reserves the balance
// word gets it set so that the image's word sum from 0x200 is the game's (SumBalance.h).
// Refuses, in this order: a write the ROM checks stop (Error RomCheckRefused, the finding as its cause and numbers, TooBig for
// the cartridge window, WrongInput otherwise), an image that already carries the intro
// unless forced (AlreadyApplied, IntroAlreadyThere), a payload too short (PayloadTooShort),
// what leaves no room for the block (as InsertRefusal) and what the changes refuse. A
// study of other bytes is an Assertion.
InstallResult ApplyInstall(std::span<const uint8_t> rom, std::span<const uint8_t> payload,
                           const InstallStudy& study, const InstallChoices& choices);
// The same on an image handed over (the buffer a file was read into): the intro goes in
// behind it, so with InstallRoom(payload) bytes of room in the buffer the image is never
// copied or moved, and the result's image is that buffer. After an error it is gone.
InstallResult ApplyInstall(Bytes&& rom, std::span<const uint8_t> payload, const InstallStudy& study,
                           const InstallChoices& choices);

// Install: ApplyInstall of the study StudyInstall makes, for a caller with no question to ask.
InstallResult InstallIntro(std::span<const uint8_t> rom, std::span<const uint8_t> payload,
                           const InstallChoices& choices);
// The same install on an image handed over, as ApplyInstall's.
InstallResult InstallIntro(Bytes&& rom, std::span<const uint8_t> payload, const InstallChoices& choices);
// The most bytes an install adds behind a ROM image with this payload.
size_t InstallRoom(size_t payloadSize);

// Insert intro pointer: the reset vector pointed at the intro block at introStart.
// Refuses an image without a block there (NoIntroBlockAt) or one past the cartridge
// window (TooBig, IntroPastWindow).
Bytes PointAtIntro(std::span<const uint8_t> rom, int64_t introStart);

struct EditChoices {
    IntroChanges changes{};
    PatchChoice patches{};
    // Where the intro block starts; without it, where the reset vector points at an intro.
    std::optional<int64_t> introAt{};
};

// Edit: the changes put into an intro already in the image, its balance word set so that
// the image's word sum from 0x200 stays as it was. Refuses, in this order: an
// image without an installed intro (WrongInput, NoIntroInstalled) or without a block at
// introAt (WrongInput, NoIntroBlockAt), an intro of one of Kestrane's own versions that the
// image ends inside of (Corrupt, IntroCutShort: its start, the bytes held, its length), a
// write the ROM checks stop (as InstallIntro), and what the in-memory edits refuse.
IntroWriteResult EditIntro(std::span<const uint8_t> rom, const EditChoices& choices);

// The intro block the operations that read an installed intro work on: at introAt when
// given, else where the reset vector points at one. Refuses (WrongInput) an introAt that
// leaves no room for a block (NoIntroBlockInFile) and, without it, an image whose reset
// vector points at no intro (NoIntroFound).
int64_t LocateIntro(std::span<const uint8_t> image, std::optional<int64_t> introAt);

struct PreviewChoices {
    IntroChanges changes{};  // shown instead of what the image holds, as each part shows
    std::optional<int64_t> introAt{};
    int scale = 1;  // 1 to 8
};

struct PreviewResult {
    Bitmap screen;  // 320x224 times the scale, 24 bits a pixel
    int64_t introStart = 0;
    int linesInUse = 1;  // the palette lines the picture shows with
};

// Preview: the intro screen as the console shows it once faded in, with the changes as
// install and edit would put them in. Refuses an intro that cannot be found (as
// LocateIntro), a scale outside 1 to 8 (ScaleInvalid) and what the in-memory edits refuse.
PreviewResult PreviewIntro(std::span<const uint8_t> rom, const PreviewChoices& choices);

struct PaletteImport {
    Bytes image;
    PaletteLine palette{};  // palette line 0 as the intro now holds it
};

// Import palette: a palette file (at most 64 bytes) into the palette area of the intro
// block at introStart. A shorter file changes only its own bytes, and the balance word,
// which keeps the image's word sum as it was. Refuses a cut-short intro as EditIntro does.
PaletteImport ImportPaletteFile(std::span<const uint8_t> rom, int64_t introStart,
                                std::span<const uint8_t> paletteFile);

// Palette line 0 of the intro block at introStart.
PaletteLine PaletteOfIntro(std::span<const uint8_t> image, int64_t introStart);

}  // namespace kestrane
