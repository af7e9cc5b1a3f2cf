#pragma once

#include <functional>
#include <string>
#include <vector>

// The console self-check chosen by the argument "testing": six checks of the disk model, the
// antivirus scan, the file panel's permission text and the viruses, run without a window.

// One check of the report: its heading, the check itself and its result line, a format whose
// one %s becomes "[OK]" or "[FAILED]".
struct SelfCheck {
    const char* heading;
    std::function<std::string()> run;
    const char* resultLine;
};

// Runs every check, prints a verdict per check and ends the process: status 0 when all passed.
[[noreturn]] void runTesting();

// Runs the checks in order, each after its heading, with a failure's text on the line before its
// result line; a failure does not stop the later checks. Returns 0 when all passed, else 1.
int runChecks(const std::vector<SelfCheck>& checks);

// Each check returns the empty text when it passed, otherwise the text of its first failure.
std::string antivirusManagerTest();
std::string diskTest();
std::string fileTest();
std::string folderTest();
std::string fileManagerTest();
std::string virusTest();
