// The windows look the same whatever colours the desktop's theme proposes:
// the main window, the Help dialog and the About box are rendered on the X
// server under the plain theme, KDE's Breeze Dark colour
// scheme (read by Qt's own KDE theme from kdeglobals) and GTK's Adwaita-dark
// (Qt's gtk3 theme, where it is installed), each in a program of its own
// started with that desktop's settings, and their pixels are compared. Each
// run also reports the window colour the theme proposed before the first
// window, so a dark theme that did not take is a failure, not a pass, and the
// face colour of a message box (whose text is in the desktop's font).
#include <gtest/gtest.h>

#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QLibraryInfo>
#include <QPalette>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>
#include <QWidget>

#include <string>

#include "afxwin.h"
#include "bridge.h"
#include "help_info_dlg.h"
#include "recorder_dlg.h"
#include "fake_capture.h"
#include "recorder_window.h"
#include "resource.h"

namespace {

// Where a rendering run writes its pictures; empty in the comparing run.
QString OutputFolder()
{
    return qEnvironmentVariable("QUORVEL_THEME_SHOTS");
}

QImage GrabWindow(HWND hwnd)
{
    return platform::widgetOf(hwnd)->grab().toImage().convertToFormat(QImage::Format_RGB32);
}

// Runs fn inside the loop of the modal window that the trigger opens, with
// that window's handle, and ends it afterwards.
void InModal(CWnd& owner, const std::function<void()>& trigger, const std::function<void(HWND)>& fn)
{
    QTimer::singleShot(0, [&] {
        HWND other = OtherTopLevel(owner.m_hWnd);
        if (other)
            fn(other);
        else if (QWidget* box = QApplication::activeModalWidget())
            box->close();
        if (other)
            ::EndDialog(other, IDCANCEL);
    });
    trigger();
}

// The share of pixels that differ between two pictures (1 when their sizes
// differ).
double Differing(const QImage& a, const QImage& b)
{
    if (a.size() != b.size() || a.isNull())
        return 1.0;
    qint64 differ = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x)
            differ += a.pixel(x, y) != b.pixel(x, y);
    return double(differ) / (qint64(a.width()) * a.height());
}

struct Theme {
    const char* name;
    QStringList env;
    bool dark;
};

// The rendering run, in the program that the test starts once per theme:
// writes the theme's proposed window colour and the windows' pictures into
// the output folder.
void RenderUnderTheDesktopsTheme(const QString& out)
{
    FakeCapture fake;
    {
        QFile proposed(out + "/proposed.txt");
        ASSERT_TRUE(proposed.open(QIODevice::WriteOnly));
        proposed.write(QByteArray::number(QApplication::palette().color(QPalette::Window).lightness()));
    }
    CRecorderDlg dlg;
    RunDialog(dlg, [&] {
        ASSERT_TRUE(GrabWindow(dlg.m_hWnd).save(out + "/main.png"));
        InModal(
            dlg, [&] { dlg.GetDlgItem(IDC_HELPBTN)->SendMessage(BM_CLICK, 0, 0); },
            [&](HWND help) { EXPECT_TRUE(GrabWindow(help).save(out + "/help.png")); });
        InModal(
            dlg, [&] { dlg.SendMessage(WM_SYSCOMMAND, IDM_ABOUT, 0); },
            [&](HWND about) { EXPECT_TRUE(GrabWindow(about).save(out + "/about.png")); });
        // A message box: its face, at a corner, away from the text and icon.
        QTimer::singleShot(0, [&] {
            QWidget* box = QApplication::activeModalWidget();
            ASSERT_NE(box, nullptr) << "no message box";
            QImage shot = box->grab().toImage();
            QFile face(out + "/message-box-face.txt");
            ASSERT_TRUE(face.open(QIODevice::WriteOnly));
            face.write(QColor(shot.pixel(2, 2)).name().toLatin1());
            box->close();
        });
        ::MessageBox(dlg.m_hWnd, "A message", "Quorvel Audio Recorder", MB_OK | MB_ICONEXCLAMATION);
    });
}

}  // namespace

TEST(ThemeColours, WindowsLookTheSameUnderEveryTheme)
{
    if (!OutputFolder().isEmpty()) {
        RenderUnderTheDesktopsTheme(OutputFolder());
        return;
    }
    QTemporaryDir work;
    ASSERT_TRUE(work.isValid());
    // KDE's Breeze Dark colours, as the desktop writes them.
    const QString kdeHome = work.path() + "/kde-home";
    QDir().mkpath(kdeHome + "/.config");
    {
        QFile globals(kdeHome + "/.config/kdeglobals");
        ASSERT_TRUE(globals.open(QIODevice::WriteOnly));
        globals.write("[General]\nColorScheme=BreezeDark\n\n"
                      "[Colors:Button]\nBackgroundNormal=49,54,59\nForegroundNormal=252,252,252\n\n"
                      "[Colors:Selection]\nBackgroundNormal=61,174,233\nForegroundNormal=252,252,252\n\n"
                      "[Colors:Tooltip]\nBackgroundNormal=49,54,59\nForegroundNormal=252,252,252\n\n"
                      "[Colors:View]\nBackgroundNormal=27,30,32\nForegroundNormal=252,252,252\n"
                      "ForegroundLink=29,153,243\n\n"
                      "[Colors:Window]\nBackgroundNormal=42,46,50\nForegroundNormal=252,252,252\n"
                      "ForegroundInactive=161,169,177\nForegroundLink=29,153,243\n");
    }
    std::vector<Theme> themes = {
        {"plain", {"XDG_CURRENT_DESKTOP=", "QT_QPA_PLATFORMTHEME="}, false},
        {"breeze-dark",
         {"XDG_CURRENT_DESKTOP=KDE", "KDE_SESSION_VERSION=5", "KDE_FULL_SESSION=true", "HOME=" + kdeHome,
          "XDG_CONFIG_HOME=" + kdeHome + "/.config", "QT_QPA_PLATFORMTHEME="},
         true},
    };
    const QString gtkTheme = QLibraryInfo::path(QLibraryInfo::PluginsPath) + "/platformthemes/libqgtk3.so";
    if (QFile::exists(gtkTheme)) {
        // GTK, which the theme starts, keeps allocations of its own to the
        // end: under the leak checker that run looks for no leaks.
        QString asan = qEnvironmentVariable("ASAN_OPTIONS");
        QStringList env = {"QT_QPA_PLATFORMTHEME=gtk3", "GTK_THEME=Adwaita:dark"};
        if (!asan.isEmpty())
            env << "ASAN_OPTIONS=" + asan + ":detect_leaks=0";
        themes.push_back({"adwaita-dark", env, true});
    } else
        std::printf("Qt's gtk3 theme is not installed: Adwaita-dark is not tried\n");

    for (const Theme& theme : themes) {
        SCOPED_TRACE(theme.name);
        const QString out = work.path() + "/" + theme.name;
        QDir().mkpath(out);
        QProcess run;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        for (const QString& entry : theme.env) {
            int eq = entry.indexOf('=');
            if (entry.mid(eq + 1).isEmpty())
                env.remove(entry.left(eq));
            else
                env.insert(entry.left(eq), entry.mid(eq + 1));
        }
        env.insert("QUORVEL_THEME_SHOTS", out);
        run.setProcessEnvironment(env);
        run.setProcessChannelMode(QProcess::MergedChannels);
        run.start(QCoreApplication::applicationFilePath(),
                  {"--gtest_filter=ThemeColours.WindowsLookTheSameUnderEveryTheme"});
        ASSERT_TRUE(run.waitForFinished(60000));
        ASSERT_EQ(run.exitCode(), 0) << run.readAll().toStdString();
        QFile proposed(out + "/proposed.txt");
        ASSERT_TRUE(proposed.open(QIODevice::ReadOnly));
        int lightness = proposed.readAll().toInt();
        if (theme.dark) {
            EXPECT_LT(lightness, 100) << "the desktop's dark colours did not reach the program";
        }
    }
    for (const Theme& theme : themes) {
        SCOPED_TRACE(theme.name);
        QFile face(work.path() + "/" + theme.name + "/message-box-face.txt");
        ASSERT_TRUE(face.open(QIODevice::ReadOnly));
        EXPECT_EQ(face.readAll().toStdString(), QColor(240, 240, 240).name().toStdString());
    }
    for (const char* window : {"main.png", "help.png", "about.png"}) {
        SCOPED_TRACE(window);
        QImage plain(work.path() + "/plain/" + window);
        ASSERT_FALSE(plain.isNull());
        for (size_t i = 1; i < themes.size(); ++i) {
            SCOPED_TRACE(themes[i].name);
            QImage other(work.path() + "/" + themes[i].name + "/" + window);
            double share = Differing(plain, other);
            EXPECT_LE(share, 0.005) << share * 100 << " % of the pixels differ";
            if (share > 0.005 && !qEnvironmentVariableIsEmpty("QUORVEL_KEEP_SHOTS"))
                other.save(qEnvironmentVariable("QUORVEL_KEEP_SHOTS") + "/" + themes[i].name + "-" + window);
        }
    }
}
