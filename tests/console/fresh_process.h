// Runs a scenario in a child process, so that the toolkit's run-once state
// (calibration, the keyboard function pair) starts fresh for every scenario.
// The child's answer comes back as text; a child that dies reports that.
#pragma once

#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <functional>
#include <string>

inline std::string InFreshProcess(const std::function<std::string()>& scenario) {
    int pipeEnds[2];
    if (pipe(pipeEnds) != 0) return "pipe failed";
    std::fflush(nullptr);
    pid_t child = fork();
    if (child == 0) {
        close(pipeEnds[0]);
        std::string answer = scenario();
        ssize_t written = write(pipeEnds[1], answer.data(), answer.size());
        _exit(written == static_cast<ssize_t>(answer.size()) ? 0 : 1);
    }
    close(pipeEnds[1]);
    std::string answer;
    char chunk[256];
    ssize_t n;
    while ((n = read(pipeEnds[0], chunk, sizeof chunk)) > 0) answer.append(chunk, static_cast<size_t>(n));
    close(pipeEnds[0]);
    int status = 0;
    waitpid(child, &status, 0);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return "child failed: " + answer;
    return answer;
}
