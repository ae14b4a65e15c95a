// argv_probe <output file> <exit code | "kill"> [arguments...]
// Writes every argument after the first two to the output file, each followed by '\0', then
// exits with the given code (or is killed by SIGKILL).
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fstream>

int main(int argc, char** argv) {
    if (argc < 3) {
        return 100;
    }
    {
        std::ofstream out(argv[1], std::ios::binary);
        for (int i = 3; i < argc; ++i) {
            out.write(argv[i], static_cast<std::streamsize>(std::strlen(argv[i]) + 1));
        }
    }
    if (std::strcmp(argv[2], "kill") == 0) {
        std::raise(SIGKILL);
    }
    return std::atoi(argv[2]);
}
