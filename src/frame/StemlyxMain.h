#pragma once
namespace stemlyx {
int RunStemlyx(int argc, char** argv);
}
