/*
 * Runs a ROM in MAME without picture, sound or clock and turns what happened into a MameRun that
 * tests can query by frame number. RunMame has LuaScript write the inputs and a fixed Lua program
 * into a script, starts MAME on it and waits for the end. The script leaves frames.txt and raw
 * screens in the run's folder, which RunMame reads back, throwing if any of it is incomplete. The
 * other functions only read the finished run. Script and parser share a line format: S for a new
 * screen, F for a frame, END last; a change to one needs the same change in the other.
 */
#include "Mame.h"

#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <algorithm>
#include <array>
#include <cstring>
#include <fstream>
#include <iterator>
#include <sstream>
#include <stdexcept>

namespace kestrane::e2e {
namespace {

QString Native(const std::filesystem::path& path) {
    return QString::fromStdString(path.string());
}

// Lua string literal for a tag or name (they hold no quotes or backslashes).
std::string Quoted(const std::string& text) {
    return "\"" + text + "\"";
}

// The script: every frame, at its end, it sets the inputs due, stores the screen when it
// changed and writes one line of the test game's record and the ports. The fill model
// stands in for a VDP behaviour MAME leaves out: once a fill is armed, the DMA busy bit
// (status bit 1) stays set until a word is written to the data port.
std::string LuaScript(const MameScript& script, const std::filesystem::path& out) {
    std::ostringstream lua;
    lua << "local out = " << Quoted(out.string()) << "\n"
        << "local frames = " << script.frames << "\n"
        << "local holds = {\n";
    for (const MameHold& hold : script.holds) {
        // Lua reads these four by position, hold[1] to hold[4]. The field is set at the end of
        // frame `from` and cleared at the end of frame `to`, so a hold from 43 to 46 is down
        // during frames 44, 45 and 46.
        lua << "  {" << Quoted(hold.port) << ", " << Quoted(hold.field) << ", " << hold.from << ", "
            << hold.to << "},\n";
    }
    lua << "}\nlocal fills = {";
    // Written as keys, such as [43] = true, so the script needs one lookup per frame and gets nil
    // for the others. A frame listed twice just sets the same key again.
    for (int frame : script.fillArmedAt) lua << "[" << frame << "] = true, ";
    lua << "}\nlocal pokes = {\n";
    for (const MamePoke& poke : script.pokes) {
        lua << "  {" << poke.at << ", " << poke.address << ", {";
        // Without int, a uint8_t would be streamed as a character: 'K' has to reach Lua as 75.
        for (uint8_t byte : poke.bytes) lua << int{byte} << ", ";
        lua << "}},\n";
    }
    // When false, the model still tracks the arming and the release, but status reads pass through
    // unchanged.
    lua << "}\nlocal fillShowsBusy = " << (script.armedFillShowsBusy ? "true" : "false") << "\n"
        << "local videoFills = {";
    for (int frame : script.videoMemoryFilledAt) lua << "[" << frame << "] = true, ";
    lua << "}\nlocal models = {";
    // The port number gives the addresses tapped: port 1 is data at 0xA10002 and control at
    // 0xA10009, port 2 is 0xA10004 and 0xA1000B.
    for (const auto& [port, device] : script.modelledDevices) lua << "[" << port << "] = " << Quoted(device) << ", ";
    lua << "}\n";
    // The control tap pairs command words. In armFill, 0x8154 sets register 1 to 0x54 and 0x9780
    // sets register 23 to 0x80; then 0x4000 is kept as the first word and 0x0080 completes the
    // command, which arms the fill. The next data write records how it was released: 1, plus 2 if
    // another command was completed since the arming, plus 4 if bit 6 of register 1 was set.
    // Register writes do not count as commands. A status read drops a pending first word, as on
    // the VDP.
    lua << R"LUA(
local machine = manager.machine
local space = machine.devices[":maincpu"].spaces["program"]
local screen = machine.screens[":megadriv"]
local log = io.open(out .. "/frames.txt", "w")

local reg1, reg23, firstWord, armed = 0, 0, nil, false
local release, commandSinceArming = 0, false
-- A tap lasts while its handler object does: kept in a global, out of the collector's reach.
fillModelTaps = {}
fillModelTaps[1] = space:install_write_tap(0xC00004, 0xC00007, "fill model control", function(offset, data, mask)
  if firstWord then
    if (data & 0x80) ~= 0 and (reg1 & 0x10) ~= 0 and (reg23 & 0xC0) == 0x80 then
      armed, release, commandSinceArming = true, 0, false
    elseif armed then
      commandSinceArming = true
    end
    firstWord = nil
  elseif (data & 0xC000) == 0x8000 then
    local register = (data >> 8) & 0x1F
    if register == 1 then reg1 = data & 0xFF elseif register == 23 then reg23 = data & 0xFF end
  else
    firstWord = data
  end
end)
fillModelTaps[2] = space:install_write_tap(0xC00000, 0xC00003, "fill model data", function(offset, data, mask)
  if armed then
    release = 1 | (commandSinceArming and 2 or 0) | ((reg1 & 0x40) ~= 0 and 4 or 0)
  end
  armed = false
end)
fillModelTaps[3] = space:install_read_tap(0xC00004, 0xC00007, "fill model status", function(offset, data, mask)
  firstWord = nil
  if armed and fillShowsBusy then return data | 0x0002 end
end)

-- Light guns read over the port's own device: their answer in bits 5-0, TH (bit 6) and
-- bit 7 as the port reads them.
local function gunAnswer(device, data)
  local thHigh = (data & 0x40) ~= 0
  local bits = 0x00
  if device == "justifier" and not thHigh then bits = 0x03 end
  return (data & 0xC0) | bits
end
-- Lines the control register makes outputs read the data register, as MAME gave them.
for port, device in pairs(models) do
  local address = 0xA10002 + (port - 1) * 2
  local control = 0xA10009 + (port - 1) * 2
  fillModelTaps[#fillModelTaps + 1] = space:install_read_tap(address, address + 1, "gun model " .. port,
    function(offset, data, mask)
      if (mask & 0x00FF) == 0 then return end
      local outputs = space:read_u8(control) & 0x3F
      local byte = data & 0xFF
      local answer = (gunAnswer(device, byte) & ~outputs & 0x3F) | (byte & outputs) | (byte & 0xC0)
      return (data & 0xFF00) | answer
    end)
end

local function fillVideoMemory()
  space:write_u16(0xC00004, 0x4000)
  space:write_u16(0xC00004, 0x0000)
  for i = 1, 32768 do space:write_u16(0xC00000, 0xA55A) end
end

local function armFill()
  for _, address in ipairs({0xA10009, 0xA1000B, 0xA1000D}) do space:write_u8(address, 0) end
  for _, word in ipairs({0x8154, 0x8F01, 0x9300, 0x9480, 0x9780, 0x4000, 0x0080}) do
    space:write_u16(0xC00004, word)
  end
end

local frame, lastPixels, screens = 0, nil, 0
emu.register_frame_done(function()
  if frame >= frames then return end
  local pixels = screen:pixels()
  if pixels ~= lastPixels then
    local file = io.open(string.format("%s/screen-%d.raw", out, screens), "wb")
    file:write(pixels)
    file:close()
    log:write(string.format("S %d %d %d\n", screens, screen.width, screen.height))
    screens = screens + 1
    lastPixels = pixels
  end
  local record = {}
  for i = 0, 10 do record[#record + 1] = space:read_u8(0xFF0000 + i) end
  log:write(string.format("F %d %d %d %d %d %d %d %d %d %d %d %d %d %d %d %d\n", frame, screens - 1,
    (record[1] << 8) | record[2], record[3], record[4], record[5], record[6], record[7], record[8],
    record[9], record[10], record[11], space:read_u8(0xA10009), space:read_u8(0xA1000B),
    space:read_u32(0xFFFFF0) == 0x4B535452 and 1 or 0, release))
  for _, hold in ipairs(holds) do
    local field = machine.ioport.ports[hold[1]].fields[hold[2]]
    if frame == hold[3] then field:set_value(1) end
    if frame == hold[4] then field:set_value(0) end
  end
  if fills[frame] then armFill() end
  if videoFills[frame] then fillVideoMemory() end
  for _, poke in ipairs(pokes) do
    if frame == poke[1] then
      for i, byte in ipairs(poke[3]) do space:write_u8(poke[2] + i - 1, byte) end
    end
  end
  frame = frame + 1
  if frame == frames then
    log:write("END\n")
    log:close()
    machine:exit()
  end
end)
)LUA";
    // In the frame callback the order matters: the screen and the record are logged first, then
    // the inputs, fills and pokes are applied, so an F line shows the state before that frame's
    // own inputs. The S line comes before the F line that refers to it, and the first frame always
    // stores a screen because there is no earlier one to compare with.
    return lua.str();
}

}  // namespace

int MameLevel(int nibble) {
    // Eight levels, as a Mega Drive colour has three bits per channel, held in bits 3-1 of the
    // nibble.
    static constexpr std::array<int, 8> Levels{0, 52, 87, 116, 144, 172, 206, 255};
    // Bit 0 is dropped and the mask keeps the index within the table: 0xE gives index 7 and 255,
    // 0x8 gives index 4 and 144.
    return Levels[(nibble >> 1) & 7];
}

// Finds the first frame whose start count is above `starts`, or -1. To find a restart, pass the
// count already reached: after one start, asking with 0 would return `from` itself.
int MameRun::GameStartAfter(int from, int starts) const {
    for (int frame = std::max(from, 0); frame < static_cast<int>(frames.size()); ++frame) {
        if (frames[frame].starts > starts) return frame;
    }
    return -1;
}

std::vector<Segment> TimelineFrom(const MameRun& run, int from, const std::vector<KnownScreen>& known) {
    // Timeline counts from 0, so index 3 with `from` 44 reads frame 47. `from` must not exceed the
    // number of frames, or the count passed here is negative.
    std::vector<Segment> segments = Timeline([&](int index) { return run.Screen(from + index); },
                                             static_cast<int>(run.frames.size()) - from, known);
    // Back to frame numbers counted from power-on, which the tests compare with.
    for (Segment& segment : segments) segment.first += from;
    return segments;
}

std::string Why(const MameRun& run, const std::vector<KnownScreen>& known, int from) {
    std::ostringstream text;
    text << "timeline: " << Describe(TimelineFrom(run, from, known)) << "; game starts:";
    // Lists the frames where the count differs from the frame before, over the whole run even when
    // `from` cuts the timeline short.
    for (size_t frame = 1; frame < run.frames.size(); ++frame) {
        if (run.frames[frame].starts != run.frames[frame - 1].starts) text << " " << frame;
    }
    return text.str();
}

int FullPictureFrom(const MameRun& run, int from, const std::vector<KnownScreen>& known) {
    const std::vector<Segment> timeline = TimelineFrom(run, from, known);
    // The first segment is skipped: it was cut at `from`, so its start is not known. After a reset
    // in the hold, the old picture may still show there and must not pass for the new one.
    for (size_t i = 1; i < timeline.size(); ++i) {
        if (timeline[i].what == "step7") return timeline[i].first;
    }
    return -1;
}

std::string ColdStartProblem(const MameFrame& state) {
    std::ostringstream problem;
    // In the order in which the F line gives the five port registers.
    const char* names[] = {"control 1", "control 2", "control 3", "data 1", "data 2"};
    for (size_t i = 0; i < state.portsAtStart.size() && i < std::size(names); ++i) {
        if (state.portsAtStart[i] != 0) problem << names[i] << " was " << state.portsAtStart[i] << "; ";
    }
    if (state.ramUsedAtStart) problem << "the top of work RAM was not 0; ";
    // Unlike the values above, which the game recorded at its start, the mark is read from RAM at
    // the end of this very frame.
    if (state.marked) problem << "the intro's mark is still there; ";
    return problem.str();
}

MameRun RunMame(const std::filesystem::path& rom, const std::filesystem::path& workDir,
                const MameScript& script) {
    if (std::string(KESTRANE_MAME).empty()) {
        throw std::runtime_error(
            "mame was not found when the tests were configured: run scripts/install-deps.sh");
    }
    // Each run in the process gets a folder of its own, so a second run in the same workDir cannot
    // read the first one's log or screens.
    static int runNumber = 0;
    const std::filesystem::path home = workDir / ("mame-" + std::to_string(++runNumber));
    std::filesystem::create_directories(home);
    const std::filesystem::path scriptPath = home / "script.lua";
    {
        std::ofstream file(scriptPath);
        file << LuaScript(script, home);
        if (!file) throw std::runtime_error("cannot write " + scriptPath.string());
    }

    QProcess mame;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("SDL_AUDIODRIVER", "dummy");
    environment.insert("SDL_VIDEODRIVER", "dummy");
    mame.setProcessEnvironment(environment);
    mame.setWorkingDirectory(Native(home));
    mame.setProcessChannelMode(QProcess::MergedChannels);
    // Both output channels end up in this file, which the errors below name.
    mame.setStandardOutputFile(Native(home / "output.txt"));
    // Nothing read from or written to the user's MAME folders; no clock: the run ends when
    // the script has seen its frames (the seconds are only a bound).
    QStringList arguments{"genesis",
                          "-cart",
                          Native(rom),
                          "-noreadconfig",
                          "-skip_gameinfo",
                          "-video",
                          "none",
                          "-sound",
                          "none",
                          "-nothrottle",
                          "-seconds_to_run",
                          QString::number(script.frames / 50 + 10),
                          "-autoboot_script",
                          Native(scriptPath)};
    for (const char* folder :
         {"-homepath", "-cfg_directory", "-nvram_directory", "-input_directory", "-state_directory",
          "-snapshot_directory", "-diff_directory", "-comment_directory"}) {
        arguments << folder << Native(home);
    }
    // The devices come as ready-made option pairs, such as -ctrl2 mouse.
    arguments += script.devices;
    mame.start(KESTRANE_MAME, arguments);
    if (!mame.waitForStarted(10000)) throw std::runtime_error("mame did not start");
    if (!mame.waitForFinished(170000)) {
        mame.kill();
        // Waits for the killed process to go before the exception destroys the QProcess.
        mame.waitForFinished(5000);
        throw std::runtime_error("mame did not finish " + rom.string() + " (see " +
                                 (home / "output.txt").string() + ")");
    }

    MameRun run;
    // If the script never ran there is no log: the loop reads nothing and the check after it
    // throws. MAME's exit code is not looked at.
    std::ifstream log(home / "frames.txt");
    std::string line;
    bool ended = false;
    while (std::getline(log, line)) {
        std::istringstream fields(line);
        std::string kind;
        fields >> kind;
        if (kind == "S") {
            int index = 0, width = 0, height = 0;
            fields >> index >> width >> height;
            QFile file(Native(home / ("screen-" + std::to_string(index) + ".raw")));
            if (!file.open(QIODevice::ReadOnly))
                throw std::runtime_error("no screen " + std::to_string(index));
            const QByteArray pixels = file.readAll();
            // Four bytes per pixel. The row copies below rely on this check to stay inside the
            // buffer; the cast keeps the product out of int.
            if (pixels.size() != static_cast<qsizetype>(width) * height * 4) {
                throw std::runtime_error("screen " + std::to_string(index) + " has the wrong size");
            }
            QImage image(width, height, QImage::Format_RGB32);
            for (int y = 0; y < height; ++y) {
                std::memcpy(image.scanLine(y), pixels.constData() + static_cast<qsizetype>(y) * width * 4,
                            static_cast<size_t>(width) * 4);
            }
            // The script numbers screens from 0 in the order of their S lines, so the position
            // here is the number that frame.screen holds.
            run.screens.push_back(image);
        } else if (kind == "F") {
            MameFrame frame;
            int index = 0, ram = 0, video = 0, colour = 0, scroll = 0, marked = 0;
            fields >> index >> frame.screen >> frame.starts;
            frame.portsAtStart.resize(5);
            for (int& value : frame.portsAtStart) fields >> value;
            // Must follow the order of the script's F line, since the values carry no names.
            fields >> ram >> video >> colour >> scroll >> frame.port1Control >> frame.port2Control >> marked >>
                frame.fillRelease;
            frame.ramUsedAtStart = ram != 0;
            frame.videoMemoryUsedAtStart = video != 0;
            frame.colourMemoryUsedAtStart = colour != 0;
            frame.scrollMemoryUsedAtStart = scroll != 0;
            frame.marked = marked != 0;
            // Catches short lines as well as lost or repeated ones. It keeps a frame's position in
            // the vector equal to its number, which every lookup by frame depends on.
            if (!fields || index != static_cast<int>(run.frames.size())) {
                throw std::runtime_error("unreadable frame line: " + line);
            }
            run.frames.push_back(frame);
        } else if (kind == "END") {
            ended = true;
        }
    }
    // END alone or the count alone is not enough for a whole run. A script needs at least one
    // frame: with 0 the callback returns before it can write END, and the run ends here.
    if (!ended || static_cast<int>(run.frames.size()) != script.frames) {
        throw std::runtime_error("mame ran " + std::to_string(run.frames.size()) + " of " +
                                 std::to_string(script.frames) + " frames of " + rom.string() + " (see " +
                                 (home / "output.txt").string() + ")");
    }
    // The pixels are in run.screens by now. The script, the log and MAME's output stay for a look
    // after a failed test; a run that threw above keeps its raw screens too.
    for (const std::filesystem::path& file : std::filesystem::directory_iterator(home)) {
        if (file.extension() == ".raw") std::filesystem::remove(file);
    }
    return run;
}

}  // namespace kestrane::e2e
