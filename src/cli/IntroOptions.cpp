#include "cli/IntroOptions.h"

#include "cli/CliSupport.h"
#include "cli/CommandLine.h"
#include "rom/intro/IntroLayout.h"
#include "util/FileIo.h"
#include "util/HexText.h"

namespace kestrane::cli {

void AddIntroContentOptions(CLI::App& command, IntroContentArgs& content) {
    StartOptionGroup(command, "Picture and palette");
    AddPathOption(command, "--pixel-map", "FILE",
                  "a pixel map (at most 36352 bytes, see \"convert\") for the intro's picture",
                  content.pixelMap);
    AddPathOption(command, "--picture", "IMAGE",
                  "a 320x224 picture to convert, with the picture options below", content.picture);
    AddPathOption(command, "--palette", "FILE",
                  "a palette file (.kstpal, at most 64 bytes) for the intro's palette", content.palette);
    StartOptionGroup(command, "Picture options, with --picture");
    AddPictureOptions(command, content.pictureArgs);
}

void CheckIntroContent(const IntroContentArgs& content) {
    if (content.pixelMap && content.picture)
        throw UsageError("give either --pixel-map or --picture, not both");
    if (content.pictureArgs.given && !content.picture) {
        throw UsageError("picture options need a --picture IMAGE to apply to");
    }
}

void CheckIntroAutoPalette(const IntroContentArgs& content, const AutoPaletteArgs& autoPalette) {
    if (autoPalette.enabled && !content.picture) throw UsageError("--auto-palette needs a --picture IMAGE");
    if (autoPalette.enabled && content.palette) {
        throw UsageError("give either --palette or --auto-palette, not both");
    }
    CheckAutoPaletteOptions(autoPalette, content.pictureArgs);
}

std::vector<KeptFile> IntroContentFiles(const IntroContentArgs& content) {
    std::vector<KeptFile> files;
    if (content.pixelMap) files.push_back({*content.pixelMap, FileRole::PixelMap});
    if (content.picture) files.push_back({*content.picture, FileRole::Picture});
    if (content.palette) files.push_back({*content.palette, FileRole::PaletteFile});
    return files;
}

void AddPlaybackOptions(CLI::App& command, PlaybackArgs& playback) {
    StartOptionGroup(command, "Playback");
    AddValueOption(command, "--speed", "N", "speed of the picture's appearance: 0 to 256 in steps of 16",
                   [&playback](const std::string& value) { playback.speed = ParseSpeed(value); });
    AddFlag(command, "--auto-rewind", "the picture rewinds by itself",
            [&playback]() { playback.autoRewind = true; });
    AddFlag(command, "--no-auto-rewind", "it does not (without either, the setting stays as it is)",
            [&playback]() { playback.autoRewind = false; });
}

PictureChange PictureChangeOf(const PictureBytes& given) {
    return {.pixelMap = given.pixelMap};
}

PaletteChange PaletteChangeOf(const PictureBytes& given) {
    return {.file = given.palette, .line0 = given.picture.words};
}

PlaybackChange PlaybackChangeOf(const PlaybackArgs& playback) {
    return {.speed = playback.speed, .autoRewind = playback.autoRewind};
}

IntroChanges IntroChangesOf(const PictureBytes& given, const PlaybackArgs& playback) {
    return {.picture = PictureChangeOf(given),
            .palette = PaletteChangeOf(given),
            .playback = PlaybackChangeOf(playback)};
}

void ReportIntroChanges(std::ostream& out, int64_t introStart, const IntroContentArgs& content,
                        const PictureBytes& given, const PlaybackArgs& playback) {
    if (given.pixelMap) {
        out << "Picture " << PathText(content.pixelMap ? *content.pixelMap : *content.picture)
            << " put in at " << IntToHexText(static_cast<int32_t>(introStart + PictureOffset)) << ".\n";
    }
    if (given.palette) out << "Palette file " << PathText(*content.palette) << " imported!\n";
    if (given.picture.words) {
        out << "Palette chosen for the picture: " << PaletteWordsText(*given.picture.words) << ".\n";
    }
    out << given.picture.lineTexts;
    if (playback.speed) out << "Speed: " << *playback.speed << ".\n";
    if (playback.autoRewind) out << "Auto-rewind: " << (*playback.autoRewind ? "on" : "off") << ".\n";
}

}  // namespace kestrane::cli
