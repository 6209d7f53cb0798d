/*
 * Runs a shell script on a temporary folder, puts the NAME=value lines it prints into this
 * process's environment, and restores the old values on destruction. Handler calls come back as
 * files in the folder's "calls" subfolder, which is read afresh at each poll. ok() turns true only
 * once every printed line has been applied, so check it before relying on the calls.
 */
#include "test_desktop.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QThread>

#ifndef QUORVEL_SOURCE_DIR
#error "QUORVEL_SOURCE_DIR names the source tree"
#endif

TestDesktop::TestDesktop(const char* mode)
{
    if (!m_dir.isValid())
        return;
    QProcess script;
    script.start(QStringLiteral("bash"), {QStringLiteral(QUORVEL_SOURCE_DIR "/tests/common/test_desktop.sh"),
                                          m_dir.path(), QString::fromLatin1(mode)});
    if (!script.waitForFinished(10000) || script.exitCode() != 0)
        return;
    const QList<QByteArray> lines = script.readAllStandardOutput().trimmed().split('\n');
    for (const QByteArray& line : lines) {
        int eq = line.indexOf('=');
        // Refuses a line without '=' (-1) or with an empty name (0); variables set by earlier
        // lines are already in m_saved, so the destructor still restores them.
        if (eq <= 0)
            return;
        QByteArray name = line.left(eq);
        // A single NUL byte marks a variable that was unset, which keeps it apart from one set to
        // an empty value; no real value can contain a NUL.
        m_saved.emplace_back(name, qEnvironmentVariableIsSet(name.constData()) ? qgetenv(name.constData())
                                                                               : QByteArray("\0", 1));
        qputenv(name.constData(), line.mid(eq + 1));
    }
    m_ok = true;
}

TestDesktop::~TestDesktop()
{
    for (const auto& [name, value] : m_saved) {
        if (value == QByteArray("\0", 1))
            qunsetenv(name.constData());
        else
            qputenv(name.constData(), value);
    }
}

std::vector<TestDesktop::Call> TestDesktop::Calls() const
{
    std::vector<Call> calls;
    QDir dir(m_dir.filePath(QStringLiteral("calls")));
    // Calls come out oldest first only as far as the file names sort in that order.
    const QStringList names = dir.entryList(QDir::Files, QDir::Name);
    for (const QString& name : names) {
        if (name.endsWith(QStringLiteral(".part")))
            continue;
        QFile f(dir.filePath(name));
        if (!f.open(QIODevice::ReadOnly))
            continue;
        // "mail\0a\0" splits into "mail", "a" and an empty tail; an empty file gives just the
        // tail, so nothing is left and it is skipped.
        QList<QByteArray> fields = f.readAll().split('\0');
        fields.removeLast();  // after the last NUL
        if (fields.isEmpty())
            continue;
        Call call;
        call.handler = fields.takeFirst().toStdString();
        for (const QByteArray& a : fields)
            call.args.push_back(a.toStdString());
        calls.push_back(call);
    }
    return calls;
}

std::vector<TestDesktop::Call> TestDesktop::WaitForCalls(size_t count, int timeoutMs) const
{
    QElapsedTimer clock;
    clock.start();
    std::vector<Call> calls = Calls();
    // On timeout the result may hold fewer than count calls, so the caller has to check its size.
    while (calls.size() < count && clock.elapsed() < timeoutMs) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QThread::msleep(20);
        calls = Calls();
    }
    return calls;
}

std::vector<TestDesktop::Call> TestDesktop::CallsAfterAWhile(int waitMs) const
{
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < waitMs) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QThread::msleep(20);
    }
    return Calls();
}
