#pragma once

#include <QLockFile>
#include <QString>

namespace kestrane::app {

// Keeps a second copy of the program from starting: a lock file in the temporary
// folder, named after the application title "Kestrane" (and the user). A lock left by a
// copy that crashed names a process that no longer runs, and is taken over.
class SingleInstance {
  public:
    explicit SingleInstance(const QString& lockPath = DefaultLockPath());

    // True when this copy now holds the lock (or the lock cannot be judged, so the
    // program starts rather than refusing); false while another copy runs.
    bool Acquire();
    bool Held() const { return lock_.isLocked(); }

    static QString DefaultLockPath();

  private:
    QLockFile lock_;
};

}  // namespace kestrane::app
