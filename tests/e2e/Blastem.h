#pragma once

#include <QImage>
#include <QProcess>
#include <filesystem>
#include <memory>
#include <string>

namespace kestrane::e2e {

struct BlastemOptions {
    // Starts paused in blastem's debugger (-d), driven through Debug().
    bool debugger = false;
    QStringList extraArguments;  // such as {"-r", "E"} for a PAL console
};

// blastem running a ROM in real time on its own Xvfb display, driven with xdotool.
// blastem runs under a pseudo-terminal (script): with no terminal it shows its vsync
// warning in a modal box and then ignores SIGTERM. Every process started here is ended
// by its id when the session ends.
class BlastemSession {
  public:
    // Why blastem cannot run here (a missing program or no X server), or empty.
    static std::string WhyUnavailable();

    // Throws std::runtime_error when the display or the emulator window does not come up.
    BlastemSession(const std::filesystem::path& rom, const std::filesystem::path& workDir,
                   const BlastemOptions& options = {});
    ~BlastemSession();
    BlastemSession(const BlastemSession&) = delete;
    BlastemSession& operator=(const BlastemSession&) = delete;

    // The active 320x224 area of blastem's internal frame (its screenshot key "p").
    // Null when no screenshot arrives.
    QImage Screenshot();
    // Takes screenshots until one equals `expected` or the time is up; returns the last.
    QImage WaitForScreen(const QImage& expected, int seconds);
    // Presses and releases START on pad 1 (the Return key).
    void PressStart(int holdMilliseconds);
    // The console's reset button: blastem's soft reset key, Tab.
    void PressReset();

    // Sends one command to the debugger and returns what it printed up to its next prompt;
    // "c" returns when a breakpoint is hit. Throws std::runtime_error when no prompt comes
    // within the time.
    std::string Debug(const std::string& command, int milliseconds = 20000);

  private:
    void Start(const std::filesystem::path& rom, const std::filesystem::path& workDir,
               const BlastemOptions& options);
    void Stop();
    std::string ReadToPrompt(int milliseconds);
    QImage TryScreenshot();
    bool Xdotool(const QStringList& arguments, QString* output = nullptr);
    void EndProcess(QProcess& process);

    std::filesystem::path home_;
    QString display_;
    QString window_;
    bool debugger_ = false;
    std::string pending_;  // debugger output not yet returned
    QProcess xvfb_;
    QProcess blastem_;
};

// Starts blastem on rom, up to three times within two minutes: on a loaded machine its
// display or window can be slow to come up. Throws std::runtime_error with the reason of
// every attempt when none succeeds, or at once when a program it needs is missing.
std::unique_ptr<BlastemSession> StartBlastem(const std::filesystem::path& rom,
                                             const std::filesystem::path& workDir,
                                             const BlastemOptions& options = {});

}  // namespace kestrane::e2e
