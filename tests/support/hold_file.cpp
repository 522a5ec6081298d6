// Holds a file open, as another program would, until it is ended:
//   hold_file PATH
// It says "held" on standard output once the file is open.
#include <chrono>
#include <cstdio>
#include <fstream>
#include <thread>

#include "test_files.h"

int main(int argc, char** argv) {
    if (argc != 2) return 2;
    // Opened for reading as a viewer opens a file; on Windows the C++
    // library shares it for reading and writing, the most lenient way.
    std::ifstream held(quildor::testing::PathFromUtf8(argv[1]), std::ios::binary);
    if (!held) return 1;
    std::puts("held");
    std::fflush(stdout);
    for (;;) std::this_thread::sleep_for(std::chrono::seconds(1));
}
