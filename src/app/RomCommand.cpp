#include "app/RomCommand.h"

#include "rom/RomInputs.h"
#include "util/FileIo.h"
#include "util/Error.h"

namespace kestrane::app {

RomCommand::RomCommand(const std::filesystem::path& rom, Access access)
    : rom_(rom), plan_(std::make_unique<WritePlan>()) {
    const WritePlan::Input input = plan_->AddInput(rom, RomImageRole);
    if (access == Access::Write) output_ = plan_->AddOutput(rom, input);
    plan_->Check();
    image_ = std::make_shared<const Bytes>(plan_->Take(input));
}

void RomCommand::Write(Bytes image) {
    if (!output_) ThrowInternal("a command that reads the ROM image wrote it");
    auto written = std::make_shared<const Bytes>(std::move(image));
    plan_->Set(*output_, *written);
    plan_->Commit();
    output_.reset();
    image_ = std::move(written);
}

void RomCommand::Change(const std::function<Bytes(const Bytes&)>& edit) {
    Bytes changed;
    try {
        changed = edit(*image_);
    } catch (const Error& error) {
        throw error.Within(ErrorAction::Change, PathText(rom_));
    }
    Write(std::move(changed));
}

void RomCommand::Read(const std::function<void(const Bytes&)>& read) const {
    try {
        read(*image_);
    } catch (const Error& error) {
        throw error.Within(ErrorAction::ReadIntro, PathText(rom_));
    }
}

Bytes ReadInputFile(const std::filesystem::path& file, const InputRole& role) {
    WritePlan plan;
    const WritePlan::Input input = plan.AddInput(file, role);
    plan.Check();
    return plan.Take(input);
}

void WritePixelMapOfWorkingCopy(const std::filesystem::path& workingCopy, const std::filesystem::path& output,
                                Bytes pixelMap, const std::filesystem::path& openRom) {
    WritePlan plan;
    plan.AddInput(workingCopy, InputRole{FileRole::WorkingCopy, 64u * 1024 * 1024});
    if (!openRom.empty()) plan.Protect(openRom, FileRole::RomImage);
    const WritePlan::Output map = plan.AddOutput(output);
    plan.Check();
    plan.Set(map, std::move(pixelMap));
    plan.Commit();
    RemoveFileQuietly(workingCopy);
}

void WriteOutputFile(const std::filesystem::path& file, Bytes bytes, const std::vector<KeptFile>& kept) {
    WritePlan plan;
    plan.Protect(kept);
    const WritePlan::Output output = plan.AddOutput(file);
    plan.Check();
    plan.Set(output, std::move(bytes));
    plan.Commit();
}

}  // namespace kestrane::app
