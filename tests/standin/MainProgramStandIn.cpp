// Stands in for the main program in end-to-end tests: appends one line,
// "started" and its parameters, to "<its own path>.started", and ends.

#include <fstream>

int main(int argc, char** argv)
{
    std::ofstream record(std::string(argv[0]) + ".started", std::ios::app);
    record << "started";
    for (int i = 1; i < argc; ++i)
        record << ' ' << argv[i];
    record << '\n';
    return 0;
}
