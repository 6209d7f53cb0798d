// A desktop of the test's own (tests/common/test_desktop.sh): default
// applications that record how they were called, selected through the XDG
// variables for as long as the object lives.
#pragma once

#include <QByteArray>
#include <QTemporaryDir>

#include <string>
#include <utility>
#include <vector>

class TestDesktop {
public:
    // mode: "all", "html" or "none", as the script takes it.
    explicit TestDesktop(const char* mode = "all");
    ~TestDesktop();
    TestDesktop(const TestDesktop&) = delete;
    TestDesktop& operator=(const TestDesktop&) = delete;

    bool ok() const { return m_ok; }
    std::string folder() const { return m_dir.path().toStdString(); }

    // One call of a handler: its name ("browser", "mail") and its arguments.
    struct Call {
        std::string handler;
        std::vector<std::string> args;
    };
    // Waits up to timeoutMs for at least count calls and returns every call
    // so far, oldest first.
    std::vector<Call> WaitForCalls(size_t count, int timeoutMs = 5000) const;
    // The calls so far, after giving a handler that was started a moment to
    // write.
    std::vector<Call> CallsAfterAWhile(int waitMs = 700) const;

private:
    std::vector<Call> Calls() const;

    QTemporaryDir m_dir;
    bool m_ok = false;
    std::vector<std::pair<QByteArray, QByteArray>> m_saved;  // name, old value ("\0" if unset)
};
