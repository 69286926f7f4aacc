// Writes the sample operator site's archives into a folder:
// orvia_txt.zip, loto_txt.zip, loto3_txt.zip and keno_txt.zip, each holding
// a readme and the game's made-up results in the operator's line format.
//
//     make_operator_site samples/operator/main
#include <cstdio>
#include <filesystem>
#include <fstream>

#include "samples/operator_site.h"

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: make_operator_site FOLDER\n");
        return 2;
    }
    const std::filesystem::path folder = argv[1];
    std::filesystem::create_directories(folder);
    for (int game = 0; game < 4; ++game) {
        const samples::SampleArchive archive = samples::OperatorArchive(game);
        std::ofstream out(folder / archive.archiveName, std::ios::binary | std::ios::trunc);
        out << archive.bytes;
        if (!out.flush()) {
            std::fprintf(stderr, "make_operator_site: cannot write %s\n",
                         (folder / archive.archiveName).c_str());
            return 1;
        }
    }
    return 0;
}
