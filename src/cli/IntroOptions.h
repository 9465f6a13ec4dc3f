#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <ostream>
#include <vector>

#include "cli/AutoPaletteArgs.h"
#include "cli/PictureArgs.h"
#include "ops/IntroOperations.h"
#include "util/WritePlan.h"

namespace CLI {
class App;
}

namespace kestrane::cli {

// The picture and palette that "install" and "edit" put into the intro and "preview"
// shows in it: a pixel map, or a picture converted with the picture options; a palette
// file.
struct IntroContentArgs {
    std::optional<std::filesystem::path> pixelMap;
    std::optional<std::filesystem::path> picture;
    PictureArgs pictureArgs;
    std::optional<std::filesystem::path> palette;
};

// The files of --pixel-map, --picture and --palette that were given, with what each is.
std::vector<KeptFile> IntroContentFiles(const IntroContentArgs& content);

// Declares --pixel-map, --picture and --palette, then the picture options, each under
// its heading.
void AddIntroContentOptions(CLI::App& command, IntroContentArgs& content);

// Refuses (UsageError) --pixel-map with --picture, and picture options without --picture.
void CheckIntroContent(const IntroContentArgs& content);

// Refuses (UsageError) what "install", "edit" and "preview" cannot do with --auto-palette: use it
// without --picture or with --palette, or mix it with the fixed table's picture options.
void CheckIntroAutoPalette(const IntroContentArgs& content, const AutoPaletteArgs& autoPalette);

// The playback parameters that "install" and "edit" set; what is not given stays as the
// payload or the ROM image has it.
struct PlaybackArgs {
    std::optional<int> speed;
    std::optional<bool> autoRewind;
};

// Declares --speed N, --auto-rewind and --no-auto-rewind under their heading.
void AddPlaybackOptions(CLI::App& command, PlaybackArgs& playback);

// What each kind of option changes of the intro, one part each: --pixel-map or --picture
// the picture; --palette and the picture's own palette the palette; --speed and
// --auto-rewind the playback bytes.
PictureChange PictureChangeOf(const PictureBytes& given);
PaletteChange PaletteChangeOf(const PictureBytes& given);
PlaybackChange PlaybackChangeOf(const PlaybackArgs& playback);
// What install and edit were given (and preview shows), as the operations put it into the
// intro: each part's change from its options.
IntroChanges IntroChangesOf(const PictureBytes& given, const PlaybackArgs& playback);
// One line for each of them, as put in.
void ReportIntroChanges(std::ostream& out, int64_t introStart, const IntroContentArgs& content,
                        const PictureBytes& given, const PlaybackArgs& playback);

}  // namespace kestrane::cli
