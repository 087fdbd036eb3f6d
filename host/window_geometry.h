// A window's origin and size, in logical pixels, as both hosts' windows take them.
#pragma once

struct Point {
    int x;
    int y;
};

struct Size {
    int width;
    int height;
};
