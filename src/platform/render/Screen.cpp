/*
 * Keeps the window size in two shared ints; a zero or negative dimension leaves the old value.
 */
#include "platform/render/Screen.h"

namespace ew {
namespace {
int gWidth = 1280;
int gHeight = 720;
}  // namespace

int Screen::width() {
    return gWidth;
}
int Screen::height() {
    return gHeight;
}

void Screen::setSize(int width, int height) {
    if (width > 0) gWidth = width;
    if (height > 0) gHeight = height;
}

}  // namespace ew
