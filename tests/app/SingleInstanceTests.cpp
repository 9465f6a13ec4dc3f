// One copy at a time: the lock, a stale lock after a crash, and a real second start.
#include <gtest/gtest.h>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QSysInfo>
#include <QTemporaryDir>
#include <QThread>

#include "app/SingleInstance.h"

namespace kestrane::test {
namespace {

TEST(SingleInstance, SecondHolderIsRefusedUntilTheFirstLetsGo) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("Kestrane.lock"));
    auto first = std::make_unique<app::SingleInstance>(path);
    EXPECT_TRUE(first->Acquire());
    EXPECT_TRUE(first->Acquire());  // asking again keeps it
    app::SingleInstance second(path);
    EXPECT_FALSE(second.Acquire());
    first.reset();
    EXPECT_TRUE(second.Acquire());
}

TEST(SingleInstance, LockLeftByACrashedCopyIsTakenOver) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("Kestrane.lock"));
    // The lock of a process that no longer runs (a finished child's id).
    QProcess child;
    child.start(QStringLiteral("true"));
    ASSERT_TRUE(child.waitForFinished(5000));
    QFile lock(path);
    ASSERT_TRUE(lock.open(QIODevice::WriteOnly));
    lock.write(QByteArray::number(child.processId() > 0 ? child.processId() : 999999) + "\nkestrane\n" +
               QSysInfo::machineHostName().toUtf8() + "\n");
    lock.close();
    app::SingleInstance next(path);
    EXPECT_TRUE(next.Acquire());
}

TEST(SingleInstance, DefaultLockIsInTheTemporaryFolderNamedAfterTheTitle) {
    const QString path = app::SingleInstance::DefaultLockPath();
    EXPECT_TRUE(path.startsWith(QDir::tempPath()));
    EXPECT_TRUE(QFileInfo(path).fileName().startsWith(QStringLiteral("Kestrane")));
}

#ifdef KESTRANE_GUI_EXE
TEST(SingleInstance, SecondStartEndsSilentlyWithExitCodeZero) {
    QTemporaryDir dir;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    environment.insert(QStringLiteral("TMPDIR"), dir.path());  // a lock folder of this test's own
    QProcess first;
    first.setProcessEnvironment(environment);
    first.start(QStringLiteral(KESTRANE_GUI_EXE), {});
    ASSERT_TRUE(first.waitForStarted(5000));
    // Wait until the first copy holds its lock.
    QElapsedTimer timer;
    timer.start();
    bool locked = false;
    while (!locked && timer.elapsed() < 10000) {
        QThread::msleep(50);
        locked = !QDir(dir.path()).entryList({QStringLiteral("Kestrane*.lock")}, QDir::Files).isEmpty();
    }
    ASSERT_TRUE(locked);

    QProcess second;
    second.setProcessEnvironment(environment);
    second.start(QStringLiteral(KESTRANE_GUI_EXE), {});
    ASSERT_TRUE(second.waitForFinished(10000)) << "the second copy kept running";
    EXPECT_EQ(second.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(second.exitCode(), 0);
    EXPECT_EQ(second.readAllStandardOutput(), QByteArray());
    EXPECT_EQ(first.state(), QProcess::Running);

    // After the first copy is killed (as a crash would), its lock does not stop the next start.
    first.kill();
    first.waitForFinished(5000);
    QProcess third;
    third.setProcessEnvironment(environment);
    third.start(QStringLiteral(KESTRANE_GUI_EXE), {});
    ASSERT_TRUE(third.waitForStarted(5000));
    EXPECT_FALSE(third.waitForFinished(1500)) << "a stale lock stopped the start";
    third.kill();
    third.waitForFinished(5000);
}
#endif

}  // namespace
}  // namespace kestrane::test
