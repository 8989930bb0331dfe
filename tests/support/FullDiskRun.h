#pragma once
// A folder on a full disk, for a test that must not need root: the test's DISABLED_ case runs
// again in a run of this program of its own with the disk space shim (tests/support/diskspace)
// preloaded, which gives a new folder no free space and refuses every write into a file under it
// with ENOSPC, as a full disk does. Files and folders can still be made there, as on a full
// disk. The case finds its folder with full_disk::Folder() and may give the disk room again
// with full_disk::SetFreeMiB.

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <system_error>
#include <vector>

#include "RunCaseAlone.h"

namespace full_disk {

constexpr const char* kRoot = "ORVANE_TEST_DISK_ROOT";
constexpr const char* kFreeFile = "ORVANE_TEST_DISK_FREE_FILE";

// The full folder of a run started by RunCase; empty in any other run.
inline std::string Folder()
{
    const char* root = std::getenv(kRoot);
    return root ? root : "";
}

// Everything left in the full folder, one path a line; "" when it is empty.
inline std::string Contents()
{
    std::string left;
    std::error_code error;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(Folder(), error))
        left += entry.path().string() + "\n";
    return left;
}

// The free space the shim gives the folder from now on (0: full).
inline bool SetFreeMiB(int mebibytes)
{
    const char* file = std::getenv(kFreeFile);
    if (!file)
        return false;
    std::ofstream out(file, std::ios::trunc);
    out << mebibytes << '\n';
    return static_cast<bool>(out.flush());
}

// This program's `testCase` run with `folder` full, as the shim reads `freeFile`; true when it
// ran and passed, as `report` tells.
inline bool RunWithFullFolder(const std::string& shim, const std::string& folder, const std::string& freeFile,
                              const std::string& report, const std::string& testCase)
{
    std::vector<std::string> environment;
    std::string asan = "ASAN_OPTIONS=";
    for (char** entry = environ; *entry; ++entry) {
        const std::string text(*entry);
        if (text.rfind("ORVANE_TEST_DISK_", 0) == 0 || text.rfind("LD_PRELOAD=", 0) == 0)
            continue;
        if (text.rfind("ASAN_OPTIONS=", 0) == 0)
            asan = text;
        else
            environment.push_back(text);
    }
    environment.push_back(std::string(kRoot) + "=" + folder);
    environment.push_back(std::string(kFreeFile) + "=" + freeFile);
    environment.push_back("ORVANE_TEST_DISK_FILLS=1");
    environment.push_back("LD_PRELOAD=" + shim);
    // A sanitized build's runtime must come first; the shim before it is harmless here.
    environment.push_back(asan + ":verify_asan_link_order=0");

    const int status = RunCaseAlone(testCase, {"--gtest_output=json:" + report}, environment);
    if (status < 0 || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return false;
    // A filter that selects nothing passes too: the run must have held the one case.
    std::ifstream in(report);
    std::stringstream text;
    text << in.rdbuf();
    return text.str().find("\"tests\": 1,") != std::string::npos;
}

// Runs this program's `testCase` ("Suite.DISABLED_Name") with a new empty folder full, the shim
// at `shim`: true when the case ran and passed. The folder is removed afterwards.
inline bool RunCase(const std::string& shim, const std::string& testCase)
{
    const char* tmp = std::getenv("TMPDIR");
    std::string base = std::string(tmp && *tmp ? tmp : "/tmp") + "/orvane-full-disk-XXXXXX";
    if (!::mkdtemp(base.data()))
        return false;
    const std::string folder = base + "/full";
    // Beside the folder, not in it: the shim's own file is never refused.
    const std::string freeFile = base + "/free";
    bool passed = false;
    {
        std::ofstream out(freeFile, std::ios::trunc);
        out << "0\n";
        passed = static_cast<bool>(out.flush()) && std::filesystem::create_directory(folder);
    }
    if (passed)
        passed = RunWithFullFolder(shim, folder, freeFile, base + "/report.json", testCase);
    std::error_code error;
    std::filesystem::remove_all(base, error);
    return passed;
}

} // namespace full_disk
