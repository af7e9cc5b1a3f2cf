/*
 * Runs runChecks on three made-up checks for each row of a table, then compares the returned
 * status, the order the checks ran in and the captured standard output with what the row expects.
 * Each check records its name in one shared vector when called. A failing check prints a line of
 * its own and returns a non-empty failure text, while a passing one returns an empty string.
 */
#include <gtest/gtest.h>

#include <iostream>
#include <ostream>
#include <string>
#include <vector>

#include "game_tests/tests.h"
#include "testSupport.h"

namespace {

// A report of three stand-in checks; a check marked in `fails` prints a diagnostic line of its
// own, as the exercised classes do, and returns its failure text.
struct VerdictCase {
    const char* name;
    // One flag per check, in the order alpha, beta, gamma; the test reads exactly three.
    std::vector<bool> fails;
    // Expected return of runChecks: 0 when no check fails, 1 when any does.
    int status;
    std::string report;
};

void PrintTo(const VerdictCase& c, std::ostream* os) { *os << c.name; }

// What each stand-in check adds to the report when it passes or fails.
const std::string ALPHA_OK = "Testing alpha:\nTesting alpha [OK]\n";
// In the expected report, the check's own printed line comes first, then its failure text, then
// the result line.
const std::string ALPHA_FAILED = "Testing alpha:\nalpha says why\nalpha broke\nTesting alpha [FAILED]\n";
// The line break leading each later heading leaves a blank line between one check's result and the
// next check.
const std::string BETA_OK = "\nTesting beta:\nTesting beta [OK]\n";
const std::string BETA_FAILED = "\nTesting beta:\nbeta says why\nbeta broke\nTesting beta [FAILED]\n";
const std::string GAMMA_OK = "\nTesting gamma:\nTesting gamma [OK]\n";
const std::string GAMMA_FAILED = "\nTesting gamma:\ngamma says why\ngamma broke\nTesting gamma [FAILED]\n";

const VerdictCase VERDICT_CASES[] = {
    {"AllPass", {false, false, false}, 0, ALPHA_OK + BETA_OK + GAMMA_OK},
    {"MiddleFails", {false, true, false}, 1, ALPHA_OK + BETA_FAILED + GAMMA_OK},
    {"FirstFails", {true, false, false}, 1, ALPHA_FAILED + BETA_OK + GAMMA_OK},
    {"LastFails", {false, false, true}, 1, ALPHA_OK + BETA_OK + GAMMA_FAILED},
};

class SelfCheckVerdict : public ::testing::TestWithParam<VerdictCase> {};

TEST_P(SelfCheckVerdict, ReportsEveryCheckAndFailsOnAnyFailure) {
    const VerdictCase& c = GetParam();
    const char* const names[] = {"alpha", "beta", "gamma"};
    const char* const headings[] = {"Testing alpha:", "\nTesting beta:", "\nTesting gamma:"};
    const char* const resultLines[] = {"Testing alpha %s\n", "Testing beta %s\n", "Testing gamma %s\n"};
    std::vector<std::string> ran;
    std::vector<SelfCheck> checks;
    for (std::size_t i = 0; i < 3; ++i) {
        const std::string name = names[i];
        const bool fails = c.fails[i];
        checks.push_back({headings[i],
                          [&ran, name, fails]() -> std::string {
                              ran.push_back(name);
                              if (!fails) {
                                  return "";
                              }
                              std::cout << name << " says why" << std::endl;
                              return name + " broke";
                          },
                          resultLines[i]});
    }

    testsupport::CaptureStdout out;
    const int status = runChecks(checks);
    const std::string report = out.take();

    EXPECT_EQ(status, c.status);
    // All three names, in order, in every row: no failure cuts the run short.
    EXPECT_EQ(ran, (std::vector<std::string>{"alpha", "beta", "gamma"}));
    EXPECT_EQ(report, c.report);
}

INSTANTIATE_TEST_SUITE_P(Table, SelfCheckVerdict, ::testing::ValuesIn(VERDICT_CASES),
                         [](const ::testing::TestParamInfo<VerdictCase>& info) { return std::string(info.param.name); });

}  // namespace
