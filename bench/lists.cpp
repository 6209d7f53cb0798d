// Benchmark of the live device lists (a program, not a test; it prints
// figures): the main window, run in this process with the real capture
// control, while a device is plugged in and out of the sound server K times
// (a null sink loaded and unloaded with pactl). For each change: the time
// from the server's reply to pactl (by then the server has sent its event)
// to the Audio Device box showing the change, and the same from the command's
// start; the median and the largest of each. Once with changes half a second
// apart (each one alone), once with each change right after the last showed
// (where the least time between two refills of a burst shows).
//
//   bench_lists [--runs K]
//
// Needs a running sound server (as scripts/test.sh starts one) and pactl. Runs
// on Qt's offscreen platform unless QT_QPA_PLATFORM says otherwise.
#include <QApplication>
#include <QTimer>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

#include "afxwin.h"
#include "afxdisp.h"
#include "capture_control.h"
#include "recorder_dlg.h"

using Clock = std::chrono::steady_clock;

namespace {

class CBenchApp : public CWinApp {
public:
    CBenchApp() : CWinApp("bench_lists") {}
};
CBenchApp theBenchApp;

bool Listed(CComboBox& box, const char* name)
{
    for (int i = 0; i < box.GetCount(); i++) {
        CString text;
        box.GetLBText(i, text);
        if (text == name)
            return true;
    }
    return false;
}

std::string Shell(const std::string& command)
{
    std::string out;
    if (FILE* p = popen(command.c_str(), "r")) {
        char buf[256];
        while (fgets(buf, sizeof buf, p))
            out += buf;
        pclose(p);
    }
    while (!out.empty() && (out.back() == '\n' || out.back() == ' '))
        out.pop_back();
    return out;
}

double Ms(Clock::duration d)
{
    return std::chrono::duration<double, std::milli>(d).count();
}

struct Figures {
    std::vector<double> fromReply, fromCommand;
    void print(const char* what)
    {
        if (fromReply.empty()) {
            printf("%s: no figures\n", what);
            return;
        }
        std::sort(fromReply.begin(), fromReply.end());
        std::sort(fromCommand.begin(), fromCommand.end());
        printf("%s, %zu times: from the server's reply median %.1f ms, largest %.1f ms; from the command median "
               "%.1f ms, largest %.1f ms\n",
               what, fromReply.size(), fromReply[fromReply.size() / 2], fromReply.back(),
               fromCommand[fromCommand.size() / 2], fromCommand.back());
    }
};

}  // namespace

int main(int argc, char** argv)
{
    int runs = 20;
    for (int i = 1; i + 1 < argc; i++)
        if (strcmp(argv[i], "--runs") == 0)
            runs = std::max(1, atoi(argv[++i]));
    if (!getenv("QT_QPA_PLATFORM"))
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
    QApplication app(argc, argv);
    if (Shell("pactl info >/dev/null 2>&1 && echo up") != "up") {
        fprintf(stderr, "bench_lists: no sound server answers (pactl info)\n");
        return 1;
    }

    quorvel::control::RegisterCaptureControl();
    AfxEnableControlContainer();
    CRecorderDlg dlg;
    AfxGetApp()->m_pMainWnd = &dlg;
    Figures plugged, unplugged, pluggedSoon, unpluggedSoon;
    std::string sink = "bench_lists_" + std::to_string(getpid());
    std::string shown = "Monitor of " + sink;

    // One change: the command on a thread of its own, the window's thread
    // running meanwhile until the box shows the outcome.
    auto change = [&](const std::string& command, bool appears, Figures& figures, std::string* output) {
        std::atomic<bool> replied{false};
        Clock::time_point began = Clock::now(), reply;
        std::thread t([&] {
            std::string out = Shell(command);
            reply = Clock::now();
            if (output)
                *output = out;
            replied = true;
        });
        Clock::time_point until = began + std::chrono::seconds(10);
        while (Listed(dlg.m_cbDevice, shown.c_str()) != appears && Clock::now() < until)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
        Clock::time_point seen = Clock::now();
        t.join();
        if (seen >= until) {
            printf("the change did not show within 10 s\n");
            return;
        }
        figures.fromCommand.push_back(Ms(seen - began));
        figures.fromReply.push_back(Ms(seen - reply));
    };

    auto pause = [](double seconds) {
        auto until = Clock::now() + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(seconds));
        while (Clock::now() < until)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    };
    QTimer::singleShot(500, [&] {
        for (double gap : {0.5, 0.0}) {
            for (int i = 0; i < runs; i++) {
                std::string module;
                pause(gap);
                change("pactl load-module module-null-sink sink_name=" + sink +
                           " sink_properties=device.description=" + sink,
                       true, gap > 0 ? plugged : pluggedSoon, &module);
                pause(gap);
                change("pactl unload-module " + module, false, gap > 0 ? unplugged : unpluggedSoon, nullptr);
            }
        }
        plugged.print("a device plugged in shows in the list");
        unplugged.print("a device unplugged leaves the list");
        pluggedSoon.print("plugged in right after the last change showed");
        unpluggedSoon.print("unplugged right after the last change showed");
        fflush(stdout);
        dlg.EndDialog(IDOK);
    });
    dlg.DoModal();
    AfxGetApp()->m_pMainWnd = NULL;
    return 0;
}
