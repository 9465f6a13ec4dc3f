#include "Mednafen.h"

#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QThread>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <stdexcept>
#include <string>

namespace kestrane::e2e {
namespace {

const QByteArray PngSignature("\x89PNG\r\n\x1a\n", 8);
constexpr auto RecordingTimeout = std::chrono::seconds(90);

QString Native(const std::filesystem::path& path) {
    return QString::fromStdString(path.string());
}

// Counts PNG signatures in a growing file, reading only what is new since last time.
class SignatureCounter {
  public:
    explicit SignatureCounter(QString path) : file_(std::move(path)) {}

    int Update() {
        if (!file_.isOpen() && !file_.open(QIODevice::ReadOnly)) return 0;
        file_.seek(offset_);
        const QByteArray fresh = file_.readAll();
        if (fresh.isEmpty()) return count_;
        // Keep the last bytes in case a signature straddles two reads.
        QByteArray window = tail_ + fresh;
        for (qsizetype at = window.indexOf(PngSignature); at >= 0;
             at = window.indexOf(PngSignature, at + PngSignature.size())) {
            ++count_;
        }
        offset_ += fresh.size();
        tail_ = window.right(PngSignature.size() - 1);
        return count_;
    }

  private:
    QFile file_;
    qint64 offset_ = 0;
    QByteArray tail_;
    int count_ = 0;
};

std::vector<QByteArray> SplitPngs(const QByteArray& movie) {
    std::vector<QByteArray> pngs;
    qsizetype at = movie.indexOf(PngSignature);
    while (at >= 0) {
        const qsizetype next = movie.indexOf(PngSignature, at + PngSignature.size());
        pngs.push_back(movie.mid(at, next < 0 ? -1 : next - at));
        at = next;
    }
    return pngs;
}

}  // namespace

QImage Recording::Screen(int index) const {
    QImage image = QImage::fromData(pngs_.at(index), "PNG");
    if (image.isNull()) throw std::runtime_error("frame " + std::to_string(index) + " is no PNG picture");
    image = image.convertToFormat(QImage::Format_RGB32);
    if (image.height() % 2 != 0) {
        throw std::runtime_error("frame " + std::to_string(index) + " has an odd number of lines");
    }
    QImage screen(image.width(), image.height() / 2, QImage::Format_RGB32);
    const qsizetype lineBytes = image.width() * 4;
    for (int y = 0; y < screen.height(); ++y) {
        const uchar* first = image.constScanLine(2 * y);
        const uchar* second = image.constScanLine(2 * y + 1);
        if (std::memcmp(first, second, lineBytes) != 0) {
            throw std::runtime_error("frame " + std::to_string(index) + ": line " + std::to_string(2 * y) +
                                     " is not doubled");
        }
        std::memcpy(screen.scanLine(y), first, lineBytes);
    }
    return screen;
}

Recording RecordMednafen(const std::filesystem::path& rom, int frames, const std::filesystem::path& workDir,
                         const QStringList& extraOptions) {
    // Options given on the command line are saved into MEDNAFEN_HOME, and two runs
    // cannot share one: every run gets its own.
    static int runNumber = 0;
    const std::filesystem::path home = workDir / ("mednafen-home-" + std::to_string(++runNumber));
    std::filesystem::create_directories(home);
    const std::filesystem::path movie = home / "recording.mov";

    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("MEDNAFEN_HOME", Native(home));
    environment.insert("SDL_VIDEODRIVER", "dummy");
    environment.insert("SDL_AUDIODRIVER", "dummy");

    QProcess mednafen;
    mednafen.setProcessEnvironment(environment);
    mednafen.setProcessChannelMode(QProcess::MergedChannels);
    mednafen.setStandardOutputFile(Native(home / "output.txt"));
    QStringList arguments{"-sound",
                          "0",
                          "-nothrottle",
                          "1",
                          "-video.frameskip",
                          "0",
                          "-md.correct_aspect",
                          "0",
                          "-qtrecord.w_double_threshold",
                          "0",
                          "-qtrecord.h_double_threshold",
                          "0",
                          "-qtrecord.vcodec",
                          "png",
                          "-qtrecord",
                          Native(movie)};
    arguments += extraOptions;
    arguments << Native(rom);
    mednafen.start(KESTRANE_MEDNAFEN, arguments);
    if (!mednafen.waitForStarted(10000)) throw std::runtime_error("mednafen did not start");

    // One sample more than needed: the newest may still be half written.
    SignatureCounter counter(Native(movie));
    const auto deadline = std::chrono::steady_clock::now() + RecordingTimeout;
    bool enough = false;
    while (!enough && mednafen.state() == QProcess::Running && std::chrono::steady_clock::now() < deadline) {
        QThread::msleep(20);
        enough = counter.Update() > frames;
    }
    if (mednafen.state() == QProcess::Running) {
        mednafen.terminate();  // SIGTERM finalises the movie
        if (!mednafen.waitForFinished(10000)) {
            mednafen.kill();
            mednafen.waitForFinished(5000);
        }
    }
    if (!enough) {
        throw std::runtime_error("mednafen stopped or stalled before recording " + std::to_string(frames) +
                                 " frames of " + rom.string() + " (see " + (home / "output.txt").string() +
                                 ")");
    }

    QFile file(Native(movie));
    if (!file.open(QIODevice::ReadOnly)) throw std::runtime_error("cannot read " + movie.string());
    std::vector<QByteArray> pngs = SplitPngs(file.readAll());
    if (static_cast<int>(pngs.size()) < frames) {
        throw std::runtime_error("the recording holds " + std::to_string(pngs.size()) + " frames, not " +
                                 std::to_string(frames));
    }
    pngs.resize(frames);
    std::filesystem::remove(movie);  // a few MB each; the frames are in memory now
    return Recording(std::move(pngs));
}

TempFolder::TempFolder() {
    std::string pattern = (std::filesystem::temp_directory_path() / "kestrane-e2e-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("cannot create a temporary folder");
    path_ = pattern;
}

TempFolder::~TempFolder() {
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
}

}  // namespace kestrane::e2e
