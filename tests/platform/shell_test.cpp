// Paths, command lines, the shell's open, process start and the registry
// view, with the hooks standing in for the desktop.
#include "winres.h"
#include "winshell.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <cstring>

#include <gtest/gtest.h>

namespace {

// Restores the real handlers whatever a test did.
struct Hooks {
    std::vector<std::string> opened;
    std::vector<std::vector<std::string>> started;
    Hooks()
    {
        platform::setShellOpenHandler([this](const std::string& url) {
            opened.push_back(url);
            return true;
        });
        platform::setProcessStartHandler([this](const std::string& program, const std::vector<std::string>& args) {
            std::vector<std::string> call{program};
            call.insert(call.end(), args.begin(), args.end());
            started.push_back(call);
            return true;
        });
    }
    ~Hooks()
    {
        platform::setShellOpenHandler(nullptr);
        platform::setProcessStartHandler(nullptr);
        platform::setDefaultAppQuery(nullptr);
    }
};

INT_PTR code(HINSTANCE h) { return reinterpret_cast<INT_PTR>(h); }

}  // namespace

TEST(ShellPaths, DrivePathsMapToTheHomeFolder)
{
    std::string home = QDir::homePath().toStdString();
    std::string cwd = QDir::currentPath().toStdString();
    struct Case {
        std::string in, out;
    } cases[] = {
        {"c:\\test1.wav", home + "/test1.wav"},
        {"C:\\Music\\Take 2.mp3", home + "/Music/Take 2.mp3"},
        {"C:/x/y.wma", home + "/x/y.wma"},
        {"c:test1.wav", home + "/test1.wav"},
        {"\\notes\\a.txt", home + "/notes/a.txt"},
        {"help.htm", cwd + "/help.htm"},
        {"docs\\help.htm", cwd + "/docs/help.htm"},
        {".\\a\\..\\b.txt", cwd + "/b.txt"},
        {"/tmp/native.wav", "/tmp/native.wav"},
        {"d:\\other.wav", ""},
        {"", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(platform::nativePath(c.in), c.out) << c.in;
}

TEST(ShellPaths, CommandLinesSplitByTheRuntimeRules)
{
    using Args = std::vector<std::string>;
    struct Case {
        const char* line;
        Args args;
    } cases[] = {
        {"prog a b", {"prog", "a", "b"}},
        {"  prog   a\tb  ", {"prog", "a", "b"}},
        {"\"C:\\Program Files\\App\\app.exe\"  http://x/", {"C:\\Program Files\\App\\app.exe", "http://x/"}},
        {"prog \"a b\" c", {"prog", "a b", "c"}},
        {"prog a\"b c\"d", {"prog", "ab cd"}},
        {"prog \\\"x", {"prog", "\"x"}},
        {"prog \\\\\"x y\"", {"prog", "\\x y"}},
        {"prog \\\\\\\"x", {"prog", "\\\"x"}},
        {"prog a\\\\b", {"prog", "a\\\\b"}},
        {"prog \"a\"\"b\"", {"prog", "a\"b"}},
        {"prog \"\"", {"prog", ""}},
        {"c:\\dir\\p.exe x", {"c:\\dir\\p.exe", "x"}},
        {"", {}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(platform::splitCommandLine(c.line), c.args) << c.line;
}

TEST(ShellExec, WinExecStartsProgramsWithSplitArguments)
{
    Hooks hooks;
    EXPECT_GT(WinExec("sh -c \"exit 0\" \"two words\"", 5), 31u);
    ASSERT_EQ(hooks.started.size(), 1u);
    EXPECT_EQ(hooks.started[0][0].front(), '/') << "found on the search path";
    EXPECT_EQ(hooks.started[0], (std::vector<std::string>{hooks.started[0][0], "-c", "exit 0", "two words"}));

    EXPECT_EQ(WinExec("/no/such/program --flag", 5), UINT(ERROR_FILE_NOT_FOUND));
    EXPECT_EQ(WinExec("quorvel-no-such-program", 5), UINT(ERROR_FILE_NOT_FOUND));
    QTemporaryDir dir;
    QFile data(dir.filePath(QStringLiteral("data.txt")));
    ASSERT_TRUE(data.open(QIODevice::WriteOnly));
    data.setPermissions(QFile::ReadOwner | QFile::WriteOwner);
    data.close();
    EXPECT_EQ(WinExec(data.fileName().toUtf8().constData(), 5), 11u) << "not a program";
    EXPECT_EQ(WinExec("", 5), 0u);
    EXPECT_EQ(hooks.started.size(), 1u) << "nothing else was started";
}

TEST(ShellExec, ShellExecuteOpensUrlsAndExistingFilesOnly)
{
    Hooks hooks;
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    QString saved = QDir::currentPath();
    QDir::setCurrent(dir.path());
    QFile help(dir.filePath(QStringLiteral("help.htm")));
    ASSERT_TRUE(help.open(QIODevice::WriteOnly));
    help.close();

    EXPECT_GT(code(ShellExecute(nullptr, "open", "help.htm", nullptr, nullptr, 5)), 32);
    EXPECT_GT(code(ShellExecute(nullptr, "open", "mailto:support@example.org", nullptr, nullptr, 5)), 32);
    EXPECT_GT(code(ShellExecute(nullptr, nullptr, "https://www.example.org/", nullptr, nullptr, 5)), 32);
    ASSERT_EQ(hooks.opened.size(), 3u);
    EXPECT_EQ(hooks.opened[0], "file://" + QDir(dir.path()).canonicalPath().toStdString() + "/help.htm");
    EXPECT_EQ(hooks.opened[1], "mailto:support@example.org");
    EXPECT_EQ(hooks.opened[2], "https://www.example.org/");

    SetLastError(0);
    EXPECT_EQ(code(ShellExecute(nullptr, "open", "missing.htm", nullptr, nullptr, 5)), SE_ERR_FNF);
    EXPECT_EQ(GetLastError(), DWORD(ERROR_FILE_NOT_FOUND));
    EXPECT_EQ(code(ShellExecute(nullptr, "open", "no-dir\\missing.htm", nullptr, nullptr, 5)), SE_ERR_PNF);
    EXPECT_LE(code(ShellExecute(nullptr, "print", "help.htm", nullptr, nullptr, 5)), 32);
    EXPECT_EQ(hooks.opened.size(), 3u) << "failures open nothing";

    // A relative name resolves against the directory given.
    QDir::setCurrent(saved);
    EXPECT_GT(code(ShellExecute(nullptr, "open", "help.htm", nullptr, dir.path().toUtf8().constData(), 5)), 32);
    EXPECT_EQ(code(ShellExecute(nullptr, "open", "help.htm", nullptr, nullptr, 5)), SE_ERR_FNF)
        << "not found beside the program when the current directory differs";

    platform::setShellOpenHandler([](const std::string&) { return false; });
    EXPECT_EQ(code(ShellExecute(nullptr, "open", "mailto:x@y", nullptr, nullptr, 5)), SE_ERR_NOASSOC);
}

TEST(ShellRegistry, HtmlClassAndOpenCommandComeFromTheDefaultApp)
{
    Hooks hooks;
    std::vector<std::string> asked;
    platform::setDefaultAppQuery([&](const std::string& mime) {
        asked.push_back(mime);
        return std::string("/opt/browser/bin/browse --new-window %u");
    });

    HKEY key = nullptr;
    ASSERT_EQ(RegOpenKeyEx(HKEY_CLASSES_ROOT, ".htm", 0, KEY_QUERY_VALUE, &key), ERROR_SUCCESS);
    char value[260];
    LONG size = sizeof value;
    ASSERT_EQ(RegQueryValue(key, nullptr, value, &size), ERROR_SUCCESS);
    EXPECT_STREQ(value, "htmlfile");
    EXPECT_EQ(size, 9);
    EXPECT_EQ(RegCloseKey(key), ERROR_SUCCESS);
    EXPECT_EQ(RegCloseKey(key), ERROR_INVALID_HANDLE);

    std::string sub = std::string(value) + "\\shell\\open\\command";
    ASSERT_EQ(RegOpenKeyEx(HKEY_CLASSES_ROOT, sub.c_str(), 0, KEY_QUERY_VALUE, &key), ERROR_SUCCESS);
    size = sizeof value;
    ASSERT_EQ(RegQueryValue(key, nullptr, value, &size), ERROR_SUCCESS);
    EXPECT_STREQ(value, "/opt/browser/bin/browse --new-window \"%1\"");
    char small[8];
    size = sizeof small;
    EXPECT_EQ(RegQueryValue(key, nullptr, small, &size), ERROR_MORE_DATA);
    EXPECT_EQ(size, LONG(std::strlen(value) + 1));
    DWORD type = 0, cb = sizeof value;
    EXPECT_EQ(RegQueryValueEx(key, nullptr, nullptr, &type, reinterpret_cast<LPBYTE>(value), &cb), ERROR_SUCCESS);
    EXPECT_EQ(type, DWORD(REG_SZ));
    EXPECT_EQ(RegQueryValueEx(key, "Other", nullptr, &type, reinterpret_cast<LPBYTE>(value), &cb),
              ERROR_FILE_NOT_FOUND);
    RegCloseKey(key);

    // Opening a sub-key of an open key, any case.
    HKEY cls = nullptr, cmd = nullptr;
    ASSERT_EQ(RegOpenKeyEx(HKEY_CLASSES_ROOT, "HTMLFILE", 0, KEY_QUERY_VALUE, &cls), ERROR_SUCCESS);
    EXPECT_EQ(RegOpenKeyEx(cls, "Shell\\Open\\Command", 0, KEY_QUERY_VALUE, &cmd), ERROR_SUCCESS);
    RegCloseKey(cmd);
    RegCloseKey(cls);

    EXPECT_EQ(RegOpenKeyEx(HKEY_CLASSES_ROOT, ".nothing", 0, KEY_QUERY_VALUE, &key), ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(key, nullptr);
    EXPECT_EQ(RegOpenKeyEx(HKEY_CLASSES_ROOT, ".htm", 0, KEY_ALL_ACCESS, &key), ERROR_ACCESS_DENIED);
    EXPECT_EQ(asked, std::vector<std::string>{"text/html"}) << "asked once, then kept";
}

TEST(ShellRegistry, ExecLinesBecomeCommandsWithPlaceholder)
{
    struct Case {
        const char* exec;
        const char* command;
    } cases[] = {
        {"firefox %u", "firefox \"%1\""},
        {"browser --flag %U --other", "browser --flag \"%1\" --other"},
        {"viewer %f %i %c", "viewer \"%1\""},
        {"plain", "plain \"%1\""},
        {"pct 100%% %u", "pct 100% \"%1\""},
    };
    Hooks hooks;
    for (const Case& c : cases) {
        platform::setDefaultAppQuery([&](const std::string&) { return std::string(c.exec); });
        char value[260];
        LONG size = sizeof value;
        ASSERT_EQ(RegQueryValue(HKEY_CLASSES_ROOT, "htmlfile\\shell\\open\\command", value, &size), ERROR_SUCCESS);
        EXPECT_STREQ(value, c.command) << c.exec;
    }
}

TEST(ShellRegistry, NoDefaultAppMeansNoKeys)
{
    Hooks hooks;
    platform::setDefaultAppQuery([](const std::string&) { return std::string(); });
    HKEY key = nullptr;
    EXPECT_EQ(RegOpenKeyEx(HKEY_CLASSES_ROOT, ".htm", 0, KEY_QUERY_VALUE, &key), ERROR_FILE_NOT_FOUND);
    char value[16];
    LONG size = sizeof value;
    EXPECT_EQ(RegQueryValue(HKEY_CLASSES_ROOT, "htmlfile\\shell\\open\\command", value, &size), ERROR_FILE_NOT_FOUND);
}
