// What bench_window's parts share: the programs it starts and watches on its
// own X connection, clicks on their windows, and waiting with the event loop
// running.
#pragma once

#include <QProcess>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <vector>

namespace benchwin {

// A program of the comparison, and the name of the window it shows.
struct Program {
    QString label;
    QString path;
    QString window;
    QStringList args = {};
};

struct Launched {
    double ms = -1;
    QProcess* process = nullptr;
    WId window = 0;
};

// Starts the program (in this process's environment, HOME set to `home`)
// and waits for its window to be mapped and painted; ms stays -1 when it
// was not. finish() ends it.
Launched launch(const Program& program, const QString& home);
void finish(Launched& l);

// Runs a command and returns what it printed (5 s at most).
QString run(const QString& program, const QStringList& args);
// Clicks a point of the recorder's window given in dialog units (the window
// is 293 x 168).
void clickDialogUnits(WId window, double x, double y);
// Waits, handling this process's events meanwhile.
void sleepWithEvents(int ms);
bool onPath(const QString& program);
// a / b, or -1 when either is missing.
double ratio(double a, double b);

// CPU and wake-ups while recording (recording_cost.cpp): the recorder, and
// beside it parecord and ffmpeg -f pulse, each on a sound server of the
// benchmark's own, alone on its source ("alone") or with the tests' 20 ms
// reader beside it ("fixture").
void cpuPart(const Program& recorder, const Program& floor, int seconds, const QString& home,
             const QStringList& sources);

}  // namespace benchwin
