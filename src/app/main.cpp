/*
 * Parses the command line, then either prints the parser's message and exits with its status or
 * runs the game.
 */
#include <cstdio>

#include "app/Game.h"
#include "app/Options.h"

int main(int argc, char** argv) {
    ew::ParsedOptions parsed = ew::parseOptions(argc, argv);
    if (parsed.exitStatus) {
        std::fputs(parsed.message.c_str(), *parsed.exitStatus == 0 ? stdout : stderr);
        std::fputc('\n', *parsed.exitStatus == 0 ? stdout : stderr);
        return *parsed.exitStatus;
    }
    return ew::runGame(parsed.options);
}
