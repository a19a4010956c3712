#pragma once
// A small record of checks for the Windows test program (no test framework is
// cross-built): each check prints one line, and the summary line tells CTest
// the outcome through the exit code.

#include <cstdio>
#include <string>

class Checks {
public:
    bool expect(bool ok, const std::string &what, const std::string &detail = {})
    {
        if (ok) {
            ++m_passed;
            std::printf("PASS %s\n", what.c_str());
        } else {
            ++m_failed;
            std::printf("FAIL %s%s%s\n", what.c_str(), detail.empty() ? "" : ": ", detail.c_str());
        }
        std::fflush(stdout);
        return ok;
    }

    bool equal(const std::string &actual, const std::string &expected, const std::string &what)
    {
        return expect(actual == expected, what, "got \"" + actual + "\", expected \"" + expected + "\"");
    }

    int finish() const
    {
        std::printf("%d passed, %d failed\n", m_passed, m_failed);
        return m_failed == 0 && m_passed > 0 ? 0 : 1;
    }

private:
    int m_passed = 0;
    int m_failed = 0;
};
