#pragma once

#include <QStringList>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "ScreenModel.h"

namespace kestrane::e2e {

using Bytes = std::vector<uint8_t>;

Bytes ReadBytes(const std::filesystem::path& path);
void WriteBytes(const std::filesystem::path& path, const Bytes& bytes);

// The test games as built: NAME-even.bin and NAME-odd.bin.
std::filesystem::path GamePath(const std::string& game, bool odd);
// What each test game shows through the given levels: "bands" four bands, "checksum"
// green (passed), "coldboot" blue (cold start), "handover" green (video, colour and scroll
// memory all 0 at its start).
QImage GameScreen(const std::string& game, int (*level)(int) = MednafenLevel);

// A picture whose every tile and pixel position differs, using all 16 colours, and a
// palette of 16 distinct colours (one with odd nibbles) whose line 1 differs from line 0.
Bytes TestPixelMap();
Bytes TestPalette();
// The same picture with the four-line extension behind its tiles: 48 more distinct colours
// as lines 1 to 3, and each tile's line varying between neighbouring tiles and rows.
Bytes TestFourLinePixelMap();

// Runs kestrane-cli with these arguments; returns its exit status and puts what it
// printed in `text`.
int RunCli(const QStringList& arguments, std::string& text);

// Runs kestrane-cli install ROM --output OUT with the extra arguments; returns its
// exit status and puts what it printed in `text`.
int RunInstall(const std::filesystem::path& rom, const std::filesystem::path& output,
               const QStringList& extra, std::string& text);

// Installs the test picture (or the given pixel map) and palette into `game` with the
// given speed and auto-rewind, as folder/with-intro-GAME. Throws std::runtime_error with
// what kestrane-cli printed when it fails.
std::filesystem::path InstallTestIntro(const std::filesystem::path& game, const std::filesystem::path& folder,
                                       int speed, bool autoRewind, const Bytes& pixelMap = TestPixelMap());

// Where the reset vector of a ROM image points: the intro, once installed.
int64_t ResetVectorOf(const std::filesystem::path& rom);

// Checks a timeline against the intro's: black (set-up and step 0), fade-in steps 1 to 6 of `stepFrames`
// each, the full picture for `holdFrames`, fade-out 6 to 1, black, at most one partly
// drawn frame, then `game` to the end (at least 5 frames). With holdFrames < 0 the full
// picture lasts to the end. Returns what does not match, empty when all does.
std::string MatchIntroTimeline(const std::vector<Segment>& segments, int stepFrames, int holdFrames,
                               const std::string& game);

// Known screens for a timeline: black, step1..step7 and optionally the game's.
std::vector<KnownScreen> IntroScreens(const Bytes& pixelMap, const Bytes& palette, const std::string& game,
                                      int (*level)(int) = MednafenLevel);

}  // namespace kestrane::e2e
