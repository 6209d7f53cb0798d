// bench_window's cpu part: what recording costs the recorder and the sound
// server, beside parecord and the ffmpeg command line, measured the way a
// desktop records.
//
// Each source setting gets a sound server of the benchmark's own (a null
// sink with a 440 Hz tone playing into it, whose monitor is the default
// source), so that its figures are the recording's and nothing else's:
//
//   alone    the program is the only reader of its source, as on a desktop
//   fixture  the tests' reader (parec at 20 ms) is kept on the source too,
//            as scripts/services.sh does, so the server works at its pace
//            whatever the program asks
//
// For each program, over the same span: CPU (% of one core, from the
// scheduler's count of each thread's run time) and wake-ups per second (the
// times each thread was put on a processor, /proc/PID/task/*/schedstat), of
// the program, of its threads that woke most, and of the sound server.
#include "window_programs.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcessEnvironment>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <map>

namespace benchwin {

namespace {

struct ThreadStat {
    QString name;
    double runNs = 0;
    double slices = 0;
};

std::map<qint64, ThreadStat> threadsOf(qint64 pid)
{
    std::map<qint64, ThreadStat> r;
    QDir tasks(QString("/proc/%1/task").arg(pid));
    for (const QString& tid : tasks.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        QFile sched(tasks.filePath(tid + "/schedstat"));
        QFile comm(tasks.filePath(tid + "/comm"));
        if (!sched.open(QIODevice::ReadOnly))
            continue;
        QList<QByteArray> fields = sched.readAll().trimmed().split(' ');
        if (fields.size() < 3)
            continue;
        ThreadStat s;
        s.runNs = fields[0].toDouble();
        s.slices = fields[2].toDouble();
        if (comm.open(QIODevice::ReadOnly))
            s.name = QString::fromUtf8(comm.readAll().trimmed());
        r[tid.toLongLong()] = s;
    }
    return r;
}

// A process's cost over a span: all its threads, its first thread, and the
// threads that woke most.
struct Cost {
    double cpu = -1;
    double wakes = -1;
    double mainCpu = -1;
    double mainWakes = -1;
    QString busiest;
};

Cost costOf(qint64 pid, const std::map<qint64, ThreadStat>& a, const std::map<qint64, ThreadStat>& b, double wallNs)
{
    Cost c;
    if (b.empty())
        return c;
    c.cpu = c.wakes = 0;
    struct Named {
        QString name;
        double wakes;
    };
    std::vector<Named> threads;
    for (const auto& [tid, after] : b) {
        auto it = a.find(tid);
        double run = after.runNs - (it == a.end() ? 0 : it->second.runNs);
        double wakes = (after.slices - (it == a.end() ? 0 : it->second.slices)) * 1e9 / wallNs;
        c.cpu += 100.0 * run / wallNs;
        c.wakes += wakes;
        if (tid == pid) {
            c.mainCpu = 100.0 * run / wallNs;
            c.mainWakes = wakes;
        }
        threads.push_back({after.name, wakes});
    }
    std::sort(threads.begin(), threads.end(), [](const Named& x, const Named& y) { return x.wakes > y.wakes; });
    for (size_t i = 0; i < threads.size() && i < 4 && threads[i].wakes >= 0.5; i++)
        c.busiest += QString("%1%2 %3").arg(i ? ", " : "", threads[i].name).arg(threads[i].wakes, 0, 'f', 1);
    return c;
}

struct SpanCost {
    Cost program;
    Cost server;
};

SpanCost measure(qint64 pid, qint64 serverPid, int seconds)
{
    auto a = threadsOf(pid);
    auto sa = threadsOf(serverPid);
    QElapsedTimer t;
    t.start();
    sleepWithEvents(seconds * 1000);
    auto b = threadsOf(pid);
    auto sb = threadsOf(serverPid);
    double wallNs = double(t.nsecsElapsed());
    return {costOf(pid, a, b, wallNs), costOf(serverPid, sa, sb, wallNs)};
}

// Runs a command, its output dropped; whether it succeeded.
bool quiet(const QStringList& command)
{
    QProcess p;
    p.setStandardOutputFile(QProcess::nullDevice());
    p.setStandardErrorFile(QProcess::nullDevice());
    p.start(command.first(), command.mid(1));
    return p.waitForFinished(5000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
}

// A sound server of the benchmark's own, found through PULSE_SERVER by the
// programs this process starts while it runs.
class BenchServer {
public:
    bool start(bool fixtureReader)
    {
        if (!dir_.isValid() || !onPath("pulseaudio"))
            return false;
        QString runtime = dir_.path() + "/runtime";
        QDir().mkpath(runtime + "/pulse");
        QFile::setPermissions(runtime, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        socket_ = dir_.path() + "/native";
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("XDG_RUNTIME_DIR", runtime);
        env.insert("PULSE_RUNTIME_PATH", runtime + "/pulse");
        env.remove("PULSE_SERVER");
        server_.setProcessEnvironment(env);
        server_.setProcessChannelMode(QProcess::MergedChannels);
        server_.setStandardOutputFile(dir_.path() + "/server.log");
        server_.start("pulseaudio",
                      {"-n", "--daemonize=no", "--exit-idle-time=-1", "--use-pid-file=no", "--disallow-exit",
                       "--load=module-native-protocol-unix socket=" + socket_ + " auth-anonymous=1",
                       "--load=module-null-sink sink_name=bench_null "
                       "sink_properties=device.description=Bench_Output",
                       "--load=module-sine sink=bench_null frequency=440"});
        if (!server_.waitForStarted(5000))
            return false;
        savedServer_ = qgetenv("PULSE_SERVER");
        qputenv("PULSE_SERVER", ("unix:" + socket_).toUtf8());
        bool up = false;
        for (int i = 0; i < 100 && !up; i++) {
            up = QFileInfo::exists(socket_) && quiet({"pactl", "info"});
            if (!up)
                sleepWithEvents(100);
        }
        if (!up || !quiet({"pactl", "set-default-source", "bench_null.monitor"}))
            return false;
        if (fixtureReader) {
            fixture_.setStandardOutputFile(QProcess::nullDevice());
            fixture_.start("parec", {"-d", "bench_null.monitor", "--latency-msec=20"});
            if (!fixture_.waitForStarted(5000))
                return false;
        }
        sleepWithEvents(2000);  // the sink settles at the latency asked for
        return true;
    }
    ~BenchServer()
    {
        for (QProcess* p : {&fixture_, &server_}) {
            if (p->state() == QProcess::NotRunning)
                continue;
            p->terminate();
            if (!p->waitForFinished(5000)) {
                p->kill();
                p->waitForFinished(3000);
            }
        }
        if (savedServer_.isNull())
            qunsetenv("PULSE_SERVER");
        else
            qputenv("PULSE_SERVER", savedServer_);
    }
    qint64 pid() const { return server_.processId(); }

private:
    QTemporaryDir dir_;
    QString socket_;
    QProcess server_;
    QProcess fixture_;
    QByteArray savedServer_;
};

struct Case {
    QString label;
    double radioY = 0;         // the recorder's output type, or
    QStringList command = {};  // the command line that records instead
    bool minimized = false;    // the recorder's window minimized meanwhile
};

SpanCost runCase(const Case& c, const Program& recorder, qint64 serverPid, int seconds, const QString& home)
{
    SpanCost cost;
    if (!c.command.isEmpty()) {
        if (!onPath(c.command.first()))
            return cost;
        QProcess p;
        p.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        p.start(c.command.first(), c.command.mid(1));
        if (!p.waitForStarted(5000))
            return cost;
        sleepWithEvents(2000);  // settled, as the recorder is
        cost = measure(p.processId(), serverPid, seconds);
        p.terminate();
        if (!p.waitForFinished(5000)) {
            p.kill();
            p.waitForFinished(3000);
        }
        return cost;
    }
    Launched a = launch(recorder, home);
    if (a.ms >= 0) {
        clickDialogUnits(a.window, 24, c.radioY);
        clickDialogUnits(a.window, 74, 147);  // Start Recording
        // Minimized as a window manager does it: the window asks (its
        // minimize button), the manager unmaps it. The benchmark's X server
        // has no window manager, so the benchmark unmaps it.
        if (c.minimized) {
            clickDialogUnits(a.window, 274.5, 6);
            run("xdotool", {"windowunmap", QString::number(a.window)});
        }
        sleepWithEvents(2000);
        cost = measure(a.process->processId(), serverPid, seconds);
        if (c.minimized)
            run("xdotool", {"windowmap", "--sync", QString::number(a.window)});
        clickDialogUnits(a.window, 148, 147);
    }
    finish(a);
    return cost;
}

// A figure in a column of that width, "-" when it is missing.
QString figure(double v, int width, int decimals)
{
    return (v < 0 ? QString("-") : QString::number(v, 'f', decimals)).rightJustified(width);
}

void printRow(const QString& label, const SpanCost& s)
{
    const Cost& p = s.program;
    const Cost& v = s.server;
    double together = p.wakes >= 0 && v.wakes >= 0 ? p.wakes + v.wakes : -1;
    printf("  %-34s %s %s | %s %s | %s | %s %s | %s\n", qPrintable(label), qPrintable(figure(p.cpu, 6, 2)),
           qPrintable(figure(p.wakes, 7, 1)), qPrintable(figure(v.cpu, 6, 2)), qPrintable(figure(v.wakes, 7, 1)),
           qPrintable(figure(together, 7, 1)), qPrintable(figure(p.mainCpu, 7, 2)),
           qPrintable(figure(p.mainWakes, 6, 1)),
           qPrintable(p.busiest + (v.busiest.isEmpty() ? "" : "; server: " + v.busiest)));
    fflush(stdout);
}

double wakesWithServer(const SpanCost& s)
{
    return s.program.wakes >= 0 && s.server.wakes >= 0 ? s.program.wakes + s.server.wakes : -1;
}

}  // namespace

void cpuPart(const Program& recorder, const Program& floor, int seconds, const QString& home,
             const QStringList& sources)
{
    const QString out = home + "/cpu-other";
    const QStringList wav = {"--rate=44100", "--channels=2", "--format=s16le", "--file-format=wav"};
    const std::vector<Case> cases = {
        {"recorder WAV 16-bit stereo 44100", 68.5},
        {"recorder WAV, window minimized", 68.5, {}, true},
        {"parecord --latency-msec=100, WAV", 0,
         QStringList{"parecord", "--latency-msec=100"} + wav + QStringList{out + "-100.wav"}},
        {"parecord, WAV", 0, QStringList{"parecord"} + wav + QStringList{out + ".wav"}},
        {"recorder WMA 192 kbit/s 48000", 90},
        {"ffmpeg -f pulse, wmav2",
         0,
         {"ffmpeg", "-nostdin", "-v", "error", "-f", "pulse", "-i", "default", "-ar", "48000", "-ac", "2", "-c:a",
          "wmav2", "-b:a", "192k", "-y", out + ".wma"}},
        {"recorder MP3 224 kbit/s 44100", 111},
        {"ffmpeg -f pulse, libmp3lame",
         0,
         {"ffmpeg", "-nostdin", "-v", "error", "-f", "pulse", "-i", "default", "-ar", "44100", "-ac", "2", "-c:a",
          "libmp3lame", "-b:a", "224k", "-y", out + ".mp3"}},
    };
    for (const QString& source : sources) {
        bool fixture = source == "fixture";
        BenchServer server;
        if (!server.start(fixture)) {
            printf("cpu: the benchmark's own sound server did not start (pulseaudio, pactl and parec are needed)\n");
            return;
        }
        printf("recording from the default source, %s, %d s each; CPU in %% of one core, wake-ups per second:\n",
               fixture ? "the tests' 20 ms reader on it too" : "each program alone on it, as on a desktop", seconds);
        printf("  %-34s %6s %7s | %6s %7s | %7s | %6s %6s | %s\n", "program", "CPU", "wakes", "server", "wakes", "both",
               "thread1", "wakes", "threads that woke most (wakes/s)");
        SpanCost idle;
        {
            auto a = threadsOf(server.pid());
            QElapsedTimer t;
            t.start();
            sleepWithEvents(seconds * 1000 / 2);
            idle.server = costOf(server.pid(), a, threadsOf(server.pid()), double(t.nsecsElapsed()));
        }
        printRow(fixture ? "(server and reader, nothing else)" : "(server, no reader)", idle);
        std::vector<SpanCost> costs;
        for (const Case& c : cases) {
            costs.push_back(runCase(c, recorder, server.pid(), seconds, home));
            printRow(c.label, costs.back());
        }
        if (!fixture) {
            double shown = ratio(wakesWithServer(costs[0]), wakesWithServer(costs[2]));
            double minimized = ratio(wakesWithServer(costs[1]), wakesWithServer(costs[2]));
            printf("  recorder+server wake-ups / parecord --latency-msec=100+server: shown %.2f (goal <= 2.00), "
                   "minimized %.2f (goal <= 1.25)\n",
                   shown, minimized);
            printf("  CPU: recorder WAV / parecord --latency-msec=100 %.2f (goal <= 3.00); recorder / ffmpeg: "
                   "WMA %.2f, MP3 %.2f (goal <= 1.00)\n",
                   ratio(costs[0].program.cpu, costs[2].program.cpu), ratio(costs[4].program.cpu, costs[5].program.cpu),
                   ratio(costs[6].program.cpu, costs[7].program.cpu));
        }
        fflush(stdout);
    }
    // The floor dialog with a 10 ms timer that sets its label: what a
    // ticking window costs on this stack.
    Program ticking = floor;
    ticking.args = {"--timer"};
    Launched f = launch(ticking, home);
    SpanCost floorCost;
    if (f.ms >= 0) {
        sleepWithEvents(2000);
        floorCost = measure(f.process->processId(), 0, seconds);
    }
    finish(f);
    printRow("floor dialog, 10 ms Qt timer", floorCost);
}

}  // namespace benchwin
