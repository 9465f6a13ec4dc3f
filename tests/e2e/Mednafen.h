#pragma once

#include <QByteArray>
#include <QImage>
#include <QStringList>
#include <filesystem>
#include <vector>

namespace kestrane::e2e {

// The frames of one headless mednafen run from power-on, as the PNG samples of its
// QuickTime recording: frame N is the N-th frame the console produced.
class Recording {
  public:
    explicit Recording(std::vector<QByteArray> pngs) : pngs_(std::move(pngs)) {}

    int Count() const { return static_cast<int>(pngs_.size()); }
    // The frame as the console made it, 320x224: mednafen doubles every NTSC line (and
    // shows PAL at 240 lines doubled); both copies must agree. Throws std::runtime_error
    // for a frame that does not decode or is not line-doubled.
    QImage Screen(int index) const;

  private:
    std::vector<QByteArray> pngs_;
};

// Runs rom in mednafen without a display or sound until `frames` frames are recorded,
// then ends it with SIGTERM. workDir gets a fresh MEDNAFEN_HOME and the movie. Throws
// std::runtime_error when mednafen does not start or stops early.
Recording RecordMednafen(const std::filesystem::path& rom, int frames, const std::filesystem::path& workDir,
                         const QStringList& extraOptions = {});

// The folder of a fresh temporary directory for one test, removed by its destructor.
class TempFolder {
  public:
    TempFolder();
    ~TempFolder();
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;
    const std::filesystem::path& Path() const { return path_; }

  private:
    std::filesystem::path path_;
};

}  // namespace kestrane::e2e
