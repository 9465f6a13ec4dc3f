#pragma once

#include <QImage>
#include <QStringList>
#include <cstdint>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "ScreenModel.h"

namespace kestrane::e2e {

// A button or switch held down from the end of frame `from` to the end of frame `to`, so
// that the console sees it in frames from + 1 to to.
struct MameHold {
    std::string port;   // such as ":ctrl1:mdpad:PAD" or ":RESET"
    std::string field;  // such as "P1 Start" or "Reset Button"
    int from = 0;
    int to = 0;
};

inline MameHold Start(int pad, int from, int to) {
    const std::string n = std::to_string(pad);
    return {":ctrl" + n + ":mdpad:PAD", "P" + n + " Start", from, to};
}
inline MameHold ResetButton(int at) {
    return {":RESET", "Reset Button", at, at + 1};
}

// Bytes written into the console's memory at the end of frame `at`.
struct MamePoke {
    int at = 0;
    uint32_t address = 0;
    std::vector<uint8_t> bytes;
};

// What happens to the console in one headless MAME run from power-on.
struct MameScript {
    int frames = 0;
    // Devices in the controller ports, such as {"-ctrl2", "mouse"}; pads by default.
    QStringList devices;
    std::vector<MameHold> holds;
    // At the end of each of these frames, the running game leaves the three controller
    // port control registers at 0 and arms a VRAM fill whose data word never comes.
    std::vector<int> fillArmedAt;
    std::vector<MamePoke> pokes;
    // Whether an armed fill shows in the status as a running DMA (the busy bit, as on a
    // console) or shows the VDP idle while it waits for its word (as Genesis Plus GX does
    // once the frame after the arming has begun).
    bool armedFillShowsBusy = true;
    // At the end of each of these frames all 64 KiB of video memory are written 0xA55A
    // through the VDP's ports (its address step must then be 2, as the intro keeps it).
    std::vector<int> videoMemoryFilledAt;
    // Devices modelled in the script, by port number 1 or 2: "menacer" answers as the light
    // gun whose ID is 0x00 (all of bits 3-0 low with TH high and low), "justifier" as the one
    // whose ID is 0x01 (bits 1-0 high with TH low only); both read TR, START's bit, as 0.
    // The device in that port's slot is read over.
    std::vector<std::pair<int, std::string>> modelledDevices;
};

// How the last armed fill was released, as the script's fill model saw it: bit 0 set once
// a word was written to the data port, bit 1 when a command came between the arming and
// that word (the fill then runs with the intro's address, not the game's), bit 2 when the
// display was on at that word.
enum MameFillRelease { FillReleased = 1, FillAfterACommand = 2, FillWithTheDisplayOn = 4 };

// What the test games record at their start (tests/e2e/games/boot.inc), as read at the end
// of one frame, with the state of the ports and the intro's mark at that moment.
struct MameFrame {
    int screen = 0;  // index into MameRun::screens
    int starts = 0;  // how often the game has started
    // At the game's last start: the control registers of ports 1 to 3, the data registers
    // of ports 1 and 2, and whether the top 512 bytes of work RAM held anything but 0.
    std::vector<int> portsAtStart;
    bool ramUsedAtStart = false;
    // The hand-over game only (tests/e2e/games/handover.s): whether video, colour and
    // vertical scroll memory held anything but 0 at its last start.
    bool videoMemoryUsedAtStart = false;
    bool colourMemoryUsedAtStart = false;
    bool scrollMemoryUsedAtStart = false;
    int port1Control = 0;  // 0xA10009 now
    int port2Control = 0;  // 0xA1000B now
    int fillRelease = 0;   // MameFillRelease bits
    bool marked = false;   // the intro's mark "KSTR" at 0xFFFFF0 now
};

struct MameRun {
    std::vector<QImage> screens;  // each distinct screen once, 320x224 (or as the VDP had it)
    std::vector<MameFrame> frames;
    QImage Screen(int frame) const { return screens.at(frames.at(frame).screen); }
    // The first frame from `from` on whose game start count exceeds `starts`, or -1.
    int GameStartAfter(int from, int starts) const;
};

// The run's frames from `from` on, named by the known screens (frame numbers from power-on).
std::vector<Segment> TimelineFrom(const MameRun& run, int from, const std::vector<KnownScreen>& known);

// The run's frames from `from` on, named by the known screens, and the frames the game
// started in, for failure messages.
std::string Why(const MameRun& run, const std::vector<KnownScreen>& known, int from = 0);

// The first frame from `from` on where the full picture ("step7") begins to show after
// another screen, or -1: a picture shown before `from` does not count.
int FullPictureFrom(const MameRun& run, int from, const std::vector<KnownScreen>& known);

// What the game found at its last start (as `state` records it) that power-on would not
// give: a port register set, the top of work RAM used, the intro's mark; empty when none.
std::string ColdStartProblem(const MameFrame& state);

// Output level of a colour-word component in MAME: 0, 52, 87, 116, 144, 172, 206, 255, the
// levels measured on a console.
int MameLevel(int nibble);

// Runs rom in MAME's NTSC Genesis without display, sound or clock: frame by frame, with
// inputs at fixed frames from a Lua script, the same from run to run. workDir gets the
// script, MAME's own folders and the screens. Throws std::runtime_error when MAME does
// not run all frames.
MameRun RunMame(const std::filesystem::path& rom, const std::filesystem::path& workDir,
                const MameScript& script);

}  // namespace kestrane::e2e
