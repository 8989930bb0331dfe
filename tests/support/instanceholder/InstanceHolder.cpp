// Claims the single-instance objects given on the command line (guard key, instance key and
// optionally the base folder), says "held" and keeps
// them until its standard input ends: a stand-in for a running Orvane.
#include "CSingleInstance.h"

#include <cstdio>
#include <iostream>
#include <string>

int main(int argc, char* argv[])
{
    if (argc < 3)
        return 2;
    // The base folder, when given, is where the locks go without a private runtime or temporary folder.
    CSingleInstance instance(SingleInstanceKeys{QString::fromLocal8Bit(argv[1]), QString::fromLocal8Bit(argv[2]),
                                                argc > 3 ? QString::fromLocal8Bit(argv[3]) : QString()});
    instance.lock();
    const bool claimed = instance.tryClaim();
    instance.unlock();
    if (!claimed)
        return 1;
    std::printf("held\n");
    std::fflush(stdout);
    std::string line;
    while (std::getline(std::cin, line)) {}
    return 0;
}
