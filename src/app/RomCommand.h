#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "util/FileIo.h"
#include "util/WritePlan.h"

namespace kestrane::app {

// One command's access to the ROM image: read once through a write plan, which locks the
// image from the check to the write when the command may write it. The guard compares these
// bytes, the command works on them, and the write replaces the image all or nothing.
class RomCommand {
  public:
    enum class Access { Read, Write };

    // Checks, locks (for Write) and reads the image; throws Error.
    RomCommand(const std::filesystem::path& rom, Access access);

    const std::filesystem::path& Path() const { return rom_; }
    // The image as read, or as written once the command wrote it.
    const std::shared_ptr<const Bytes>& Image() const { return image_; }
    // Replaces the image with these bytes and releases the lock. Once per command.
    void Write(Bytes image);
    // Writes what edit makes of the image; its errors come back said of the ROM image.
    void Change(const std::function<Bytes(const Bytes&)>& edit);
    // Runs read on the image; its errors come back as errors reading the image's intro.
    void Read(const std::function<void(const Bytes&)>& read) const;

  private:
    std::filesystem::path rom_;
    std::unique_ptr<WritePlan> plan_;
    std::optional<WritePlan::Output> output_;
    std::shared_ptr<const Bytes> image_;
};

// Reads one input file of a command (a payload, palette file, pixel map) through a plan of
// its own, which refuses a file larger than the role allows.
Bytes ReadInputFile(const std::filesystem::path& file, const InputRole& role);

// Convert bmp to bin's file: the pixel map written to output, all or nothing, while the
// working copy the user sees is still there (an error when it is gone), then the working
// copy deleted. The output may be neither the working copy nor openRom (when given). On any
// failure the output is as it was and the working copy is kept.
void WritePixelMapOfWorkingCopy(const std::filesystem::path& workingCopy, const std::filesystem::path& output,
                                Bytes pixelMap, const std::filesystem::path& openRom = {});

// Writes a file of its own (an exported palette, a patch, a pixel map, a saved picture), all
// or nothing; it may be none of the kept files.
void WriteOutputFile(const std::filesystem::path& file, Bytes bytes, const std::vector<KeptFile>& kept);

}  // namespace kestrane::app
