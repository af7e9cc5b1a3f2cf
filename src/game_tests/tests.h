#pragma once

#include <string>

// The console self-check chosen by the argument "testing": six checks of the disk model, the
// antivirus scan, the file panel's permission text and the viruses, run without a window.

// Runs every check, prints a verdict per check and ends the process: status 0 when all passed.
[[noreturn]] void runTesting();

// Each check returns the empty text when it passed, otherwise the text of its first failure.
std::string antivirusManagerTest();
std::string diskTest();
std::string fileTest();
std::string folderTest();
std::string fileManagerTest();
std::string virusTest();
