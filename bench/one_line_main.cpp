// The small table's yardstick: a C++ program that writes one line and exits.
// quildor-convert on a 48-line table is timed beside it, start to exit.
#include <iostream>

int main() { std::cout << "Data Conversion complete\n"; }
