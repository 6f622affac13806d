#include <string>
#include <vector>

#include "pack/packer.h"

int main(int argc, char** argv) { return zarno::pack::runPackTool(std::vector<std::string>(argv + 1, argv + argc)); }
