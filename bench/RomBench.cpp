// The ROM operations on a ROM image just under the 4 MiB cartridge limit: the in-memory
// edits, the checks and patches around them, and the whole file operations the window and
// the command line run (read, edit, write to a temporary file, sync, rename).
#include <benchmark/benchmark.h>

#include <filesystem>
#include <random>

#include "app/RomCommand.h"
#include "ops/IntroOperations.h"
#include "picture/PixelMap.h"
#include "rom/intro/InstalledIntro.h"
#include "rom/intro/IntroLayout.h"
#include "rom/Patch.h"
#include "rom/intro/Preview.h"
#include "rom/RomChecks.h"
#include "rom/RomInputs.h"
#include "rom/intro/IntroBlock.h"
#include "rom/intro/IntroChanges.h"
#include "util/FileIo.h"
#include "util/WritePlan.h"

namespace {

using namespace kestrane;
namespace fs = std::filesystem;

// The largest game the intro still fits behind.
constexpr int64_t GameBytes = 0x400000 - IntroBlockSpan - 0x2000;

Bytes RandomBytes(int64_t count, unsigned seed) {
    Bytes bytes(static_cast<size_t>(count));
    std::mt19937 random(seed);
    for (auto& b : bytes) b = static_cast<uint8_t>(random());
    return bytes;
}

Bytes Game() {
    Bytes game = RandomBytes(GameBytes, 3);
    for (int i = 0; i < 4; ++i) game[0x100 + static_cast<size_t>(i)] = static_cast<uint8_t>("SEGA"[i]);
    return game;
}

Bytes Payload() {
    return RandomBytes(IntroBlockSpan, 5);
}

// A patched image: the game, the intro behind it, the reset vector at the intro.
Bytes Patched(const Bytes& game) {
    Bytes image = game;
    InsertIntroBlock(image, GameBytes, Payload());
    ApplyIntroPointer(image, GameBytes);
    return image;
}

void BM_ApplyInstall(benchmark::State& state) {
    const Bytes game = Game();
    const Bytes payload = Payload();
    const Bytes pixelMap = RandomBytes(PixelMapSize, 7);
    for (auto _ : state) {
        Bytes image = game;
        InsertIntroBlock(image, GameBytes, payload);
        ApplyIntroPointer(image, GameBytes);
        ApplyPicture(image, GameBytes, pixelMap);
        ApplyIntroChanges(image, GameBytes, {.playback = {.speed = 32, .autoRewind = true}});
        benchmark::DoNotOptimize(image.data());
    }
}
BENCHMARK(BM_ApplyInstall)->Unit(benchmark::kMillisecond);

void BM_CheckRom(benchmark::State& state) {
    const Bytes game = Game();
    const IntroExtent extent = IntroExtentAt(GameBytes, IntroBlockSpan);
    for (auto _ : state) benchmark::DoNotOptimize(CheckRom(game, extent, IntroWrite::Install));
}
BENCHMARK(BM_CheckRom)->Unit(benchmark::kMicrosecond);

void BM_FindInstalledIntro(benchmark::State& state) {
    const Bytes image = Patched(Game());
    for (auto _ : state) benchmark::DoNotOptimize(FindInstalledIntro(std::span<const uint8_t>(image)));
}
BENCHMARK(BM_FindInstalledIntro)->Unit(benchmark::kMicrosecond);

void BM_RenderIntroScreen(benchmark::State& state) {
    const Bytes image = Patched(Game());
    const std::span<const uint8_t> tiles(image.data() + GameBytes + PictureOffset, PixelMapSize);
    const PaletteLine words{0x000, 0x222, 0x444, 0x666, 0x888, 0xAAA, 0xCCC, 0xEEE,
                            0x00E, 0x0E0, 0xE00, 0x0EE, 0xE0E, 0xEE0, 0x246, 0x642};
    for (auto _ : state) benchmark::DoNotOptimize(RenderIntroScreen(tiles, words));
}
BENCHMARK(BM_RenderIntroScreen)->Unit(benchmark::kMicrosecond);

// kind 0: BPS, 1: IPS, from the game to the patched image.
void BM_MakePatch(benchmark::State& state) {
    const Bytes game = Game();
    const Bytes image = Patched(game);
    const bool bps = state.range(0) == 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(bps ? MakeBpsPatch(game, image) : MakeIpsPatch(game, image));
    }
    state.SetLabel(bps ? "BPS" : "IPS");
}
BENCHMARK(BM_MakePatch)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// A scratch folder with the files the file operations work on, removed at the end.
class Scratch {
  public:
    Scratch() : folder_(fs::temp_directory_path() / "kestrane-rom-bench") {
        fs::remove_all(folder_);
        fs::create_directories(folder_);
        WriteFileAtomically(Rom(), Game());
        WriteFileAtomically(PayloadFile(), Payload());
        WriteFileAtomically(PixelMap(), RandomBytes(PixelMapSize, 7));
    }
    ~Scratch() {
        std::error_code ignored;
        fs::remove_all(folder_, ignored);
    }
    fs::path Rom() const { return folder_ / "game.bin"; }
    fs::path PayloadFile() const { return folder_ / "int.dll"; }
    fs::path PixelMap() const { return folder_ / "picture.map"; }
    fs::path Output() const { return folder_ / "out.bin"; }

  private:
    fs::path folder_;
};

// What `kestrane-cli install --output` does to the files: one read, one atomic write.
void BM_InstallIntoCopy(benchmark::State& state) {
    const Scratch scratch;
    // Read as the command line reads it: through a write plan, as an intro payload.
    WritePlan plan;
    const WritePlan::Input input = plan.AddInput(scratch.PayloadFile(), PayloadRole);
    plan.Check();
    const Bytes payload = plan.Take(input);
    for (auto _ : state) {
        WritePlan plan;
        const WritePlan::Input rom = plan.AddInput(scratch.Rom(), RomImageRole);
        const WritePlan::Output output = plan.AddOutput(scratch.Output());
        plan.Check();
        plan.Set(output, InstallIntro(plan.Read(rom), payload, {.introAt = GameBytes}).image);
        plan.Commit();
    }
}
BENCHMARK(BM_InstallIntoCopy)->Unit(benchmark::kMillisecond)->UseRealTime();

// The window's Own picture and Save intro parameters on the patched image in place.
void BM_WindowEdits(benchmark::State& state) {
    const Scratch scratch;
    WriteFileAtomically(scratch.Output(), Patched(Game()));
    int speed = 0;
    for (auto _ : state) {
        {
            app::RomCommand command(scratch.Output(), app::RomCommand::Access::Write);
            const Bytes map = app::ReadInputFile(scratch.PixelMap(), PixelMapRole);
            command.Change([&](const Bytes& image) {
                return EditIntro(image, {.changes = {.picture = {.pixelMap = map}}, .introAt = GameBytes}).image;
            });
        }
        speed = (speed + 16) % 256;  // a change each time, so the write is not skipped
        app::RomCommand(scratch.Output(), app::RomCommand::Access::Write).Change([&](const Bytes& image) {
            return EditIntro(image, {.changes = {.playback = {.speed = speed, .autoRewind = true}}, .introAt = GameBytes})
                .image;
        });
    }
}
BENCHMARK(BM_WindowEdits)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
