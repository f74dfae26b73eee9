/*
 * Hands the command line to RunStemlyx and returns its result.
 */
#include "frame/StemlyxMain.h"

int main(int argc, char** argv)
{
    return stemlyx::RunStemlyx(argc, argv);
}
