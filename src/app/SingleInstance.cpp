#include "app/SingleInstance.h"

#include <QDir>

#include "i18n/Texts.h"

#ifdef Q_OS_UNIX
#include <unistd.h>
#endif

namespace kestrane::app {

SingleInstance::SingleInstance(const QString& lockPath) : lock_(lockPath) {
    // Only a dead owner makes a lock stale: a copy may run for days.
    lock_.setStaleLockTime(0);
}

bool SingleInstance::Acquire() {
    if (lock_.isLocked()) return true;
    if (lock_.tryLock(0)) return true;
    return lock_.error() != QLockFile::LockFailedError;
}

QString SingleInstance::DefaultLockPath() {
    QString name = QString::fromUtf8(i18n::Text(i18n::TextId::ApplicationTitle, i18n::Language::English));
#ifdef Q_OS_UNIX
    name += QStringLiteral("-%1").arg(getuid());  // each user runs a copy of their own
#endif
    return QDir::temp().filePath(name + QStringLiteral(".lock"));
}

}  // namespace kestrane::app
