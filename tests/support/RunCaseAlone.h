#pragma once
// Runs one of this program's test cases (a DISABLED_ one, kept for this) in a process of its own:
// for a case that ends its process (a kill in the middle of a write) or needs a library preloaded.

#include <cstdio>
#include <string>
#include <vector>

#include <climits>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

// The wait status of this program run with `arguments` after the gtest flags that select
// `testCase` and with `environment` as its whole environment; -1 when it did not start.
inline int RunCaseAlone(const std::string& testCase, const std::vector<std::string>& arguments,
                        std::vector<std::string> environment)
{
    char self[PATH_MAX] = {};
    if (::readlink("/proc/self/exe", self, sizeof self - 1) <= 0)
        return -1;
    std::vector<std::string> all = {self, "--gtest_also_run_disabled_tests", "--gtest_filter=" + testCase};
    all.insert(all.end(), arguments.begin(), arguments.end());
    std::vector<char*> argv;
    for (std::string& argument : all)
        argv.push_back(argument.data());
    argv.push_back(nullptr);
    std::vector<char*> envp;
    for (std::string& entry : environment)
        envp.push_back(entry.data());
    envp.push_back(nullptr);
    std::fflush(nullptr);
    pid_t child = 0;
    if (::posix_spawn(&child, self, nullptr, nullptr, argv.data(), envp.data()) != 0)
        return -1;
    int status = 0;
    return ::waitpid(child, &status, 0) == child ? status : -1;
}

// This process's environment with `extra` after it.
inline std::vector<std::string> EnvironmentWith(const std::vector<std::string>& extra)
{
    std::vector<std::string> environment;
    for (char** entry = environ; *entry; ++entry)
        environment.emplace_back(*entry);
    environment.insert(environment.end(), extra.begin(), extra.end());
    return environment;
}
