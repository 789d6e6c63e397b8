// corpus-headers DIR: compares our reading of every codec header under DIR with FFmpeg's.

#include "corpus/Corpus.h"
#include "trace/Comparison.h"

#include <iostream>

int main(int argc, char** argv)
{
    if (argc != 2)
    {
        std::cerr << "usage: corpus-headers DIR\n";
        return 2;
    }

    Ostrel::Test::Report report;
    for (const std::string& path : Ostrel::Test::ListFiles(argv[1]))
        CompareFile(path, report);
    std::cout << report;
    return report.IsClean() ? 0 : 1;
}
