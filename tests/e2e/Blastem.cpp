#include "Blastem.h"

#include <sys/types.h>
#include <QDir>
#include <QFileInfo>
#include <QProcessEnvironment>
#include <QThread>
#include <chrono>
#include <csignal>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <vector>

namespace kestrane::e2e {
namespace {

constexpr int ActiveLeft = 13;  // where the 320x224 picture sits in blastem's 347x243 frame
constexpr int ActiveTop = 11;
// A PAL console's frame is 347x294 there, its picture 38 lines down.
constexpr int PalFrameHeight = 294;
constexpr int PalActiveTop = 38;

bool IsExecutable(const char* path) {
    return path[0] != '\0' && QFileInfo(path).isExecutable();
}

template <typename Condition>
bool WaitFor(Condition condition, int milliseconds, int stepMilliseconds = 100) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds);
    while (std::chrono::steady_clock::now() < deadline) {
        if (condition()) return true;
        QThread::msleep(stepMilliseconds);
    }
    return condition();
}

// Ids of the processes whose parent is pid.
std::vector<pid_t> ChildrenOf(qint64 pid) {
    std::vector<pid_t> children;
    for (const QString& entry : QDir("/proc").entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        bool number = false;
        const pid_t candidate = entry.toInt(&number);
        if (!number) continue;
        std::ifstream stat("/proc/" + entry.toStdString() + "/stat");
        std::string line;
        if (!std::getline(stat, line)) continue;
        // pid (name) state ppid ...: the name may hold spaces, so read after the last ')'.
        const size_t close = line.rfind(')');
        if (close == std::string::npos) continue;
        std::istringstream rest(line.substr(close + 1));
        char state = 0;
        long parent = 0;
        rest >> state >> parent;
        if (parent == pid) children.push_back(candidate);
    }
    return children;
}

bool Alive(pid_t pid) {
    return ::kill(pid, 0) == 0;
}

void EndById(pid_t pid) {
    if (pid <= 0 || !Alive(pid)) return;
    ::kill(pid, SIGTERM);
    if (!WaitFor([&] { return !Alive(pid); }, 2000)) ::kill(pid, SIGKILL);
}

}  // namespace

std::string BlastemSession::WhyUnavailable() {
    if (!IsExecutable(KESTRANE_BLASTEM)) return "blastem is not installed";
    if (!IsExecutable(KESTRANE_XVFB)) return "Xvfb is not installed";
    if (!IsExecutable(KESTRANE_XDOTOOL)) return "xdotool is not installed";
    if (!IsExecutable(KESTRANE_SCRIPT)) return "script (util-linux) is not installed";
    return {};
}

BlastemSession::BlastemSession(const std::filesystem::path& rom, const std::filesystem::path& workDir,
                               const BlastemOptions& options)
    : home_(workDir / "blastem-home"), debugger_(options.debugger) {
    try {
        Start(rom, workDir, options);
    } catch (...) {
        Stop();  // a half-started session leaves no process behind
        throw;
    }
}

void BlastemSession::Start(const std::filesystem::path& rom, const std::filesystem::path& workDir,
                           const BlastemOptions& options) {
    std::filesystem::create_directories(home_);

    // A display number nobody holds; Xvfb refuses one that is taken, then try the next.
    for (int number = 90 + static_cast<int>(::getpid() % 50); number < 300 && display_.isEmpty(); ++number) {
        if (QFileInfo::exists(QString("/tmp/.X%1-lock").arg(number)) ||
            QFileInfo::exists(QString("/tmp/.X11-unix/X%1").arg(number))) {
            continue;
        }
        const QString candidate = QString(":%1").arg(number);
        xvfb_.setProcessChannelMode(QProcess::MergedChannels);
        xvfb_.setStandardOutputFile(QString::fromStdString((workDir / "xvfb.txt").string()));
        xvfb_.start(KESTRANE_XVFB, {candidate, "-screen", "0", "800x600x24", "-nolisten", "tcp"});
        if (!xvfb_.waitForStarted(5000)) throw std::runtime_error("Xvfb does not start");
        display_ = candidate;
        const bool ready =
            WaitFor([&] { return xvfb_.state() == QProcess::Running && Xdotool({"getdisplaygeometry"}); },
                    10000, 200);
        if (!ready) {
            EndProcess(xvfb_);
            display_.clear();
        }
    }
    if (display_.isEmpty()) throw std::runtime_error("no Xvfb display could be started");

    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("DISPLAY", display_);
    environment.insert("SDL_AUDIODRIVER", "dummy");
    environment.insert("HOME", QString::fromStdString(home_.string()));  // screenshots land here
    blastem_.setProcessEnvironment(environment);
    blastem_.setProcessChannelMode(QProcess::MergedChannels);
    // The debugger talks through the pseudo-terminal; otherwise the output only goes to a log.
    if (!debugger_)
        blastem_.setStandardOutputFile(QString::fromStdString((workDir / "blastem.txt").string()));
    QString arguments;
    for (const QString& argument : options.extraArguments) arguments += QString(" '%1'").arg(argument);
    if (debugger_) arguments += " -d";
    const QString command =
        QString("exec '%1'%2 '%3'").arg(KESTRANE_BLASTEM, arguments, QString::fromStdString(rom.string()));
    blastem_.start(KESTRANE_SCRIPT, {"-qec", command, "/dev/null"});
    if (!blastem_.waitForStarted(5000)) throw std::runtime_error("script (for blastem) does not start");

    const bool found = WaitFor(
        [&] {
            QString windows;
            if (!Xdotool({"search", "--name", "BlastEm"}, &windows)) return false;
            window_ = windows.split('\n', Qt::SkipEmptyParts).value(0);
            return !window_.isEmpty();
        },
        20000, 250);
    if (!found) throw std::runtime_error("the blastem window does not appear");
    if (debugger_) ReadToPrompt(20000);  // paused at the first instruction
}

BlastemSession::~BlastemSession() {
    Stop();
}

void BlastemSession::Stop() {
    if (debugger_ && blastem_.state() == QProcess::Running) {
        blastem_.write("q\n");
        blastem_.waitForFinished(2000);
    }
    if (blastem_.state() != QProcess::NotRunning) {
        for (pid_t child : ChildrenOf(blastem_.processId())) EndById(child);
    }
    EndProcess(blastem_);
    EndProcess(xvfb_);
}

void BlastemSession::EndProcess(QProcess& process) {
    if (process.state() == QProcess::NotRunning) return;
    process.terminate();
    if (!process.waitForFinished(3000)) {
        process.kill();
        process.waitForFinished(3000);
    }
}

bool BlastemSession::Xdotool(const QStringList& arguments, QString* output) {
    QProcess xdotool;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("DISPLAY", display_);
    xdotool.setProcessEnvironment(environment);
    xdotool.start(KESTRANE_XDOTOOL, arguments);
    if (!xdotool.waitForFinished(10000)) {
        xdotool.kill();
        xdotool.waitForFinished(2000);
        return false;
    }
    if (output != nullptr) *output = QString::fromLocal8Bit(xdotool.readAllStandardOutput());
    return xdotool.exitStatus() == QProcess::NormalExit && xdotool.exitCode() == 0;
}

QImage BlastemSession::Screenshot() {
    // A key press can be lost while the emulator is busy: try a few times.
    for (int attempt = 0; attempt < 3; ++attempt) {
        QImage shot = TryScreenshot();
        if (!shot.isNull()) return shot;
    }
    return {};
}

QImage BlastemSession::WaitForScreen(const QImage& expected, int seconds) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    QImage shot;
    do {
        shot = Screenshot();
        if (shot == expected) break;
        QThread::msleep(300);
    } while (std::chrono::steady_clock::now() < deadline);
    return shot;
}

QImage BlastemSession::TryScreenshot() {
    const QDir folder(QString::fromStdString(home_.string()));
    // Each screenshot is deleted once read: its name has a resolution of one second.
    for (const QString& old : folder.entryList({"*.png"}, QDir::Files)) QFile::remove(folder.filePath(old));
    if (!Xdotool({"windowfocus", "--sync", window_, "key", "p"})) return {};

    QImage frame;
    WaitFor(
        [&] {
            const QStringList shots = folder.entryList({"*.png"}, QDir::Files);
            if (shots.isEmpty()) return false;
            frame = QImage(folder.filePath(shots.first()));  // null while half written
            return !frame.isNull();
        },
        5000, 50);
    for (const QString& shot : folder.entryList({"*.png"}, QDir::Files)) QFile::remove(folder.filePath(shot));
    if (frame.isNull()) return {};
    const int top = frame.height() == PalFrameHeight ? PalActiveTop : ActiveTop;
    return frame.convertToFormat(QImage::Format_RGB32).copy(ActiveLeft, top, 320, 224);
}

void BlastemSession::PressStart(int holdMilliseconds) {
    Xdotool({"windowfocus", "--sync", window_, "keydown", "Return"});
    QThread::msleep(holdMilliseconds);
    Xdotool({"windowfocus", "--sync", window_, "keyup", "Return"});
}

void BlastemSession::PressReset() {
    Xdotool({"windowfocus", "--sync", window_, "key", "Tab"});
}

std::unique_ptr<BlastemSession> StartBlastem(const std::filesystem::path& rom,
                                             const std::filesystem::path& workDir,
                                             const BlastemOptions& options) {
    if (const std::string why = BlastemSession::WhyUnavailable(); !why.empty()) {
        throw std::runtime_error(why);
    }
    constexpr int Attempts = 3;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(2);
    std::string reasons;
    for (int attempt = 1; attempt <= Attempts && std::chrono::steady_clock::now() < deadline; ++attempt) {
        const std::filesystem::path folder = workDir / ("blastem-" + std::to_string(attempt));
        try {
            return std::make_unique<BlastemSession>(rom, folder, options);
        } catch (const std::exception& error) {
            reasons += "; attempt " + std::to_string(attempt) + ": " + error.what();
        }
    }
    throw std::runtime_error("blastem did not come up" + reasons);
}

std::string BlastemSession::Debug(const std::string& command, int milliseconds) {
    if (!debugger_) throw std::logic_error("blastem was started without its debugger");
    blastem_.write(QByteArray::fromStdString(command + "\n"));
    return ReadToPrompt(milliseconds);
}

std::string BlastemSession::ReadToPrompt(int milliseconds) {
    // The prompt is a ">" that nothing but blanks follows; the terminal echoes the command
    // before the answer.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds);
    auto prompted = [&] {
        const size_t end = pending_.find_last_not_of("\r\n ");
        return end != std::string::npos && pending_[end] == '>';
    };
    while (!prompted()) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0 || blastem_.state() != QProcess::Running) {
            throw std::runtime_error("blastem's debugger did not answer; it printed: " + pending_);
        }
        if (blastem_.waitForReadyRead(static_cast<int>(std::min<int64_t>(left.count(), 500)))) {
            const QByteArray text = blastem_.readAll();
            for (char c : text) {
                if (c != '\r') pending_ += c;
            }
        }
    }
    std::string answer;
    answer.swap(pending_);
    return answer;
}

}  // namespace kestrane::e2e
