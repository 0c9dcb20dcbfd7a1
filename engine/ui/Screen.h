#pragma once

namespace engine {

// The size of the screen in pixels, as the platform last reported it. Screen positions of touches
// and the mouse are pixels from the bottom-left corner, y up.
class Screen {
public:
    static int width() { return width_; }
    static int height() { return height_; }
    static float dpi() { return dpi_; }

    // Called by the platform when the window or the display changes. Sizes below 1 are refused.
    static void Set(int width, int height, float dpi);
    // The portrait phone the canvas is laid out for (1080 x 1920, 440 dpi).
    static void ResetToDefaults();

private:
    static int width_;
    static int height_;
    static float dpi_;
};

}  // namespace engine
