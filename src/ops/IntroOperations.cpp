#include "ops/IntroOperations.h"

#include <algorithm>

#include "ops/OpsReasons.h"
#include "rom/Patch.h"
#include "rom/RomReasons.h"
#include "rom/intro/InstalledIntro.h"
#include "rom/intro/IntroBlock.h"
#include "rom/intro/IntroReasons.h"
#include "rom/intro/LineExtension.h"
#include "rom/intro/Preview.h"
#include "rom/SumBalance.h"
#include "util/ByteAccess.h"
#include "util/ErrorText.h"

namespace kestrane {

namespace {

// The ROM checks' findings before a write: an error finding refuses it, the warnings
// come back.
std::vector<RomFinding> WarningsOrRefusal(const std::vector<RomFinding>& findings) {
    std::vector<RomFinding> warnings;
    for (const RomFinding& finding : findings) {
        if (finding.severity == RomCheckSeverity::Error) {
            const ErrorKind kind =
                finding.kind == RomCheckKind::PastCartridgeWindow ? ErrorKind::TooBig : ErrorKind::WrongInput;
            ErrorFacts facts = FactsOfFinding(finding);
            facts.cause = ReasonOfFinding(finding.kind);
            throw Error(kind, OpsReason::RomCheckRefused, std::move(facts));
        }
        warnings.push_back(finding);
    }
    return warnings;
}

// An intro of one of Kestrane's own versions that the file ends inside of cannot be edited:
// what is changed would lie in a block the program does not wholly have. why says what the
// refusal stops (an edit by default).
void RefuseCutIntro(std::span<const uint8_t> image, int64_t at, RomReason why = RomReason::IntroCutShort) {
    if (const std::optional<CutIntro> cut = CutShortIntro(image, at)) {
        throw Error(ErrorKind::Corrupt, why, {.number1 = at, .number2 = cut->held, .number3 = cut->length});
    }
}

// The intro block an edit or preview works on: at introAt when given, else where the reset
// vector points at one.
std::optional<int64_t> IntroToChange(std::span<const uint8_t> image, std::optional<int64_t> introAt) {
    if (!introAt) return FindInstalledIntro(image);
    if (!FitsIn(*introAt, MinPayloadSize, image.size())) return std::nullopt;
    return introAt;
}

}  // namespace

Patches MakePatches(std::span<const uint8_t> source, std::span<const uint8_t> target, PatchChoice choice) {
    Patches patches;
    if (choice.bps) patches.bps = MakeBpsPatch(source, target);
    if (choice.ips) patches.ips = MakeIpsPatch(source, target);
    return patches;
}

PaletteLine PaletteOfIntro(std::span<const uint8_t> image, int64_t introStart) {
    return ReadPaletteLine(image, introStart);
}

size_t InstallRoom(size_t payloadSize) {
    // The filler byte, then the payload or the block once its picture is in, whichever is longer.
    return 1 + std::max(payloadSize, static_cast<size_t>(IntroBlockSpan));
}

InstallStudy StudyInstall(std::span<const uint8_t> rom, int64_t payloadSize, std::optional<int64_t> introAt) {
    InstallStudy study;
    // An odd-sized image gets one filler byte: the intro must start at an even address.
    study.introStart = introAt.value_or(static_cast<int64_t>(rom.size() + rom.size() % 2));
    study.romSize = static_cast<int64_t>(rom.size());
    study.payloadSize = payloadSize;
    study.findings = CheckRom(rom, IntroExtentAt(study.introStart, payloadSize), IntroWrite::Install);
    study.installedIntro = FindInstalledIntro(rom);
    study.payloadTooShort = PayloadTooShort(payloadSize);
    study.noRoom = InsertRefusal(rom, study.introStart, payloadSize);
    return study;
}

InstallResult ApplyInstall(std::span<const uint8_t> rom, std::span<const uint8_t> payload,
                           const InstallStudy& study, const InstallChoices& choices) {
    Bytes image;
    image.reserve(rom.size() + InstallRoom(payload.size()));
    image.assign(rom.begin(), rom.end());
    return ApplyInstall(std::move(image), payload, study, choices);
}

InstallResult ApplyInstall(Bytes&& rom, std::span<const uint8_t> payload, const InstallStudy& study,
                           const InstallChoices& choices) {
    if (study.romSize != static_cast<int64_t>(rom.size()) ||
        study.payloadSize != static_cast<int64_t>(payload.size()) ||
        (choices.introAt && *choices.introAt != study.introStart)) {
        ThrowInternal("an install was applied with the study of other bytes");
    }
    InstallResult result;
    const int64_t at = study.introStart;
    result.introStart = at;
    result.warnings = WarningsOrRefusal(study.findings);
    if (!choices.force && study.installedIntro) {
        throw Error(ErrorKind::AlreadyApplied, OpsReason::IntroAlreadyThere, {.number1 = *study.installedIntro});
    }
    // A second intro hands over to the one already there, through the vector it keeps: one
    // that the file ends inside of would start a damaged program.
    if (study.installedIntro) RefuseCutIntro(rom, *study.installedIntro, RomReason::IntroCutShortUnder);
    if (study.payloadTooShort) throw ShortPayloadError(study.payloadSize);
    if (study.noRoom) throw *study.noRoom;
    // The patches run from the image as it was: kept aside only when they are asked for.
    const Bytes original = choices.patches.Any() ? rom : Bytes{};
    // The game's own word sum, which the balance word keeps: taken before the image moves.
    const auto gameSum = RomWordSum(rom);
    Bytes image = std::move(rom);
    // Grown in place: the payload and the picture go in without moving the image again.
    if (image.capacity() - image.size() < InstallRoom(payload.size())) {
        image.reserve(image.size() + InstallRoom(payload.size()));
    }
    InsertIntroBlock(image, at, payload);
    result.gameResetVector = ReadBE32(image, at + VectorCopyOffset);
    if (choices.pointAtIntro) ApplyIntroPointer(image, at);
    ApplyIntroChanges(image, at, choices.changes);
    ApplySumBalance(image, at, gameSum);
    result.palette = PaletteOfIntro(image, at);
    // Made before the caller writes anything, so a change a format cannot hold stops it all.
    result.patches = MakePatches(original, image, choices.patches);
    result.image = std::move(image);
    return result;
}

InstallResult InstallIntro(std::span<const uint8_t> rom, std::span<const uint8_t> payload,
                           const InstallChoices& choices) {
    return ApplyInstall(rom, payload, StudyInstall(rom, static_cast<int64_t>(payload.size()), choices.introAt),
                        choices);
}

InstallResult InstallIntro(Bytes&& rom, std::span<const uint8_t> payload, const InstallChoices& choices) {
    const InstallStudy study = StudyInstall(rom, static_cast<int64_t>(payload.size()), choices.introAt);
    return ApplyInstall(std::move(rom), payload, study, choices);
}

Bytes PointAtIntro(std::span<const uint8_t> rom, int64_t introStart) {
    Bytes image(rom.begin(), rom.end());
    ApplyIntroPointer(image, introStart);
    return image;
}

IntroWriteResult EditIntro(std::span<const uint8_t> rom, const EditChoices& choices) {
    const std::optional<int64_t> found = IntroToChange(rom, choices.introAt);
    if (!found && choices.introAt) {
        throw Error(ErrorKind::WrongInput, IntroReason::NoIntroBlockAt,
                    {.number1 = *choices.introAt, .number2 = static_cast<int64_t>(rom.size())});
    }
    if (!found) throw Error(ErrorKind::WrongInput, OpsReason::NoIntroInstalled);
    IntroWriteResult result;
    const int64_t at = *found;
    RefuseCutIntro(rom, at);
    result.introStart = at;
    // A ROM image padded after its intro is checked by the intro's own extent.
    result.warnings =
        WarningsOrRefusal(CheckRom(rom, IntroExtentAt(at, InstalledIntroLength(rom, at)), IntroWrite::Edit));
    Bytes image(rom.begin(), rom.end());
    ApplyIntroChanges(image, at, choices.changes);
    ApplySumBalance(image, at, RomWordSum(rom));
    result.palette = PaletteOfIntro(image, at);
    result.patches = MakePatches(rom, image, choices.patches);
    result.image = std::move(image);
    return result;
}

int64_t LocateIntro(std::span<const uint8_t> image, std::optional<int64_t> introAt) {
    if (const std::optional<int64_t> found = IntroToChange(image, introAt)) return *found;
    if (introAt) {
        throw Error(ErrorKind::WrongInput, OpsReason::NoIntroBlockInFile,
                    {.number1 = *introAt, .number2 = static_cast<int64_t>(image.size())});
    }
    throw Error(ErrorKind::WrongInput, OpsReason::NoIntroFound);
}

PreviewResult PreviewIntro(std::span<const uint8_t> rom, const PreviewChoices& choices) {
    if (choices.scale < 1 || choices.scale > 8) {
        throw Error(ErrorKind::WrongInput, IntroReason::ScaleInvalid, {.number1 = choices.scale});
    }
    PreviewResult result;
    const int64_t at = LocateIntro(rom, choices.introAt);
    result.introStart = at;
    // What is about to be written shows in a copy, as install and edit put it in.
    Bytes image(rom.begin(), rom.end());
    ApplyIntroChanges(image, at, ShownChanges(choices.changes));
    result.screen = ScaleBitmap(RenderInstalledIntro(image, at), choices.scale);
    result.linesInUse = PictureLinesInUse(image, at);
    return result;
}

PaletteImport ImportPaletteFile(std::span<const uint8_t> rom, int64_t introStart,
                                std::span<const uint8_t> paletteFile) {
    RefuseCutIntro(rom, introStart);
    PaletteImport result;
    result.image.assign(rom.begin(), rom.end());
    ApplyIntroChanges(result.image, introStart,
                      {.palette = {.file = Bytes(paletteFile.begin(), paletteFile.end())}});
    ApplySumBalance(result.image, introStart, RomWordSum(rom));
    result.palette = PaletteOfIntro(result.image, introStart);
    return result;
}

}  // namespace kestrane
