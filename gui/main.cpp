// Orvane: the GUI program. Everything it does is in the start-up of OrvaneGui.
#include "shell/COrvaneStartup.h"

int main(int argc, char* argv[])
{
    return COrvaneStartup::run(argc, argv);
}
