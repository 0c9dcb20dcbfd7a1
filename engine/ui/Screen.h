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

    // A resolution the game asks to be drawn at (below the native one, to save a phone's battery),
    // with the full-screen flag and the preferred refresh rate. The platform applies what it can:
    // a desktop window keeps its size. Sizes below 1 are refused.
    struct Resolution {
        int width = 0, height = 0;  // 0: none asked for
        bool fullScreen = true;
        int refreshRate = 0;
    };
    static void SetResolution(int width, int height, bool fullScreen, int preferredRefreshRate);
    static const Resolution& requestedResolution() { return requested_; }

private:
    static int width_;
    static int height_;
    static float dpi_;
    static Resolution requested_;
};

}  // namespace engine
