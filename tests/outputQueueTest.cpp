#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <iterator>
#include <string>

#include "outputQueue.h"
#include "testSupport.h"

// Standard output through the queue, each case in a child process, since the queue is put behind
// std::cout once for the life of a process.

namespace {

const int CHILD_DEADLINE_MS = 20000;
const char* const OUTPUT = "output.txt";

// Lines of many lengths, one longer than the queue hands over at once, and a last one without its
// line break; less than the queue holds, so that none can be left out.
std::string someLines() {
    std::string text;
    for (int i = 0; i < 500; ++i) {
        text += "line " + std::to_string(i) + std::string(static_cast<std::size_t>(i % 70), '.') + "\n";
    }
    text += std::string(5000, 'x') + "\n";
    text += "the last, without its break";
    return text;
}

// The lines that the child writes when nobody reads: far more than the queue and the pipe hold.
std::string manyLines() {
    std::string text;
    for (int i = 0; i < 3000; ++i) {
        text += "a line nobody reads, number " + std::to_string(i) + "\n";
    }
    return text;
}

}  // namespace

// What std::cout is given reaches descriptor 1 whole and in order, the unfinished last line at exit.
TEST(OutputQueue, LinesArriveWholeAndInOrder) {
    testsupport::ScratchDir scratch;
    const std::string text = someLines();
    const int status = testsupport::inChildWithin(CHILD_DEADLINE_MS, [&text] {
        const int out = open(OUTPUT, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
        if (out < 0 || dup2(out, STDOUT_FILENO) < 0) {
            return 2;
        }
        close(out);
        OutputQueue::install();
        if (!OutputQueue::installed()) {
            return 3;
        }
        for (std::size_t start = 0; start < text.size();) {
            const std::size_t end = std::min(text.find('\n', start), text.size() - 1) + 1;
            std::cout << text.substr(start, end - start);
            if (text[end - 1] == '\n') {
                std::cout.flush();
            }
            start = end;
        }
        std::exit(0);
    });
    EXPECT_EQ(status, 0);
    std::ifstream in(OUTPUT, std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()), text);
}

// A pipe of one page that nobody reads: the writer goes on, what the queue cannot hold is left out,
// and what came through is the first of the lines, in order.
TEST(OutputQueue, AnOutputNobodyReadsCostsLinesAndNeverHoldsTheWriter) {
    int fds[2];
    ASSERT_EQ(pipe2(fds, O_CLOEXEC), 0);
    ASSERT_GE(fcntl(fds[1], F_SETPIPE_SZ, 4096), 0);
    const std::string text = manyLines();
    const int status = testsupport::inChildWithin(CHILD_DEADLINE_MS, [&text, &fds] {
        if (dup2(fds[1], STDOUT_FILENO) < 0) {
            return 2;
        }
        OutputQueue::install();
        if (!OutputQueue::installed()) {
            return 3;
        }
        std::cout << text << std::flush;
        if (OutputQueue::drain(std::chrono::milliseconds(200))) {
            return 4;
        }
        return OutputQueue::linesLeftOut() > 0 ? 0 : 5;
    });
    close(fds[1]);
    EXPECT_EQ(status, 0) << (status == testsupport::CHILD_HUNG ? "the writer was held" : "");
    std::string came;
    char buffer[4096];
    for (ssize_t n; (n = read(fds[0], buffer, sizeof(buffer))) > 0;) {
        came.append(buffer, static_cast<std::size_t>(n));
    }
    close(fds[0]);
    EXPECT_FALSE(came.empty());
    EXPECT_EQ(text.compare(0, came.size(), came), 0) << "not the first lines, in order:\n" << came;
}
