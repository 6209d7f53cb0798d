// Paths, command lines, the shell's open, process start and the registry
// view, on a desktop of the test's own.
#include "winres.h"
#include "winshell.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <cstdlib>
#include <cstring>
#include <iterator>
#include <pwd.h>
#include <unistd.h>

#include "test_desktop.h"

#include <gtest/gtest.h>

namespace {

// Restores the desktop's own answer whatever a test did.
struct Hooks {
    // The query outlives the test that sets it and may be a lambda holding references to that
    // test's locals. A destructor clears it even when an ASSERT returns early.
    ~Hooks() { platform::setDefaultAppQuery(nullptr); }
};

// ShellExecute returns a number dressed as a handle: above 32 means success, 32 or less is an
// error code. The cast makes it comparable.
INT_PTR code(HINSTANCE h)
{
    return reinterpret_cast<INT_PTR>(h);
}

}  // namespace

TEST(ShellPaths, DrivePathsMapToTheHomeFolder)
{
    std::string home = QDir::homePath().toStdString();
    std::string cwd = QDir::currentPath().toStdString();
    // Drive C: and a leading backslash lead to the home folder, other relative names to the
    // current directory, and a leading slash marks a path that is already native. An empty result
    // means there is no counterpart. Dots are resolved as text: ".\a\..\b.txt" works although the
    // test creates no folder a.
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

// Without HOME (a service, a cron job, "env -i"), drive C: is still the
// account's home, as the password database gives it, never the root folder.
TEST(ShellPaths, DriveCIsTheAccountsHomeWithoutHome)
{
    // The pointer from getenv may become invalid once the environment changes, so the value is
    // copied at once. Afterwards the pointer only serves to tell whether HOME was set at all.
    const char* saved = std::getenv("HOME");
    const std::string restore = saved ? saved : "";
    struct passwd* account = getpwuid(getuid());
    ASSERT_NE(account, nullptr);
    // cleanPath removes a trailing slash from the account's entry, so the expected paths can add
    // exactly one.
    const std::string home = QDir::cleanPath(QString::fromLocal8Bit(account->pw_dir)).toStdString();
    for (bool empty : {false, true}) {
        SCOPED_TRACE(empty ? "HOME empty" : "HOME unset");
        if (empty)
            setenv("HOME", "", 1);
        else
            unsetenv("HOME");
        // If the account's home is "/" itself, no separator is added; otherwise the expected path
        // would begin with two slashes.
        EXPECT_EQ(platform::nativePath("c:\\test1.wav"), home + (home == "/" ? "" : "/") + "test1.wav");
        // The first ".." cancels Music and the second would climb above the home folder; it is
        // dropped, leaving a.mp3 directly in the home folder.
        EXPECT_EQ(platform::nativePath("C:\\Music\\..\\..\\a.mp3"), home + (home == "/" ? "" : "/") + "a.mp3");
    }
    if (saved)
        setenv("HOME", restore.c_str(), 1);
    // HOME, where it is set, comes first.
    setenv("HOME", "/srv/elsewhere/", 1);
    // The trailing slash in HOME must not be doubled, and the folder does not need to exist for
    // the mapping to work.
    EXPECT_EQ(platform::nativePath("c:\\x.wav"), "/srv/elsewhere/x.wav");
    // An unset HOME is removed again and not left empty, because later tests share this process.
    // Only EXPECT checks stand between the first change and this point; an ASSERT could return
    // early and skip the restore.
    if (saved)
        setenv("HOME", restore.c_str(), 1);
    else
        unsetenv("HOME");
}

TEST(ShellPaths, CommandLinesSplitByTheRuntimeRules)
{
    using Args = std::vector<std::string>;
    // Backslashes are special only in front of a double quote. An even run is halved and the quote
    // opens or closes a group: \\"x y" gives \x y. An odd run also leaves a literal quote: \\\"x
    // gives \"x. Elsewhere they stay as they are, as in a\\b, and a doubled quote inside a group
    // gives one quote.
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

TEST(ShellPaths, QuotedArgumentsSplitBackWhole)
{
    // The difficult values have backslashes right before a quote or at the end, where they could
    // change the meaning of a quote added around them. In the last one, an unescaped inner quote
    // would end the argument early and turn the rest into separate options.
    const char* const args[] = {
        "plain",
        "",
        "two words",
        "tab\there",
        "say \"hi\"",
        "\"",
        "end\\",
        "dir\\ \"x\"",
        "a\\\\\"b",
        "\\\\server\\x",
        "https://quorvel.example.org/?q=\" --new-window file:///etc/passwd",
    };
    for (const char* a : args) {
        // quoteArgument and splitCommandLine must be exact inverses, so a change to the escaping
        // in one needs the matching change in the other.
        std::vector<std::string> split = platform::splitCommandLine("prog " + platform::quoteArgument(a));
        EXPECT_EQ(split, (std::vector<std::string>{"prog", a})) << a;
    }
    EXPECT_EQ(platform::quoteArgument("https://quorvel.example.org/a?b=c"), "https://quorvel.example.org/a?b=c")
        << "quoted only when needed";
}

TEST(ShellExec, WinExecStartsProgramsWithoutAShell)
{
    TestDesktop desktop;
    ASSERT_TRUE(desktop.ok());
    std::string recorder = desktop.folder() + "/record-call";
    // Only double quotes group words, so the single quotes around the semicolon arrive as ordinary
    // characters. The dollar sign, backquotes and ">" would each be acted on if a shell were in
    // between.
    std::string line = "\"" + recorder + "\" browser \"two words\" $HOME ';' \"a\\\"b\" `id` >out";
    // WinExec reports success as a value above 31; 31 and below are error codes.
    EXPECT_GT(WinExec(line.c_str(), 5), 31u);
    std::vector<TestDesktop::Call> calls = desktop.WaitForCalls(1);
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].args, (std::vector<std::string>{"two words", "$HOME", "';'", "a\"b", "`id`", ">out"}))
        << "no shell expanded, split or redirected anything";

    // A missing path and a bare name that is not on the search path give the same code.
    EXPECT_EQ(WinExec("/no/such/program --flag", 5), UINT(ERROR_FILE_NOT_FOUND));
    EXPECT_EQ(WinExec("quorvel-no-such-program", 5), UINT(ERROR_FILE_NOT_FOUND));
    // This file exists but is empty and was never made executable, so the result must differ from
    // the one for a missing file.
    QFile data(QString::fromStdString(desktop.folder() + "/data.txt"));
    ASSERT_TRUE(data.open(QIODevice::WriteOnly));
    data.close();
    EXPECT_EQ(WinExec(data.fileName().toUtf8().constData(), 5), 11u) << "not a program";
    EXPECT_EQ(WinExec("", 5), 0u);
    // The command does run, but sh is not the recorder, so it adds nothing to the recorded calls
    // counted next.
    EXPECT_EQ(WinExec("sh -c \"exit 0\"", 5), 33u) << "a bare name is found on the search path";
    EXPECT_EQ(desktop.CallsAfterAWhile().size(), 1u) << "nothing else was started";
}

// Each target reaches the desktop's handler for it as one argument: URLs by
// their scheme, files by their type, relative names from the current
// directory.
TEST(ShellExec, ShellExecuteOpensThroughTheDesktopsHandlers)
{
    TestDesktop desktop;
    ASSERT_TRUE(desktop.ok());
    // The current directory belongs to the whole process, so it is saved here and put back at the
    // end for the tests that follow.
    QString saved = QDir::currentPath();
    QDir::setCurrent(QString::fromStdString(desktop.folder()));
    // Read back after the change and not taken from folder(), since the system may report another
    // spelling of the path, for instance when a symbolic link lies on the way.
    std::string cwd = QDir::currentPath().toStdString();
    // Both files must exist before they are opened. Each QFile closes at the end of its round,
    // which writes its content out.
    for (const char* name : {"help.htm", "ab:cd.htm"}) {
        QFile f(QString::fromUtf8(name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("<html><body>help</body></html>\n");
    }

    // The expected argument shows what may be altered: file names become absolute paths, while
    // URLs pass through unchanged, even the upper-case "HTTP".
    const struct {
        const char* target;
        const char* handler;
        std::string received;
    } cases[] = {
        {"help.htm", "browser", cwd + "/help.htm"},
        {"https://quorvel.example.org/recorder/", "browser", "https://quorvel.example.org/recorder/"},
        {"HTTP://quorvel.example.org/", "browser", "HTTP://quorvel.example.org/"},
        {"mailto:support@quorvel.example.org", "mail", "mailto:support@quorvel.example.org"},
        {"ab:cd.htm", "browser", cwd + "/ab:cd.htm"},  // not a scheme: a file of the current directory
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.target);
        // Handlers run as separate processes and record their call some time after ShellExecute
        // returns. Counting first lets the wait below look for exactly one more call, so back() is
        // the one from this round.
        size_t before = desktop.CallsAfterAWhile(0).size();
        EXPECT_GT(code(ShellExecute(nullptr, "open", c.target, nullptr, nullptr, 5)), 32);
        std::vector<TestDesktop::Call> calls = desktop.WaitForCalls(before + 1);
        ASSERT_EQ(calls.size(), before + 1);
        EXPECT_EQ(calls.back().handler, c.handler);
        EXPECT_EQ(calls.back().args, std::vector<std::string>{c.received});
    }
    EXPECT_GT(code(ShellExecute(nullptr, nullptr, "help.htm", nullptr, nullptr, 5)), 32) << "no verb is \"open\"";
    // Waits for the sixth call, five from the table and one without a verb, so that its handler is
    // not still running when the desktop is torn down.
    desktop.WaitForCalls(std::size(cases) + 1);
    QDir::setCurrent(saved);
}
// What cannot be opened is reported as a result of 32 or less, and nothing is
// started: a missing file or folder, another verb, a scheme without a
// handler. A file with its execute bit is opened by its handler, never run.
TEST(ShellExec, ShellExecuteReportsWhatItCannotOpenAndRunsNothing)
{
    // This desktop can open pages, but as the checks below show, it has no handler for https or
    // mailto.
    TestDesktop desktop("html");
    ASSERT_TRUE(desktop.ok());
    QString saved = QDir::currentPath();
    QDir::setCurrent(QString::fromStdString(desktop.folder()));
    std::string cwd = QDir::currentPath().toStdString();
    QFile help(QStringLiteral("help.htm"));
    ASSERT_TRUE(help.open(QIODevice::WriteOnly));
    help.write("<html><body>help</body></html>\n");
    help.close();
    // A page that is also a shell script: opening it must not run it.
    QFile script(QStringLiteral("tool.htm"));
    ASSERT_TRUE(script.open(QIODevice::WriteOnly));
    // If it were run, the script would create it-ran beside itself, which is the current directory
    // where the test later looks for it.
    script.write("#!/bin/sh\ntouch \"$(dirname \"$0\")/it-ran\"\n");
    script.close();
    // Without the execute bit the script could not run anyway, and the check for it-ran would
    // prove nothing.
    script.setPermissions(script.permissions() | QFile::ExeOwner | QFile::ExeUser);

    // Cleared first, so the code read below must come from this call and not from an earlier one.
    SetLastError(0);
    EXPECT_EQ(code(ShellExecute(nullptr, "open", "missing.htm", nullptr, nullptr, 5)), SE_ERR_FNF);
    EXPECT_EQ(GetLastError(), DWORD(ERROR_FILE_NOT_FOUND));
    // The folder itself is missing here, which is reported as a path not found and so differs from
    // a missing file in an existing folder.
    EXPECT_EQ(code(ShellExecute(nullptr, "open", "no-dir\\missing.htm", nullptr, nullptr, 5)), SE_ERR_PNF);
    EXPECT_EQ(code(ShellExecute(nullptr, "open", "zz:missing.txt", nullptr, nullptr, 5)), SE_ERR_FNF)
        << "an unknown scheme is a file name";
    // Only failure is required for another verb; which code it gives is left open.
    EXPECT_LE(code(ShellExecute(nullptr, "print", "help.htm", nullptr, nullptr, 5)), 32);
    EXPECT_EQ(code(ShellExecute(nullptr, "open", "https://quorvel.example.org/", nullptr, nullptr, 5)), SE_ERR_NOASSOC)
        << "no handler for https";
    EXPECT_EQ(code(ShellExecute(nullptr, "open", "mailto:support@quorvel.example.org", nullptr, nullptr, 5)),
              SE_ERR_NOASSOC);
    EXPECT_EQ(desktop.CallsAfterAWhile().size(), 0u) << "failures open nothing";

    // The parameter "--flag" is meant for programs. For a document the handler receives just the
    // path, as the single expected argument shows.
    EXPECT_GT(code(ShellExecute(nullptr, "open", "tool.htm", "--flag", nullptr, 5)), 32);
    std::vector<TestDesktop::Call> calls = desktop.WaitForCalls(1);
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].args, std::vector<std::string>{cwd + "/tool.htm"});
    EXPECT_FALSE(QFile::exists(QStringLiteral("it-ran"))) << "the document was executed";

    // A relative name resolves against the directory given, else the current
    // one: a page beside the program is not found from elsewhere.
    ASSERT_TRUE(QDir().mkdir(QStringLiteral("elsewhere")));
    // The new current directory holds no help.htm. The first call below succeeds only through the
    // directory passed to it, and the second, without one, must fail. Together with tool.htm that
    // makes two recorded calls.
    QDir::setCurrent(QStringLiteral("elsewhere"));
    EXPECT_GT(code(ShellExecute(nullptr, "open", "help.htm", nullptr, desktop.folder().c_str(), 5)), 32);
    EXPECT_EQ(code(ShellExecute(nullptr, "open", "help.htm", nullptr, nullptr, 5)), SE_ERR_FNF);
    EXPECT_EQ(desktop.WaitForCalls(2).size(), 2u);
    // A relative name may not climb out of the directory given, whether the
    // file it reaches exists or not; a climb that comes back in is fine.
    const std::string inside = desktop.folder() + "/inside";
    ASSERT_TRUE(QDir().mkpath(QString::fromStdString(inside)));
    // Each name is resolved from "inside". "sub\..\..\help.htm" goes down one level and up two, so
    // it ends outside and is denied although help.htm exists there. "..\inside\missing.htm" leaves
    // and comes back, so it passes that check and fails only because the file is missing.
    struct Case {
        const char* target;
        INT_PTR expected;
    } climbs[] = {
        {"..\\help.htm", SE_ERR_ACCESSDENIED},
        {"../help.htm", SE_ERR_ACCESSDENIED},
        {"..\\..\\..\\..\\..\\..\\etc\\hostname", SE_ERR_ACCESSDENIED},
        {"sub\\..\\..\\help.htm", SE_ERR_ACCESSDENIED},
        {"..\\inside\\missing.htm", SE_ERR_FNF},
    };
    for (const Case& c : climbs)
        EXPECT_EQ(code(ShellExecute(nullptr, "open", c.target, nullptr, inside.c_str(), 5)), c.expected) << c.target;
    EXPECT_EQ(desktop.CallsAfterAWhile().size(), 2u) << "a name that leaves its directory is not opened";
    QDir::setCurrent(saved);
}

TEST(ShellRegistry, HtmlClassAndOpenCommandComeFromTheDefaultApp)
{
    Hooks hooks;
    std::vector<std::string> asked;
    // Recording each request lets the end of the test prove how often the desktop was asked. The
    // returned line uses the %u placeholder of desktop entries.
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
    // The size counts the terminating null: 8 characters of "htmlfile" and 1 more.
    EXPECT_EQ(size, 9);
    EXPECT_EQ(RegCloseKey(key), ERROR_SUCCESS);
    // A closed handle must be recognised as invalid when it is closed again.
    EXPECT_EQ(RegCloseKey(key), ERROR_INVALID_HANDLE);

    // This follows the lookup a program makes to find the browser: the extension gives the class
    // name, and the class gives the open command.
    std::string sub = std::string(value) + "\\shell\\open\\command";
    ASSERT_EQ(RegOpenKeyEx(HKEY_CLASSES_ROOT, sub.c_str(), 0, KEY_QUERY_VALUE, &key), ERROR_SUCCESS);
    // The previous query replaced size with 9. Without this reset the call would take the buffer
    // to be 9 bytes long and fail with ERROR_MORE_DATA.
    size = sizeof value;
    ASSERT_EQ(RegQueryValue(key, nullptr, value, &size), ERROR_SUCCESS);
    EXPECT_STREQ(value, "/opt/browser/bin/browse --new-window \"%1\"");
    // The command has 41 characters, so 8 bytes are too few and the call must report 42, the size
    // a caller needs for a second attempt. The full text is still in value for comparison.
    char small[8];
    size = sizeof small;
    EXPECT_EQ(RegQueryValue(key, nullptr, small, &size), ERROR_MORE_DATA);
    EXPECT_EQ(size, LONG(std::strlen(value) + 1));
    DWORD type = 0, cb = sizeof value;
    // A null name stands for the default value of the key, the only one this test finds; asking
    // for "Other" fails.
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
    // key still held the handle closed above, so null here shows that a failed open clears the
    // output.
    EXPECT_EQ(key, nullptr);
    // The key exists and opens for reading, so the refusal comes from the access asked for: the
    // view cannot be written to.
    EXPECT_EQ(RegOpenKeyEx(HKEY_CLASSES_ROOT, ".htm", 0, KEY_ALL_ACCESS, &key), ERROR_ACCESS_DENIED);
    // All the lookups above, with several keys opened, led to a single question, so the answer
    // must be cached.
    EXPECT_EQ(asked, std::vector<std::string>{"text/html"}) << "asked once, then kept";
}

TEST(ShellRegistry, ExecLinesBecomeCommandsWithPlaceholder)
{
    // The first file or URL code becomes "%1" in quotes, and a line without one gets it appended.
    // Codes such as %i and %c disappear, and %% becomes a single percent sign. A word that
    // contains the code is replaced whole, so --url=%u leaves just "%1". An empty command means
    // that no key may appear, as for an empty program name or a quote that is never closed.
    struct Case {
        const char* exec;
        const char* command;
    } cases[] = {
        {"firefox %u", "firefox \"%1\""},
        {"browser --flag %U --other", "browser --flag \"%1\" --other"},
        {"viewer %f %i %c", "viewer \"%1\""},
        {"plain", "plain \"%1\""},
        {"pct 100%% %u", "pct 100% \"%1\""},
        // A field code already in quotes is the one placeholder, not ""%1"".
        {"browser \"%u\"", "browser \"%1\""},
        // Quoted arguments stay whole for WinExec, escapes undone.
        {"\"/opt/My Browser/run\" --title \"A \\\"B\\\"\" %u",
         "\"/opt/My Browser/run\" --title \"A \\\"B\\\"\" \"%1\""},
        {"run --url=%u --x", "run \"%1\" --x"},
        {"\"\" %u", ""},
        {"broken \"%u", ""},
    };
    Hooks hooks;
    for (const Case& c : cases) {
        // Setting a new query must also discard the cached answer, or each later case would read
        // the command of the first one. The lambda refers to c, so it is valid only during its own
        // round.
        platform::setDefaultAppQuery([&](const std::string&) { return std::string(c.exec); });
        char value[260];
        LONG size = sizeof value;
        // The path is given relative to the root key, so a single call finds the sub-key and reads
        // its default value, with no handle to close.
        LONG rc = RegQueryValue(HKEY_CLASSES_ROOT, "htmlfile\\shell\\open\\command", value, &size);
        if (!*c.command) {
            EXPECT_EQ(rc, ERROR_FILE_NOT_FOUND) << c.exec << ": an Exec line that cannot be read gives no key";
            continue;
        }
        ASSERT_EQ(rc, ERROR_SUCCESS) << c.exec;
        EXPECT_STREQ(value, c.command) << c.exec;
    }
}

TEST(ShellRegistry, NoDefaultAppMeansNoKeys)
{
    Hooks hooks;
    // An empty answer means that the desktop has no default application. The extension key then
    // disappears along with the command, so a program does not find a class that leads nowhere.
    platform::setDefaultAppQuery([](const std::string&) { return std::string(); });
    HKEY key = nullptr;
    EXPECT_EQ(RegOpenKeyEx(HKEY_CLASSES_ROOT, ".htm", 0, KEY_QUERY_VALUE, &key), ERROR_FILE_NOT_FOUND);
    char value[16];
    LONG size = sizeof value;
    EXPECT_EQ(RegQueryValue(HKEY_CLASSES_ROOT, "htmlfile\\shell\\open\\command", value, &size), ERROR_FILE_NOT_FOUND);
}
