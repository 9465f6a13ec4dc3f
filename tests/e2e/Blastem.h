#pragma once

#include <QImage>
#include <QProcess>
#include <filesystem>
#include <memory>
#include <string>

namespace kestrane::e2e {

// blastem running a ROM in real time on its own Xvfb display, driven with xdotool.
// blastem runs under a pseudo-terminal (script): with no terminal it shows its vsync
// warning in a modal box and then ignores SIGTERM. Every process started here is ended
// by its id when the session ends.
class BlastemSession {
  public:
    // Why blastem cannot run here (a missing program or no X server), or empty.
    static std::string WhyUnavailable();

    // Throws std::runtime_error when the display or the emulator window does not come up.
    BlastemSession(const std::filesystem::path& rom, const std::filesystem::path& workDir);
    ~BlastemSession();
    BlastemSession(const BlastemSession&) = delete;
    BlastemSession& operator=(const BlastemSession&) = delete;

    // The active 320x224 area of blastem's internal frame (its screenshot key "p").
    // Null when no screenshot arrives.
    QImage Screenshot();
    // Presses and releases START on pad 1 (the Return key).
    void PressStart(int holdMilliseconds);

  private:
    QImage TryScreenshot();
    bool Xdotool(const QStringList& arguments, QString* output = nullptr);
    void EndProcess(QProcess& process);

    std::filesystem::path home_;
    QString display_;
    QString window_;
    QProcess xvfb_;
    QProcess blastem_;
};

}  // namespace kestrane::e2e
