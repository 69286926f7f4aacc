// A second process for the conversion tests: converts FOLDER/DRAWFILE for
// GAME (with "Format 2") as the updater does, then exits. Messages go to
// standard error; no notification is sent.
//
//     convert_peer FOLDER DRAWFILE GAME
#include <cstdio>
#include <string>

#include "updater/core/conversion.h"

namespace {

struct ConsoleHost : updater::ConvertHost {
    void ShowMessage(const std::string& text) override {
        std::fprintf(stderr, "%s\n", text.c_str());
    }
    void NotifyAnalyzers() override {}
};

}  // namespace

int main(int argc, char** argv) {
    if (argc != 4) return 2;
    ConsoleHost host;
    const updater::DrawFileTarget target{argv[1], argv[2], std::stoi(argv[3])};
    return updater::ConvertDrawFile(target, true, host) ? 0 : 1;
}
